#pragma once

#include "pages/menus/menus_controller.h"
#include "utils/json.h"
#include "utils/navigator.h"
#include "utils/widgets.h"

#include <QFuture>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

class IconButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace menus {
class MenuEdit;
class TipoPlatoItem;
} // namespace menus

// The menu composer of one bar, opened with {"idbar": the bar's _id}.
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

    void addTipoPlato(const QString &nombre);
    void addPlatos(int i, const Json &plato);
    void delPlato(int i, int j);
    void deltipoPlato(int i);
    void setMensajePdfCreated(QFuture<Json> pending);

    const Json &menuRecord() const { return menu; }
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
    menus::TipoPlatoItem *item(int i) const { return m_items.at(size_t(i)); }

protected:
    void refresh() override;

private:
    // What a step changed in the dish-type list, so refresh touches only that.
    struct ListEdit
    {
        enum Kind { TipoAdded, TipoRemoved, TipoRenamed, PlatoAdded, PlatoRemoved } kind;
        int i;
        int j = -1;
    };

    QWidget *mostrarMenu();
    QWidget *_fields();
    QWidget *showMenu();
    QWidget *publicar();
    menus::MenuEdit *_editTipoPlato(int i);
    void addPlato(menus::TipoPlatoItem *item);
    menus::TipoPlatoItem *tipoPlatoItem(int i);
    void applyListEdit(const ListEdit &edit);
    void logMenu();
    void send();
    void publish();
    Json &tipo(int i) { return menu["tiposPlato"][size_t(i)]; }

    Widgets pieces;
    MenusController controller;
    QString mensaje;
    QString tipoPlato;
    QString nombrePlato;
    QString precioPlato;
    Json menu = Json{{"nombre", ""}, {"tiposPlato", Json::array()}};

    QVariantMap m_arguments;
    std::vector<ListEdit> m_listEdits;
    // the text form of each dish type, re-formed when that one changes: the console line a key writes
    // is put together from these off the key's path
    std::vector<std::shared_ptr<const std::string>> m_tipoForms;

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
    QVBoxLayout *m_list = nullptr;
    std::vector<menus::TipoPlatoItem *> m_items;
};
