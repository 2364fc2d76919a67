#pragma once

#include "pages/bares/bares_controller.h"
#include "utils/json.h"
#include "utils/navigator.h"
#include "utils/widgets.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class FormField;
class IconButton;
class LazyColumn;
class QLabel;

// The signed-in user's bars: edit, delete, or open the menu composer for one of them.
class Misbares : public Screen
{
public:
    ScreenState *createState(const QVariantMap &arguments) override;
};

class MisbaresState : public ScreenState
{
    Q_OBJECT
public:
    explicit MisbaresState(ServiceClient client = ServiceClient());
    ~MisbaresState() override;

    // What one bar of the list shows. A bar's widgets are built once it comes near the part in view:
    // until then its item holds null pointers.
    struct BarItem
    {
        QWidget *box = nullptr;
        QLabel *nombre = nullptr;
        IconButton *editar = nullptr;
        IconButton *borrar = nullptr;
        std::array<QLabel *, 5> lines{}; // tel, dirección, CP, provincia, municipio
        PieceButton *crearMenu = nullptr;
    };

    const Json &bares() const { return listaBares; }
    // The list entry under edit, or nullptr before any "Editar".
    const Json *barEdit() const { return barEditRow ? &listaBares[*barEditRow] : nullptr; }
    const std::vector<BarItem> &items() const { return m_items; }
    // "nombre", "tel", "address" or "cp"
    FormField *editField(const char *key) const;
    QWidget *editForm() const { return m_editForm; }
    PieceButton *actualizarButton() const { return m_actualizar; }
    QLabel *messageLine() const { return m_messageLine; }
    QLabel *noHayBares() const { return m_noHayBares; }

protected:
    void refresh() override;

private:
    void getObjFromStorage();
    QWidget *_editForm();
    void misBares();
    void arriveAtFirstBar();
    BarItem barItem(size_t row);
    void showBar(size_t row);
    void nameChanged(size_t row, const QString &before);
    void nameBarButtons(size_t row);
    void editar(size_t row);
    void borrar(size_t row);
    void crearMenu(size_t row);
    void actualizar();
    void updateMiBar(QFuture<Json> result, size_t row, const Json &sent);

    BaresController controller;
    Widgets pieces;
    Json listaBares = Json::array();
    // barEdit is the entry listaBares[*barEditRow] itself, so the list shows what is typed
    std::optional<size_t> barEditRow;
    Json objUser = Json::object();
    QString mensaje = QStringLiteral(" ");

    QWidget *m_editForm = nullptr;
    std::array<FormField *, 4> m_editFields{};
    PieceButton *m_actualizar = nullptr;
    QLabel *m_messageLine = nullptr;
    QLabel *m_noHayBares = nullptr;
    LazyColumn *m_list = nullptr;
    std::vector<BarItem> m_items;
    // entries changed since the last refresh: only their items are brought up to date
    std::vector<size_t> m_changedRows;
    // names that a bar took or left since the last refresh: the bars that bear them may need their
    // buttons named anew
    QStringList m_renamed;
    QHash<QString, int> m_nameUses; // how many listed bars share each name, for their buttons' names
};
