#include "pages/menus/menus.h"

#include "pages/menus/menu_items.h"
#include "utils/colors.h"
#include "utils/icons.h"
#include "utils/log.h"
#include "utils/screen_frame.h"
#include "utils/text_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using menus::MenuEdit;
using menus::TipoPlatoItem;

namespace {

constexpr int kBodyWidth = 640;

// The route argument as the service expects it; no argument at all goes out as null.
Json jsonFromVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    default:
        return v.canConvert<QString>() ? Json(toStd(v.toString())) : Json(nullptr);
    }
}

QLabel *styledLabel(int px, const QColor &color, bool bold, const QString &family = {})
{
    auto *label = new QLabel;
    QFont f = family.isEmpty() ? label->font() : QFont(family);
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    if (color.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
    return label;
}

QHBoxLayout *bareRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

ScreenState *Menus::createState(const QVariantMap &arguments) { return new MenusState(arguments); }

MenusState::MenusState(QVariantMap arguments, ServiceClient client)
    : controller(std::move(client)), m_arguments(std::move(arguments))
{
    frame()->setAppBar(standardAppBar(QStringLiteral("CREAR MENÚ")));

    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(16, 8, 16, 0);
    centre->addStretch(1);
    QWidget *column = mostrarMenu();
    column->setMaximumWidth(kBodyWidth);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    frame()->setBody(body);
    refresh();
}

QWidget *MenusState::mostrarMenu()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_fields());
    layout->addSpacing(20);
    layout->addWidget(showMenu());

    m_title = styledLabel(20, MyColors::brown, true);
    m_title->setObjectName(QStringLiteral("menuTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    // one line's room from the start, so the first letter does not move the list
    m_title->setMinimumHeight(m_title->fontMetrics().height());
    layout->addWidget(m_title);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("tiposPlato"));
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 8, 8);
    m_list->setSpacing(0);
    m_list->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Tab goes straight to the fields of the list, which scrolls them into view
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(list);
    layout->addWidget(m_scroll, 1);
    return column;
}

QWidget *MenusState::_fields()
{
    auto *fields = new QWidget;
    auto *layout = new QVBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);

    m_nombre = new MenuEdit(QStringLiteral("NOMBRE: p.ej. Menú del día"));
    connect(m_nombre, &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { menu["nombre"] = toStd(text); }); });
    layout->addWidget(m_nombre);

    m_precio = new MenuEdit(QStringLiteral("PRECIO"));
    connect(m_precio, &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { menu["precio"] = toStd(text); }); });
    layout->addWidget(m_precio);

    auto *row = bareRow();
    m_tipoPlato = new MenuEdit(QStringLiteral("Tipo plato: p.ej. Primeros"));
    connect(m_tipoPlato, &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { tipoPlato = text; }); });
    m_addTipoPlato = new IconButton(Icons::addCircle, MyColors::blue, 30, QStringLiteral("AÑADIR TIPO PLATO"));
    connect(m_addTipoPlato, &QToolButton::clicked, this, [this] { addTipoPlato(tipoPlato); });
    connect(m_tipoPlato, &QLineEdit::returnPressed, m_addTipoPlato, &QToolButton::click);
    row->addWidget(m_tipoPlato, 1);
    row->addWidget(m_addTipoPlato);
    layout->addLayout(row);
    return fields;
}

QWidget *MenusState::showMenu()
{
    auto *area = new QWidget;
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_message = styledLabel(12, MyColors::red, true, QStringLiteral("Roboto"));
    m_message->setObjectName(QStringLiteral("mensaje"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->hide();
    layout->addWidget(m_message);
    layout->addWidget(publicar());

    auto *row = bareRow();
    auto *label = styledLabel(12, QColor(), false);
    label->setText(QStringLiteral("Enviar pdf a mi correo"));
    m_send = new IconButton(Icons::send, MyColors::blue, 30, QStringLiteral("Enviar pdf a mi email "));
    connect(m_send, &QToolButton::clicked, this, &MenusState::send);
    row->addWidget(label);
    row->addWidget(m_send);
    row->addStretch(1);
    layout->addLayout(row);
    return area;
}

QWidget *MenusState::publicar()
{
    m_dateRow = new QWidget;
    auto *row = bareRow();
    m_dateRow->setLayout(row);
    m_fecha = new MenuEdit(QStringLiteral("FECHA   AAAA-MM-DD"));
    connect(m_fecha, &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { menu["fecha"] = toStd(text); }); });
    m_publicar = new IconButton(Icons::addCircle, MyColors::blue, 30, QStringLiteral("PUBLICAR"));
    connect(m_publicar, &QToolButton::clicked, this, &MenusState::publish);
    connect(m_fecha, &QLineEdit::returnPressed, m_publicar, &QToolButton::click);
    row->addWidget(m_fecha, 1);
    row->addWidget(m_publicar);
    m_dateRow->hide();
    return m_dateRow;
}

MenuEdit *MenusState::_editTipoPlato(int i)
{
    auto *field = new MenuEdit;
    field->setAccessibleName(QStringLiteral("Nombre del tipo de plato"));
    field->showText(textMember(tipo(i), "nombre"));
    return field;
}

TipoPlatoItem *MenusState::tipoPlatoItem(int i)
{
    auto *item = new TipoPlatoItem(i, _editTipoPlato(i));
    connect(item->nameField(), &QLineEdit::textEdited, this, [this, item](const QString &text) {
        const int at = item->position();
        setState([&] {
            tipo(at)["nombre"] = toStd(text);
            m_listEdits.push_back({ListEdit::TipoRenamed, at});
        });
        logMenu();
    });
    connect(item, &TipoPlatoItem::deletePressed, this, &MenusState::deltipoPlato);
    connect(item, &TipoPlatoItem::deletePlatoPressed, this, &MenusState::delPlato);
    addPlato(item);
    for (const Json &plato : tipo(i)["platos"])
        item->appendLine(plato);
    return item;
}

void MenusState::addPlato(TipoPlatoItem *item)
{
    connect(item->platoNombre(), &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { nombrePlato = text; }); });
    connect(item->platoPrecio(), &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { precioPlato = text; }); });
    connect(item, &TipoPlatoItem::addPlatoPressed, this, [this](int i) {
        addPlatos(i, Json{{"nombre", toStd(nombrePlato)}, {"precio", toStd(precioPlato)}});
    });
}

void MenusState::addTipoPlato(const QString &nombre)
{
    setState([&] {
        Json &tipos = menu["tiposPlato"];
        tipos.push_back(Json{{"nombre", toStd(nombre)}, {"platos", Json::array()}});
        m_listEdits.push_back({ListEdit::TipoAdded, int(tipos.size()) - 1});
    });
}

void MenusState::addPlatos(int i, const Json &plato)
{
    if (i < 0 || size_t(i) >= menu["tiposPlato"].size())
        return;
    setState([&] {
        tipo(i)["platos"].push_back(plato);
        m_listEdits.push_back({ListEdit::PlatoAdded, i});
    });
    logMenu();
}

void MenusState::delPlato(int i, int j)
{
    if (i < 0 || size_t(i) >= menu["tiposPlato"].size())
        return;
    Json &platos = tipo(i)["platos"];
    if (j < 0 || size_t(j) >= platos.size())
        return;
    setState([&] {
        platos.erase(size_t(j));
        m_listEdits.push_back({ListEdit::PlatoRemoved, i, j});
    });
}

void MenusState::deltipoPlato(int i)
{
    Json &tipos = menu["tiposPlato"];
    if (i < 0 || size_t(i) >= tipos.size())
        return;
    setState([&] {
        tipos.erase(size_t(i));
        m_listEdits.push_back({ListEdit::TipoRemoved, i});
    });
}

void MenusState::send()
{
    setState([&] {
        menu["fecha"] = "";
        menu["idBar"] = jsonFromVariant(m_arguments.value(QStringLiteral("idbar")));
        logMenu();
        setMensajePdfCreated(track(controller.getmenuPdf(menu)));
    });
}

void MenusState::publish() { setMensajePdfCreated(track(controller.getmenuPdf(menu))); }

void MenusState::setMensajePdfCreated(QFuture<Json> pending)
{
    pending
        .then(this, [this](const Json &result) { setState([&] { mensaje = textMember(result, "mensaje"); }); })
        .onFailed(this, [this](const ServiceError &e) { showCallFailure(e); });
}

void MenusState::refresh()
{
    const QString nombre = textMember(menu, "nombre");
    if (m_title->text() != nombre)
        m_title->setText(nombre);

    const bool hasMessage = !mensaje.isEmpty();
    const QString shown = hasMessage ? mensaje + QLatin1Char(' ') : QString();
    if (m_message->text() != shown)
        m_message->setText(shown);
    if (m_message->isHidden() == hasMessage)
        m_message->setVisible(hasMessage);
    if (m_dateRow->isHidden() == hasMessage) {
        // the date row comes back new: its field starts empty, `fecha` keeps what it holds
        if (hasMessage)
            m_fecha->clear();
        m_dateRow->setVisible(hasMessage);
    }

    for (const ListEdit &edit : m_listEdits)
        applyListEdit(edit);
    m_listEdits.clear();
}

void MenusState::applyListEdit(const ListEdit &edit)
{
    const auto formOf = [this](int i) {
        return std::make_shared<const std::string>(textFormSafeUtf8(tipo(i)));
    };
    switch (edit.kind) {
    case ListEdit::TipoAdded: {
        TipoPlatoItem *item = tipoPlatoItem(edit.i);
        m_items.push_back(item);
        m_list->insertWidget(m_list->count() - 1, item); // before the closing stretch
        m_tipoForms.push_back(formOf(edit.i));
        break;
    }
    case ListEdit::TipoRemoved:
        menus::retire(m_items.at(size_t(edit.i)));
        m_items.erase(m_items.begin() + edit.i);
        for (size_t k = size_t(edit.i); k < m_items.size(); ++k)
            m_items[k]->setPosition(int(k));
        m_tipoForms.erase(m_tipoForms.begin() + edit.i);
        break;
    case ListEdit::TipoRenamed:
        m_items.at(size_t(edit.i))->nameField()->showText(textMember(tipo(edit.i), "nombre"));
        m_tipoForms.at(size_t(edit.i)) = formOf(edit.i);
        break;
    case ListEdit::PlatoAdded:
        m_items.at(size_t(edit.i))->appendLine(tipo(edit.i)["platos"].back());
        m_tipoForms.at(size_t(edit.i)) = formOf(edit.i);
        break;
    case ListEdit::PlatoRemoved:
        m_items.at(size_t(edit.i))->removeLine(edit.j);
        m_tipoForms.at(size_t(edit.i)) = formOf(edit.i);
        break;
    }
}

void MenusState::logMenu()
{
    const Json &tipos = menu["tiposPlato"];
    // every change of the list comes through applyListEdit; should one ever not, form it all again
    if (m_tipoForms.size() != tipos.size()) {
        m_tipoForms.clear();
        for (size_t i = 0; i < tipos.size(); ++i)
            m_tipoForms.push_back(std::make_shared<const std::string>(textFormSafeUtf8(tipos[i])));
    }
    // the record as it is now: the members around the list formed here, the list's pieces shared
    applog::consoleComposed([around = textFormSafeAround(menu, "tiposPlato"), pieces = m_tipoForms] {
        return joinTextForm(around, pieces);
    });
}
