#include "pages/menus/menus.h"

#include "pages/menus/allergens.h"
#include "pages/menus/dish_completion.h"
#include "pages/menus/dish_marks.h"
#include "pages/menus/includes_row.h"
#include "pages/menus/kept_menus_row.h"
#include "pages/menus/language_choice.h"
#include "pages/menus/languages.h"
#include "pages/menus/menu_includes.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menu_record.h"
#include "pages/menus/menu_translations.h"
#include "pages/menus/print_row.h"
#include "providers/bares_provider.h"
#include "utils/a11y.h"
#include "utils/colors.h"
#include "utils/icons.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/screen_frame.h"
#include "utils/text_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

using menus::arrayMember;
using menus::bareRow;
using menus::MenuEdit;
using menus::styledLabel;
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

// The translations of `from` that the page may show, set on `to` as if typed.
void copyTranslations(const Json &from, Json &to)
{
    for (const languages::Language &l : languages::all())
        languages::setTranslation(to, l.code, languages::translationOf(from, l.code));
}

} // namespace

ScreenState *Menus::createState(const QVariantMap &arguments)
{
    return new MenusState(arguments);
}

MenusState::MenusState(QVariantMap arguments, ServiceClient client)
    : controller(std::move(client)), m_arguments(std::move(arguments)),
      m_library(jsonFromVariant(m_arguments.value(QStringLiteral("idbar")))), m_draftSaved(menu)
{
    controller.library = m_library;
    m_draftTimer.setSingleShot(true);
    m_draftTimer.setInterval(1000);
    connect(&m_draftTimer, &QTimer::timeout, this, &MenusState::saveDraft);
    m_completion = new menus::DishCompletion(this);
    connect(m_completion, &menus::DishCompletion::platoShown, this,
            [this](const QString &text) { setState([&] { nombrePlato = text; }); });
    connect(m_completion, &menus::DishCompletion::platoChosen, this,
            [this](const QString &nombre, const QString &precio) {
                setState([&] {
                    nombrePlato = nombre;
                    precioPlato = precio;
                });
            });
    connect(m_completion, &menus::DishCompletion::tipoShown, this,
            [this](const QString &text) { setState([&] { tipoPlato = text; }); });
    m_marks = new menus::DishMarks(this);
    connect(m_marks, &menus::DishMarks::marked, this, &MenusState::setMarks);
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
        m_reuseRow->showShelf(k->shelf);
        // a bar opened without a known province is suggested nothing
        m_languageChoice->showChoice(
            k->shelf.languages,
            languages::suggestedFor(barProvinceOf(m_arguments.value(QStringLiteral("idbar")).toString())));
        showPageLanguages(m_languageChoice->languages().chosen);
        m_completion->setLists(std::move(k->lists), m_tipoPlato, m_items);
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
    m_reuseRow = new menus::KeptMenusRow;
    connect(m_reuseRow, &menus::KeptMenusRow::chosen, this, &MenusState::useMenu);
    layout->addWidget(m_reuseRow);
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
    m_nombreTranslations = new menus::TranslationFields(QStringLiteral("NOMBRE"), m_nombre);
    connect(m_nombreTranslations, &menus::TranslationFields::edited, this,
            [this](const QString &code, const QString &text) { setTranslation(-1, -1, code, text); });
    layout->addWidget(m_nombreTranslations);

    m_precio = new MenuEdit(QStringLiteral("PRECIO"));
    connect(m_precio, &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { menu["precio"] = toStd(text); }); });
    layout->addWidget(m_precio);
    m_includes = new menus::IncludesRow;
    connect(m_includes, &menus::IncludesRow::tickedChanged, this,
            [this](const QStringList &items) { setState([&] { includes::set(menu, items); }); });
    layout->addWidget(m_includes);

    auto *row = bareRow();
    m_tipoPlato = new MenuEdit(QStringLiteral("Tipo plato: p.ej. Primeros"));
    connect(m_tipoPlato, &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { tipoPlato = text; }); });
    m_addTipoPlato =
        new IconButton(Icons::addCircle, MyColors::blue, 30, QStringLiteral("AÑADIR TIPO PLATO"));
    connect(m_addTipoPlato, &QToolButton::clicked, this, [this] {
        addTipoPlato(tipoPlato);
        // the new item shows below, out of a screen reader's way
        a11y::say(m_addTipoPlato, m_items.back()->toldName() + QStringLiteral(" añadido"));
    });
    connect(m_tipoPlato, &QLineEdit::returnPressed, m_addTipoPlato, &QToolButton::click);
    row->addWidget(m_tipoPlato, 1);
    row->addWidget(m_addTipoPlato);
    layout->addLayout(row);
    // the page's languages after the fields a menu is made of: the name stays the composer's first stop
    m_languageChoice = new menus::LanguageChoice;
    connect(m_languageChoice, &menus::LanguageChoice::changed, this, &MenusState::choosePageLanguages);
    layout->addWidget(m_languageChoice);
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
    m_printRow = new menus::PrintRow(
        this, [this]() -> const Json & { return menu; }, [this] { return barName(); },
        [this] { return m_languages; });
    connect(m_printRow, &menus::PrintRow::told, frame(), &ScreenFrame::showSnackBar);
    layout->addWidget(m_printRow);
    return area;
}

QString MenusState::barName() const
{
    return barNameOf(m_arguments.value(QStringLiteral("idbar")).toString());
}

void MenusState::printMenu()
{
    m_printRow->printMenu();
}

void MenusState::savePdf(const QString &path)
{
    m_printRow->savePdf(path);
}

void MenusState::editMarks(int i, int j)
{
    if (i < 0 || size_t(i) >= menu["tiposPlato"].size() || size_t(i) >= m_items.size())
        return;
    const Json &platos = tipo(i)["platos"];
    TipoPlatoItem *item = m_items[size_t(i)];
    if (j < 0 || size_t(j) >= platos.size() || j >= item->lineCount())
        return;
    m_marks->open(i, j, item->line(j)->alergenos(), allergens::marksOf(platos[size_t(j)]));
}

void MenusState::setMarks(int i, int j, const QStringList &marks)
{
    if (i < 0 || size_t(i) >= menu["tiposPlato"].size() || j < 0 || size_t(j) >= tipo(i)["platos"].size())
        return;
    setState([&] {
        allergens::setMarks(tipo(i)["platos"][size_t(j)], marks);
        m_listEdits.push_back({ListEdit::PlatoMarked, i, j});
    });
    logMenu();
}

QWidget *MenusState::reuseRow() const
{
    return m_reuseRow;
}

void MenusState::choosePageLanguages(const PageLanguages &chosen)
{
    m_library.setLanguages(chosen);
    showPageLanguages(chosen.chosen);
}

void MenusState::showPageLanguages(const QStringList &codes)
{
    if (codes == m_languages)
        return;
    m_languages = codes;
    if (m_translationsPopup)
        m_translationsPopup->close();
    m_nombreTranslations->setLanguages(codes);
    m_nombreTranslations->showRecord(menu);
    // items still to be built get their buttons as they are built
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->showTranslations(codes, tipo(int(i)));
    nameListControls();
}

void MenusState::editTranslations(int i, int j)
{
    if (m_languages.isEmpty() || i < 0 || size_t(i) >= menu["tiposPlato"].size() ||
        size_t(i) >= m_items.size())
        return;
    TipoPlatoItem *item = m_items[size_t(i)];
    if (j >= int(tipo(i)["platos"].size()) || j >= item->lineCount())
        return;
    QAbstractButton *button = j < 0 ? item->traducciones() : item->line(j)->traducciones();
    if (!button)
        return;
    if (!m_translationsPopup) {
        m_translationsPopup = new menus::TranslationsPopup(this);
        connect(m_translationsPopup, &menus::TranslationsPopup::edited, this,
                [this](const QString &code, const QString &text) {
                    setTranslation(m_translatingTipo, m_translatingPlato, code, text);
                });
    }
    m_translatingTipo = i;
    m_translatingPlato = j;
    m_translationsPopup->openFor(button, button->accessibleName(), m_languages,
                                 j < 0 ? tipo(i) : tipo(i)["platos"][size_t(j)]);
}

void MenusState::setTranslation(int i, int j, const QString &code, const QString &text)
{
    if (i < 0) {
        setState([&] { languages::setTranslation(menu, code, text); });
        return;
    }
    // the dish type or dish may have gone while its pop-up was open
    if (size_t(i) >= menu["tiposPlato"].size() || (j >= 0 && size_t(j) >= tipo(i)["platos"].size()))
        return;
    setState([&] {
        languages::setTranslation(j < 0 ? tipo(i) : tipo(i)["platos"][size_t(j)], code, text);
        m_listEdits.push_back({j < 0 ? ListEdit::TipoTranslated : ListEdit::PlatoTranslated, i, j});
    });
    logMenu();
}

QLabel *MenusState::draftLabel() const
{
    return m_reuseRow->draftLabel();
}
PieceButton *MenusState::recuperarButton() const
{
    return m_reuseRow->recuperarButton();
}
DropDown *MenusState::sentMenus() const
{
    return m_reuseRow->sentMenus();
}
PieceButton *MenusState::usarButton() const
{
    return m_reuseRow->usarButton();
}
PieceButton *MenusState::imprimirButton() const
{
    return m_printRow->imprimirButton();
}
PieceButton *MenusState::guardarPdfButton() const
{
    return m_printRow->guardarPdfButton();
}
menus::RememberedCompleter *MenusState::platosCompleter() const
{
    return m_completion->platos();
}
menus::RememberedCompleter *MenusState::tiposCompleter() const
{
    return m_completion->tipos();
}
menus::AllergenPicker *MenusState::allergenPicker() const
{
    return m_marks->picker();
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

void MenusState::useMenu(const Json &saved)
{
    Json tipos = Json::array();
    for (const Json &tipo : arrayMember(saved, "tiposPlato")) {
        Json platos = Json::array();
        for (const Json &plato : arrayMember(tipo, "platos")) {
            platos.push_back(Json{{"nombre", toStd(textMember(plato, "nombre"))},
                                  {"precio", toStd(textMember(plato, "precio"))}});
            allergens::setMarks(platos.back(), allergens::marksOf(plato));
            copyTranslations(plato, platos.back());
        }
        tipos.push_back(Json{{"nombre", toStd(textMember(tipo, "nombre"))}, {"platos", std::move(platos)}});
        copyTranslations(tipo, tipos.back());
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
        copyTranslations(saved, menu);
        includes::set(menu, includes::of(saved));
    });
    if (m_translationsPopup)
        m_translationsPopup->close();
    m_nombre->showText(textMember(menu, "nombre"));
    m_nombreTranslations->showRecord(menu);
    m_precio->showText(textMember(menu, "precio"));
    m_includes->showTicked(includes::of(menu));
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
    connect(item, &TipoPlatoItem::translationsPressed, this, &MenusState::editTranslations);
    addPlato(item);
    m_completion->attach(item);
    for (const Json &plato : tipo(i)["platos"])
        item->appendLine(plato, m_languages);
    item->showTranslations(m_languages, tipo(i));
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
        if (const QStringList marks = m_completion->marksFor(nombrePlato); !marks.isEmpty())
            allergens::setMarks(plato, marks);
        // and its translations, those of languages not chosen now too
        const QVariantMap translations = m_completion->translationsFor(nombrePlato);
        for (auto it = translations.begin(); it != translations.end(); ++it)
            languages::setTranslation(plato, it.key(), it.value().toString());
        addPlatos(i, plato);
        const QString nombre = nombrePlato.trimmed();
        a11y::say(m_items.at(size_t(i)), (nombre.isEmpty() ? QStringLiteral("Plato") : nombre) +
                                             QStringLiteral(" añadido a ") +
                                             m_items.at(size_t(i))->toldName());
    });
}

void MenusState::addTipoPlato(const QString &nombre)
{
    setState([&] {
        Json &tipos = menu["tiposPlato"];
        tipos.push_back(Json{{"nombre", toStd(nombre)}, {"platos", Json::array()}});
        // a remembered dish type chosen brings its translations
        const QVariantMap translations = m_completion->tipoTranslationsFor(nombre);
        for (auto it = translations.begin(); it != translations.end(); ++it)
            languages::setTranslation(tipos.back(), it.key(), it.value().toString());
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
        m_items.at(size_t(edit.i))->appendLine(tipo(edit.i)["platos"].back(), m_languages);
        break;
    case ListEdit::PlatoRemoved:
        m_items.at(size_t(edit.i))->removeLine(edit.j);
        break;
    case ListEdit::PlatoMarked:
        m_items.at(size_t(edit.i))
            ->line(edit.j)
            ->showMarks(allergens::marksOf(tipo(edit.i)["platos"][size_t(edit.j)]));
        break;
    case ListEdit::TipoTranslated:
        m_items.at(size_t(edit.i))->showTranslations(m_languages, tipo(edit.i));
        break;
    case ListEdit::PlatoTranslated:
        m_items.at(size_t(edit.i))
            ->line(edit.j)
            ->showTranslations(m_languages, tipo(edit.i)["platos"][size_t(edit.j)]);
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
