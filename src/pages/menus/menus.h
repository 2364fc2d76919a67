#pragma once

#include "menu_model/menu.h"
#include "pages/menus/menus_controller.h"
#include "providers/menu_library.h"
#include "utils/drop_down.h"
#include "utils/json.h"
#include "utils/navigator.h"
#include "utils/widgets.h"

#include <QFuture>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

class IconButton;
class PieceButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace share {
class ShareRow;
}

namespace menus {
class AllergenPicker;
class DishCompletion;
class IncludesRow;
class KeptMenusRow;
class LanguageChoice;
class MenuEdit;
class PrintRow;
class RememberedCompleter;
class TipoPlatoItem;
class TranslationFields;
class TranslationsPopup;
} // namespace menus

// The menu composer of one bar, opened with {"idbar": the bar's _id, "bar": its name, "provincia": its
// province}; only `idbar` is sent. The composer itself (its fields and dish-type list over the menu
// model, sending) is here; the kept-menus row, the proposals, the pop-ups and the print row are classes
// of their own beside it.
class Menus : public Screen
{
public:
    ScreenState *createState(const QVariantMap &arguments) override;
};

class MenusState : public ScreenState
{
    Q_OBJECT
public:
    explicit MenusState(QVariantMap arguments, ServiceClient client = ServiceClient());
    ~MenusState() override;

    // The operations by position, as the list stands now.
    void addTipoPlato(const QString &nombre);
    void addPlatos(int i, const Json &plato);
    void delPlato(int i, int j);
    void deltipoPlato(int i);
    void setMensajePdfCreated(QFuture<Json> pending);
    // Fills the composer with a kept menu as if it had been typed: name, price, dish types, dishes,
    // their allergen marks, the translations and what the price includes.
    void useMenu(const model::Menu &saved);
    // The same from a kept record; one not of a menu's shape is left alone.
    void useMenu(const Json &saved);
    // Opens the checkable allergen list of dish `j` of dish type `i`.
    void editMarks(int i, int j);
    // Opens the translations of dish `j` of dish type `i`, or of the dish type itself when `j` is -1.
    void editTranslations(int i, int j);
    // The languages the bar's printed page adds to Spanish, in the order chosen.
    const QStringList &printLanguages() const { return m_languages; }
    // "IMPRIMIR": the print preview, from which the menu is printed.
    void printMenu();
    // Writes the printed menu as a PDF at `path`, off the screen's thread, and says so in the transient
    // message once it is written.
    void savePdf(const QString &path);

    const model::MenuModel &menuModel() const { return menu; }
    // The menu as the library keeps it and the console shows it.
    Json menuRecord() const;
    const QString &mensajeText() const { return mensaje; }

    menus::MenuEdit *nombreField() const { return m_nombre; }
    menus::MenuEdit *precioField() const { return m_precio; }
    menus::MenuEdit *tipoPlatoField() const { return m_tipoPlato; }
    IconButton *addTipoPlatoButton() const { return m_addTipoPlato; }
    QLabel *messageLabel() const { return m_message; }
    QWidget *dateRow() const { return m_dateRow; }
    menus::MenuEdit *fechaField() const { return m_fecha; }
    IconButton *publicarButton() const { return m_publicar; }
    IconButton *sendButton() const { return m_send; }
    QLabel *titleLabel() const { return m_title; }
    QScrollArea *tiposScroll() const { return m_scroll; }
    int itemCount() const { return int(m_items.size()); }
    bool buildingItems() const { return m_itemsPending > 0; }
    menus::TipoPlatoItem *item(int i) const { return m_items.at(size_t(i)); }
    QWidget *reuseRow() const;
    QLabel *draftLabel() const;
    PieceButton *recuperarButton() const;
    DropDown *sentMenus() const;
    PieceButton *usarButton() const;
    PieceButton *imprimirButton() const;
    PieceButton *guardarPdfButton() const;
    // Null until the bar's kept menus are read and hold something to propose.
    menus::RememberedCompleter *platosCompleter() const;
    menus::RememberedCompleter *tiposCompleter() const;
    // Null until a dish's allergen button is first pressed.
    menus::AllergenPicker *allergenPicker() const;
    menus::IncludesRow *includesRow() const { return m_includes; }
    menus::LanguageChoice *languageChoice() const { return m_languageChoice; }
    // The menu name's translation fields, one per chosen language.
    menus::TranslationFields *nombreTranslations() const { return m_nombreTranslations; }
    // Null until a translations button is first pressed.
    menus::TranslationsPopup *translationsPopup() const { return m_translationsPopup; }

protected:
    void refresh() override;

private:
    // What a step changed in the dish-type list, so refresh touches only that. `i` is the dish type's
    // position when the change was made (where it stood, for a removal).
    struct ListEdit
    {
        enum Kind {
            TipoAdded,
            TipoRemoved,
            TipoRenamed,
            PlatoAdded,
            PlatoRemoved,
            PlatoMarked,
            TipoTranslated,
            PlatoTranslated
        } kind;
        int i;
        model::Id tipo = 0;
        model::Id plato = 0;
        int j = -1; // a removed dish's position
    };

    QWidget *mostrarMenu();
    QWidget *_fields();
    QWidget *showMenu();
    QWidget *publicar();
    share::ShareRow *shareRow(QHBoxLayout *sendRow);
    menus::MenuEdit *_editTipoPlato(int i);
    void addPlato(menus::TipoPlatoItem *item);
    menus::TipoPlatoItem *tipoPlatoItem(int i);
    // The model's changes, queued for refresh.
    void listenToMenu();
    void queue(const ListEdit &edit) { m_listEdits.push_back(edit); }
    // The item of dish type `tipo`; null while it is not built.
    menus::TipoPlatoItem *itemOf(model::Id tipo) const;
    // Positions as the list stands now; 0 for none.
    model::Id tipoAt(int i) const;
    model::Id platoAt(int i, int j) const;
    void editMarksOf(model::Id tipo, model::Id plato);
    void editTranslationsOf(model::Id tipo, model::Id plato);
    void applyListEdit(const ListEdit &edit);
    // Accessible names that tell the controls of one dish type from those of another.
    void nameListControls();
    void appendItem(int i);
    // Puts the page's languages, sending and printing after the last dish type for Tab.
    void orderActions();
    // Builds the items of dish types still without one: at least `atLeast`, then as many as `budgetMs`
    // allows; the rest on the next turn of the event loop.
    void buildPendingItems(int budgetMs, int atLeast = 0);
    void logMenu();
    void keepTipoForm(const ListEdit &edit);
    void send();
    void publish();
    // The bar's page languages: kept with its menus, and a translation field or button for each.
    void choosePageLanguages(const PageLanguages &chosen);
    void showPageLanguages(const QStringList &codes);
    QString barName() const;
    void menuChanged();
    void saveDraft();

    Widgets pieces;
    MenusController controller;
    QString mensaje;
    QString tipoPlato;
    QString nombrePlato;
    QString precioPlato;
    model::MenuModel menu;

    QVariantMap m_arguments;
    std::vector<ListEdit> m_listEdits;
    // the text form of each dish type, re-formed when that one changes: the console line a key writes
    // is put together from these off the key's path
    std::vector<std::shared_ptr<const std::string>> m_tipoForms;

    // what this computer keeps of the bar's menus
    MenuLibrary m_library;
    QTimer m_draftTimer;
    Json m_draftSaved;      // the menu's record as last handed to the library
    int m_itemsPending = 0; // dish types at the end of the record whose items are still to be built
    bool m_buildScheduled = false;
    menus::KeptMenusRow *m_reuseRow = nullptr;
    menus::PrintRow *m_printRow = nullptr;
    share::ShareRow *m_shareRow = nullptr;
    menus::DishCompletion *m_completion = nullptr;
    menus::AllergenPicker *m_allergenPicker = nullptr;
    QStringList m_languages; // the page's languages, a translation field or button for each
    menus::LanguageChoice *m_languageChoice = nullptr;
    menus::TranslationFields *m_nombreTranslations = nullptr;
    menus::IncludesRow *m_includes = nullptr;
    menus::TranslationsPopup *m_translationsPopup = nullptr;

    menus::MenuEdit *m_nombre = nullptr;
    menus::MenuEdit *m_precio = nullptr;
    menus::MenuEdit *m_tipoPlato = nullptr;
    IconButton *m_addTipoPlato = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_dateRow = nullptr;
    menus::MenuEdit *m_fecha = nullptr;
    IconButton *m_publicar = nullptr;
    IconButton *m_send = nullptr;
    QLabel *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_actions = nullptr; // the page's languages, sending and printing
    bool m_actionsOrdered = false;
    QVBoxLayout *m_list = nullptr;
    std::vector<menus::TipoPlatoItem *> m_items;
};
