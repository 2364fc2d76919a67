#include "pages/menus/menus.h"

#include "pages/menus/allergen_picker.h"
#include "pages/menus/allergens.h"
#include "pages/menus/dish_memory.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menu_print.h"
#include "providers/bares_provider.h"
#include "utils/a11y.h"
#include "utils/colors.h"
#include "utils/drop_down.h"
#include "utils/icons.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/screen_frame.h"
#include "utils/text_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTextDocument>
#include <QThreadPool>
#include <QVBoxLayout>

#include <memory>

using menus::MenuEdit;
using menus::TipoPlatoItem;

namespace {

constexpr int kBodyWidth = 640;
// A menu used again: dish types built at once (more than a screenful), then per turn of the event loop.
constexpr int kFirstItems = 2;
constexpr int kBatchMs = 8;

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
    // what these show comes from the owner or the service: never markup
    auto *label = a11y::plainText(new QLabel);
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
    : controller(std::move(client)), m_arguments(std::move(arguments)),
      m_library(jsonFromVariant(m_arguments.value(QStringLiteral("idbar")))), m_draftSaved(menu)
{
    controller.library = m_library;
    m_draftTimer.setSingleShot(true);
    m_draftTimer.setInterval(1000);
    connect(&m_draftTimer, &QTimer::timeout, this, &MenusState::saveDraft);
    frame()->setAppBar(standardAppBar(QStringLiteral("CREAR MENÚ")));
    // heard as the screen opens: which bar the menu is for
    const QString bar = barName();
    if (!bar.isEmpty())
        setAccessibleName(QStringLiteral("CREAR MENÚ para ") + bar);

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
    struct Kept
    {
        MenuShelf shelf;
        menus::RememberedLists lists;
    };
    // what to propose is gathered on the library's thread, off the keys' way; it travels behind a
    // pointer, as takeResult() on a continuation's future races with that continuation in Qt 6.4. The
    // screen is kept while it reads, so one covered at once is not released under it.
    auto kept = m_library.read().then([](const MenuShelf &shelf) {
        return std::make_shared<Kept>(Kept{shelf, menus::remember(shelf)});
    });
    live::then(track(std::move(kept)), this, [this](const std::shared_ptr<Kept> &k) {
        showReuse(k->shelf);
        remembered(std::move(k->lists));
    });
}

MenusState::~MenusState()
{
    m_draftTimer.stop();
    saveDraft();
}

QWidget *MenusState::mostrarMenu()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_reuseRow());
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
    layout->addWidget(_printRow());
    return area;
}

QWidget *MenusState::_printRow()
{
    auto *line = new QWidget;
    auto *row = bareRow();
    line->setLayout(row);
    m_imprimir =
        pieces.buttonMenu(makeOptions({{QStringLiteral("textButton"), QStringLiteral("IMPRIMIR")},
                                       {QStringLiteral("onPressed"), callback([this] { printMenu(); })}}));
    m_guardarPdf = pieces.buttonMenu(makeOptions(
        {{QStringLiteral("textButton"), QStringLiteral("GUARDAR PDF")},
         {QStringLiteral("onPressed"), callback([this] {
              QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
              if (!QFileInfo(folder).isDir())
                  folder = QDir::homePath();
              auto *dialog = new QFileDialog(this, QStringLiteral("Guardar PDF"),
                                             folder + QLatin1Char('/') +
                                                 menus::pdfFileName(barName(), menu, QDate::currentDate()),
                                             QStringLiteral("PDF (*.pdf)"));
              dialog->setAcceptMode(QFileDialog::AcceptSave);
              dialog->setDefaultSuffix(QStringLiteral("pdf"));
              dialog->setAttribute(Qt::WA_DeleteOnClose);
              connect(dialog, &QFileDialog::fileSelected, this, &MenusState::savePdf);
              dialog->open();
          })}}));
    row->addWidget(m_imprimir);
    row->addWidget(m_guardarPdf);
    row->addStretch(1);
    return line;
}

QString MenusState::barName() const
{
    return barNameOf(m_arguments.value(QStringLiteral("idbar")).toString());
}

void MenusState::printMenu()
{
    const QString error = menus::openPrintPreview(this, menus::menuDocument(menu, barName()));
    if (!error.isEmpty()) {
        applog::console(error);
        frame()->showSnackBar(QStringLiteral("No se pudo abrir la impresión"));
    }
}

void MenusState::savePdf(const QString &path)
{
    // a long menu takes a second or more to lay out and write: not on the screen's thread
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> written = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, menu = menu, bar = barName(), path] {
        promise->addResult(menus::writeMenuPdf(menu, bar, path));
        promise->finish();
    });
    live::then(std::move(written), this, [this, path](const QString &error) {
        if (!error.isEmpty())
            applog::console(QStringLiteral("menu PDF: %1 could not be written (%2)").arg(path, error));
        frame()->showSnackBar(error.isEmpty() ? QStringLiteral("PDF guardado en ") + path
                                              : QStringLiteral("No se pudo guardar el PDF"));
    });
}

void MenusState::remembered(menus::RememberedLists lists)
{
    // a bar with nothing kept is proposed nothing
    if (!lists.platos.empty()) {
        m_platosCompleter =
            new menus::RememberedCompleter(new menus::RememberedModel(std::move(lists.platos), this),
                                           QStringLiteral("Platos anteriores"), this);
        connect(m_platosCompleter, &menus::RememberedCompleter::chosen, this, &MenusState::chooseRemembered);
        connect(m_platosCompleter, qOverload<const QString &>(&QCompleter::highlighted), this,
                [this](const QString &text) { setState([&] { nombrePlato = text; }); });
        for (TipoPlatoItem *item : m_items)
            rememberIn(item);
    }
    if (!lists.tipos.empty()) {
        m_tiposCompleter =
            new menus::RememberedCompleter(new menus::RememberedModel(std::move(lists.tipos), this),
                                           QStringLiteral("Tipos de plato anteriores"), this);
        // the field shows what is highlighted or chosen: the dish type to add is that
        connect(m_tiposCompleter, qOverload<const QString &>(&QCompleter::highlighted), this,
                [this](const QString &text) { setState([&] { tipoPlato = text; }); });
        connect(m_tiposCompleter, &menus::RememberedCompleter::chosen, this,
                [this](const QModelIndex &index) {
                    const QString nombre = index.data(Qt::DisplayRole).toString();
                    setState([&] { tipoPlato = nombre; });
                    m_tipoPlato->showText(nombre);
                });
        m_tipoPlato->setCompleter(m_tiposCompleter);
    }
}

void MenusState::rememberIn(TipoPlatoItem *item)
{
    if (m_platosCompleter)
        item->platoNombre()->setCompleter(m_platosCompleter);
}

// A remembered dish chosen in an add-dish field: its name, last price and marks are what is added.
void MenusState::chooseRemembered(const QModelIndex &index)
{
    auto *item = m_platosCompleter->widget()
                     ? qobject_cast<TipoPlatoItem *>(m_platosCompleter->widget()->parentWidget())
                     : nullptr;
    const QString nombre = index.data(Qt::DisplayRole).toString();
    const QString precio = index.data(menus::RememberedModel::PrecioRole).toString();
    setState([&] {
        nombrePlato = nombre;
        precioPlato = precio;
        m_marksFor = nombre;
        m_marksPlato = index.data(menus::RememberedModel::MarksRole).toStringList();
    });
    if (item) {
        item->platoNombre()->showText(nombre);
        item->platoPrecio()->showText(precio);
    }
}

void MenusState::editMarks(int i, int j)
{
    if (i < 0 || size_t(i) >= menu["tiposPlato"].size() || size_t(i) >= m_items.size())
        return;
    const Json &platos = tipo(i)["platos"];
    TipoPlatoItem *item = m_items[size_t(i)];
    if (j < 0 || size_t(j) >= platos.size() || j >= item->lineCount())
        return;
    if (!m_picker) {
        m_picker = new menus::AllergenPicker(this);
        connect(m_picker, &menus::AllergenPicker::marksChanged, this, [this](const QStringList &marks) {
            const int at = m_pickerTipo, plato = m_pickerPlato;
            if (at < 0 || size_t(at) >= menu["tiposPlato"].size() || plato < 0 ||
                size_t(plato) >= tipo(at)["platos"].size())
                return;
            setState([&] {
                allergens::setMarks(tipo(at)["platos"][size_t(plato)], marks);
                m_listEdits.push_back({ListEdit::PlatoMarked, at, plato});
            });
            logMenu();
        });
    }
    m_pickerTipo = i;
    m_pickerPlato = j;
    IconButton *button = item->line(j)->alergenos();
    m_picker->openFor(button, button->accessibleName(), allergens::marksOf(platos[size_t(j)]));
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

QWidget *MenusState::_reuseRow()
{
    m_reuseRow = new QWidget;
    m_reuseRow->setObjectName(QStringLiteral("reuseRow"));
    auto *column = new QVBoxLayout(m_reuseRow);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);

    m_draftLine = new QWidget;
    auto *draft = bareRow();
    m_draftLine->setLayout(draft);
    m_draftLabel = styledLabel(12, QColor(), false);
    m_recuperar = pieces.buttonMenu(
        makeOptions({{QStringLiteral("textButton"), QStringLiteral("RECUPERAR BORRADOR")},
                     {QStringLiteral("onPressed"), callback([this] { useMenu(m_reuseDraft); })}}));
    draft->addWidget(m_draftLabel, 1);
    draft->addWidget(m_recuperar);
    column->addWidget(m_draftLine);

    m_sentLine = new QWidget;
    auto *sent = bareRow();
    m_sentLine->setLayout(sent);
    auto *label = styledLabel(12, QColor(), false);
    label->setText(QStringLiteral("Menús enviados"));
    // named, pop-up list too, and left alone by the wheel while the composer scrolls past it
    m_sentMenus = new DropDown(label->text(), label->text(), QString());
    label->setBuddy(m_sentMenus);
    m_usar = pieces.buttonMenu(makeOptions({{QStringLiteral("textButton"), QStringLiteral("USAR MENÚ")},
                                            {QStringLiteral("onPressed"), callback([this] {
                                                 const int i = m_sentMenus->currentIndex();
                                                 if (i >= 0 && size_t(i) < m_reuseSent.size())
                                                     useMenu(m_reuseSent[size_t(i)]);
                                             })}}));
    sent->addWidget(label);
    sent->addWidget(m_sentMenus, 1);
    sent->addWidget(m_usar);
    column->addWidget(m_sentLine);

    m_reuseRow->hide();
    return m_reuseRow;
}

void MenusState::showReuse(const MenuShelf &shelf)
{
    const bool draft = shelf.offersDraft();
    if (draft) {
        m_reuseDraft = shelf.draft;
        const QDateTime at = shelf.draftSavedAt.toLocalTime();
        m_draftLabel->setText(
            QStringLiteral("Borrador del %1 a las %2")
                .arg(at.toString(QStringLiteral("dd/MM")), at.toString(QStringLiteral("HH:mm"))));
        m_recuperar->setAccessibleDescription(m_draftLabel->text());
    }
    m_reuseSent.clear();
    m_sentMenus->clear();
    for (const SentMenu &sent : shelf.sent) {
        m_reuseSent.push_back(sent.menu);
        m_sentMenus->addItem(sent.sentAt.toLocalTime().toString(QStringLiteral("dd/MM ")) +
                             textMember(sent.menu, "nombre"));
    }
    m_draftLine->setVisible(draft);
    m_sentLine->setVisible(!shelf.sent.empty());
    m_reuseRow->setVisible(draft || !shelf.sent.empty());
}

void MenusState::useMenu(const Json &saved)
{
    const auto members = [](const Json &record, const char *key) {
        const auto it = record.find(key);
        return it != record.end() && it->is_array() ? *it : Json::array();
    };
    Json tipos = Json::array();
    for (const Json &tipo : members(saved, "tiposPlato")) {
        Json platos = Json::array();
        for (const Json &plato : members(tipo, "platos")) {
            platos.push_back(Json{{"nombre", toStd(textMember(plato, "nombre"))},
                                  {"precio", toStd(textMember(plato, "precio"))}});
            allergens::setMarks(platos.back(), allergens::marksOf(plato));
        }
        tipos.push_back(Json{{"nombre", toStd(textMember(tipo, "nombre"))}, {"platos", std::move(platos)}});
    }
    m_itemsPending = 0; // items still to come of an earlier menu are not wanted any more
    m_tipoForms.clear();
    setState([&] {
        menu["nombre"] = toStd(textMember(saved, "nombre"));
        // the price joins the record as typing it would: only once there is one to type
        if (saved.contains("precio") || menu.contains("precio"))
            menu["precio"] = toStd(textMember(saved, "precio"));
        for (int i = int(m_items.size()) - 1; i >= 0; --i)
            m_listEdits.push_back({ListEdit::TipoRemoved, i});
        menu["tiposPlato"] = std::move(tipos);
    });
    m_nombre->showText(textMember(menu, "nombre"));
    m_precio->showText(textMember(menu, "precio"));
    m_reuseRow->hide();
    // the first dish types fill the screen now; the rest follow a few at a time between events
    m_itemsPending = int(menu["tiposPlato"].size());
    buildPendingItems(0, kFirstItems);
    logMenu();
}

void MenusState::buildPendingItems(int budgetMs, int atLeast)
{
    QElapsedTimer spent;
    spent.start();
    for (int built = 0; m_itemsPending > 0; ++built) {
        if (built >= atLeast && spent.elapsed() >= budgetMs)
            break;
        appendItem(int(m_items.size()));
        --m_itemsPending;
    }
    nameListControls();
    if (m_itemsPending > 0 && !m_buildScheduled) {
        m_buildScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_buildScheduled = false;
            buildPendingItems(kBatchMs, 1);
        });
    }
}

// Every step may have changed the record; saveDraft sees whether it did.
void MenusState::menuChanged()
{
    if (!m_draftTimer.isActive())
        m_draftTimer.start();
}

void MenusState::saveDraft()
{
    // a fresh or emptied composer leaves the draft that is kept as it is
    if (menu == m_draftSaved || !hasContent(menu))
        return;
    m_draftSaved = menu;
    m_library.saveDraft(m_draftSaved, QDateTime::currentDateTimeUtc());
}

MenuEdit *MenusState::_editTipoPlato(int i)
{
    auto *field = new MenuEdit;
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
    connect(item, &TipoPlatoItem::marksPressed, this, &MenusState::editMarks);
    addPlato(item);
    rememberIn(item);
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
        Json plato{{"nombre", toStd(nombrePlato)}, {"precio", toStd(precioPlato)}};
        // a remembered dish brings its marks, as long as it is still the one chosen
        if (!m_marksFor.isEmpty() && m_marksFor == nombrePlato)
            allergens::setMarks(plato, m_marksPlato);
        addPlatos(i, plato);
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

void MenusState::publish()
{
    setMensajePdfCreated(track(controller.getmenuPdf(menu)));
}

void MenusState::setMensajePdfCreated(QFuture<Json> pending)
{
    showReplyMessage(pending, &mensaje, m_message);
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

    menuChanged();
    if (m_listEdits.empty())
        return;
    for (const ListEdit &edit : m_listEdits)
        applyListEdit(edit);
    m_listEdits.clear();
    nameListControls();
}

void MenusState::nameListControls()
{
    // each item builds its names itself, only where they change: a key must not name every item
    QStringList nombres;
    for (const Json &t : menu["tiposPlato"])
        nombres << textMember(t, "nombre").trimmed();
    const QHash<QString, int> uses = a11y::nameUses(nombres);
    for (size_t i = 0; i < m_items.size() && qsizetype(i) < nombres.size(); ++i)
        m_items[i]->nameControls(nombres[qsizetype(i)], uses.value(nombres[qsizetype(i)]));
}

void MenusState::appendItem(int i)
{
    TipoPlatoItem *item = tipoPlatoItem(i);
    m_items.push_back(item);
    m_list->insertWidget(m_list->count() - 1, item); // before the closing stretch
}

void MenusState::applyListEdit(const ListEdit &edit)
{
    keepTipoForm(edit);
    if (m_itemsPending > 0 && edit.i >= int(m_items.size())) {
        // no item yet: it is built later from the record, which holds the change already
        if (edit.kind == ListEdit::TipoAdded)
            ++m_itemsPending;
        else if (edit.kind == ListEdit::TipoRemoved)
            --m_itemsPending;
        return;
    }
    switch (edit.kind) {
    case ListEdit::TipoAdded:
        appendItem(edit.i);
        break;
    case ListEdit::TipoRemoved: {
        TipoPlatoItem *gone = m_items.at(size_t(edit.i));
        m_items.erase(m_items.begin() + edit.i);
        for (size_t k = size_t(edit.i); k < m_items.size(); ++k)
            m_items[k]->setPosition(int(k));
        // the focus stays in the list: on the item that took its place, the one above, or the entry
        if (gone->isAncestorOf(QApplication::focusWidget())) {
            QWidget *nearest =
                m_items.empty() ? nullptr : m_items[std::min(size_t(edit.i), m_items.size() - 1)];
            if (!nearest || !a11y::focusFirstControl(nearest))
                m_tipoPlato->setFocus(Qt::OtherFocusReason);
        }
        menus::retire(gone);
        break;
    }
    case ListEdit::TipoRenamed:
        m_items.at(size_t(edit.i))->nameField()->showText(textMember(tipo(edit.i), "nombre"));
        break;
    case ListEdit::PlatoAdded:
        m_items.at(size_t(edit.i))->appendLine(tipo(edit.i)["platos"].back());
        break;
    case ListEdit::PlatoRemoved:
        m_items.at(size_t(edit.i))->removeLine(edit.j);
        break;
    case ListEdit::PlatoMarked:
        m_items.at(size_t(edit.i))
            ->line(edit.j)
            ->showMarks(allergens::marksOf(tipo(edit.i)["platos"][size_t(edit.j)]));
        break;
    }
}

// The text forms follow the record, whose dish types may be ahead of their items; logMenu forms them
// all again if they ever fall out of step.
void MenusState::keepTipoForm(const ListEdit &edit)
{
    const size_t i = size_t(edit.i);
    if (edit.kind == ListEdit::TipoRemoved) {
        if (i < m_tipoForms.size())
            m_tipoForms.erase(m_tipoForms.begin() + edit.i);
        return;
    }
    if (i >= menu["tiposPlato"].size())
        return;
    auto form = std::make_shared<const std::string>(textFormSafeUtf8(tipo(edit.i)));
    if (edit.kind == ListEdit::TipoAdded) {
        if (i == m_tipoForms.size())
            m_tipoForms.push_back(std::move(form));
    } else if (i < m_tipoForms.size()) {
        m_tipoForms[i] = std::move(form);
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
