#include "pages/menus/menus.h"

#include "menu_model/codec.h"
#include "menu_model/languages.h"
#include "pages/menus/allergen_picker.h"
#include "pages/menus/dish_completion.h"
#include "pages/menus/includes_row.h"
#include "pages/menus/kept_menus_row.h"
#include "pages/menus/language_choice.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menu_pieces.h"
#include "pages/menus/menu_translations.h"
#include "pages/menus/print_row.h"
#include "pages/menus/share/share_row.h"
#include "utils/a11y.h"
#include "utils/colors.h"
#include "utils/icons.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/screen_frame.h"
#include "utils/text_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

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

} // namespace

ScreenState *Menus::createState(const QVariantMap &arguments)
{
    return new MenusState(arguments);
}

MenusState::MenusState(QVariantMap arguments, ServiceClient client)
    : controller(std::move(client)), m_arguments(std::move(arguments)),
      m_library(jsonFromVariant(m_arguments.value(QStringLiteral("idbar")))),
      m_draftSaved(model::toRecord(menu.menu()))
{
    controller.library = m_library;
    listenToMenu();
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
    // A window shorter than the composer at its least (a desktop whose text is at 200%) scrolls it
    // whole, rather than growing past the screen and hiding the buttons at its foot
    auto *page = new QScrollArea;
    page->setObjectName(QStringLiteral("composerPage"));
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setWidget(body);
    frame()->setBody(page);
    refresh();
    orderActions();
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
        m_shareRow->showAddress(k->shelf.menuAddress);
        // a bar opened without a known province is suggested nothing
        m_languageChoice->showChoice(
            k->shelf.languages,
            menus::suggestedLanguageFor(m_arguments.value(QStringLiteral("provincia")).toString()));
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
    connect(m_reuseRow, &menus::KeptMenusRow::chosen, this,
            qOverload<const model::Menu &>(&MenusState::useMenu));
    layout->addWidget(m_reuseRow);
    layout->addWidget(_fields());
    layout->addSpacing(20);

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
    // never squeezed below two dish lines or so: the page scrolls instead
    m_scroll->setMinimumHeight(m_title->fontMetrics().height() * 4);
    layout->addWidget(m_scroll, 1);
    // what is done with the whole menu comes after what it is made of, on screen and for Tab
    m_actions = new QWidget;
    auto *actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 8, 0, 0);
    actions->setSpacing(0);
    actions->addWidget(m_languageChoice);
    actions->addWidget(showMenu());
    layout->addWidget(m_actions);
    return column;
}

QWidget *MenusState::_fields()
{
    auto *fields = new QWidget;
    auto *layout = new QVBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);

    m_nombre = new MenuEdit(QStringLiteral("NOMBRE: p.ej. Menú del día"));
    connect(m_nombre, &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { menu.setNombre(text); }); });
    layout->addWidget(m_nombre);
    m_nombreTranslations = new menus::TranslationFields(QStringLiteral("NOMBRE"), m_nombre);
    connect(m_nombreTranslations, &menus::TranslationFields::edited, this,
            [this](const QString &code, const QString &text) {
                setState([&] { menu.setTranslation({}, code, text); });
            });
    layout->addWidget(m_nombreTranslations);

    m_precio = new MenuEdit(QStringLiteral("PRECIO"));
    connect(m_precio, &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { menu.setPrecio(text); }); });
    layout->addWidget(m_precio);
    m_includes = new menus::IncludesRow;
    connect(m_includes, &menus::IncludesRow::tickedChanged, this,
            [this](const QStringList &items) { setState([&] { menu.setIncluye(items); }); });
    layout->addWidget(m_includes);

    auto *row = bareRow();
    m_tipoPlato = new MenuEdit(QStringLiteral("Tipo plato: p.ej. Primeros"));
    connect(m_tipoPlato, &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { tipoPlato = text; }); });
    m_addTipoPlato =
        new IconButton(Icons::addCircle, MyColors::blue, 30, QStringLiteral("AÑADIR TIPO PLATO"));
    connect(m_addTipoPlato, &QToolButton::clicked, this, [this] {
        addTipoPlato(tipoPlato);
        // a name typed is not meant to be added twice; the owner goes on in the dish type just added
        setState([&] { tipoPlato.clear(); });
        a11y::clearQuietly(m_tipoPlato);
        a11y::say(m_addTipoPlato, m_items.back()->toldName() + QStringLiteral(" añadido"));
        m_items.back()->nameField()->setFocus(Qt::OtherFocusReason);
    });
    connect(m_tipoPlato, &QLineEdit::returnPressed, m_addTipoPlato, &QToolButton::click);
    row->addWidget(m_tipoPlato, 1);
    row->addWidget(m_addTipoPlato);
    layout->addLayout(row);
    m_languageChoice = new menus::LanguageChoice;
    connect(m_languageChoice, &menus::LanguageChoice::changed, this, &MenusState::choosePageLanguages);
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
    // said as its label reads; its tooltip ("email") is for the mouse, and a screen reader would read
    // it as the description, which a blank one stands in for
    m_send->setAccessibleName(label->text());
    m_send->setAccessibleDescription(QStringLiteral(" "));
    connect(m_send, &QToolButton::clicked, this, &MenusState::send);
    row->addWidget(label);
    row->addWidget(m_send);
    row->addStretch(1);
    layout->addLayout(row);
    m_printRow = new menus::PrintRow(
        this, [this]() -> const model::Menu & { return menu.menu(); }, [this] { return barName(); },
        [this] { return m_languages; });
    connect(m_printRow, &menus::PrintRow::told, frame(), &ScreenFrame::showSnackBar);
    m_shareRow = shareRow(row);
    layout->addWidget(m_shareRow);
    layout->addWidget(m_printRow);
    return area;
}

// The picture, the poster and the law's notices; the menu address is kept with the bar's menus. Its
// field and buttons join the rows above the list, which keep their height: the widget itself holds
// the notices and the address's refusal, and shows only with them.
share::ShareRow *MenusState::shareRow(QHBoxLayout *sendRow)
{
    auto *row = new share::ShareRow(
        this, {[this]() -> const model::Menu & { return menu.menu(); }, [this] { return barName(); },
               [this] { return m_languages; }, m_arguments.value(QStringLiteral("provincia")).toString(),
               [this](const QString &code) {
                   QCheckBox *box = m_languageChoice->box(code);
                   if (!box || (!m_languages.contains(code) && m_languages.size() >= languages::kMaxChosen))
                       return false;
                   box->setChecked(true);
                   return m_languages.contains(code);
               }});
    connect(row, &share::ShareRow::told, frame(), &ScreenFrame::showSnackBar);
    connect(row, &share::ShareRow::addressChosen, this,
            [this](const QString &address) { m_library.setMenuAddress(address); });
    connect(&menu, &model::MenuModel::replaced, row, &share::ShareRow::forgetDismissed);
    m_printRow->setShare([row] { row->review(); }, [row] { return row->address(); });
    sendRow->addWidget(row->addressField(), 2);
    auto *printLine = static_cast<QHBoxLayout *>(m_printRow->layout());
    printLine->insertWidget(2, row->imageButton());
    printLine->insertWidget(3, row->posterButton());
    return row;
}

QString MenusState::barName() const
{
    return m_arguments.value(QStringLiteral("bar")).toString();
}

Json MenusState::menuRecord() const
{
    return model::toRecord(menu.menu());
}

model::Id MenusState::tipoAt(int i) const
{
    const auto &tipos = menu.menu().tiposPlato;
    return i >= 0 && size_t(i) < tipos.size() ? tipos[size_t(i)].id : 0;
}

model::Id MenusState::platoAt(int i, int j) const
{
    const auto &tipos = menu.menu().tiposPlato;
    if (i < 0 || size_t(i) >= tipos.size())
        return 0;
    const auto &platos = tipos[size_t(i)].platos;
    return j >= 0 && size_t(j) < platos.size() ? platos[size_t(j)].id : 0;
}

TipoPlatoItem *MenusState::itemOf(model::Id tipo) const
{
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [&](TipoPlatoItem *t) { return t->id() == tipo; });
    return it == m_items.end() ? nullptr : *it;
}

void MenusState::listenToMenu()
{
    using model::MenuModel;
    connect(&menu, &MenuModel::tipoAdded, this, [this](int i) {
        queue({ListEdit::TipoAdded, i, tipoAt(i)});
    });
    connect(&menu, &MenuModel::tipoRemoved, this, [this](model::Id tipo, int i) {
        queue({ListEdit::TipoRemoved, i, tipo});
    });
    connect(&menu, &MenuModel::tipoRenamed, this, [this](model::Id tipo) {
        queue({ListEdit::TipoRenamed, menu.menu().indexOf(tipo), tipo});
    });
    connect(&menu, &MenuModel::platoAdded, this, [this](model::Id tipo) {
        queue({ListEdit::PlatoAdded, menu.menu().indexOf(tipo), tipo});
    });
    connect(&menu, &MenuModel::platoRemoved, this, [this](model::Id tipo, int j) {
        queue({ListEdit::PlatoRemoved, menu.menu().indexOf(tipo), tipo, 0, j});
    });
    connect(&menu, &MenuModel::platoMarked, this, [this](model::Id tipo, model::Id plato) {
        queue({ListEdit::PlatoMarked, menu.menu().indexOf(tipo), tipo, plato});
    });
    connect(&menu, &MenuModel::translated, this, [this](model::Target at) {
        if (at.tipo != 0)
            queue({at.plato == 0 ? ListEdit::TipoTranslated : ListEdit::PlatoTranslated,
                   menu.menu().indexOf(at.tipo), at.tipo, at.plato});
    });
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
    editMarksOf(tipoAt(i), platoAt(i, j));
}

void MenusState::editMarksOf(model::Id tipo, model::Id plato)
{
    const model::Plato *p = menu.menu().plato(tipo, plato);
    TipoPlatoItem *item = itemOf(tipo);
    menus::PlatoLine *line = item ? item->lineOf(plato) : nullptr;
    if (!p || !line)
        return;
    if (!m_allergenPicker) {
        m_allergenPicker = new menus::AllergenPicker(this);
        connect(m_allergenPicker, &menus::AllergenPicker::marksChanged, this,
                [this](const QStringList &marks) {
                    const model::Target at = m_allergenPicker->target();
                    setState([&] { menu.setMarks(at.tipo, at.plato, marks); });
                    logMenu();
                });
    }
    m_allergenPicker->openFor(line->alergenos(), line->alergenos()->accessibleName(), {tipo, plato},
                              p->alergenos());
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
    m_nombreTranslations->showTranslations(menu.menu().traducciones());
    // items still to be built get their buttons as they are built
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->showTranslations(codes, menu.menu().tiposPlato[i]);
    nameListControls();
}

void MenusState::editTranslations(int i, int j)
{
    editTranslationsOf(tipoAt(i), j < 0 ? 0 : platoAt(i, j));
}

void MenusState::editTranslationsOf(model::Id tipo, model::Id plato)
{
    const model::TipoPlato *t = menu.menu().tipo(tipo);
    const model::Plato *p = plato ? menu.menu().plato(tipo, plato) : nullptr;
    TipoPlatoItem *item = itemOf(tipo);
    if (m_languages.isEmpty() || !t || !item || (plato && !p))
        return;
    menus::PlatoLine *line = plato ? item->lineOf(plato) : nullptr;
    QAbstractButton *button = plato ? (line ? line->traducciones() : nullptr) : item->traducciones();
    if (!button)
        return;
    if (!m_translationsPopup) {
        m_translationsPopup = new menus::TranslationsPopup(this);
        // the dish type or dish may have gone while its pop-up was open: the model leaves it alone then
        connect(m_translationsPopup, &menus::TranslationsPopup::edited, this,
                [this](const QString &code, const QString &text) {
                    setState([&] { menu.setTranslation(m_translationsPopup->target(), code, text); });
                    logMenu();
                });
    }
    m_translationsPopup->openFor(button, button->accessibleName(), {tipo, plato}, m_languages,
                                 p ? p->traducciones() : t->traducciones);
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
    return m_allergenPicker;
}

QWidget *MenusState::publicar()
{
    m_dateRow = new QWidget;
    auto *row = bareRow();
    m_dateRow->setLayout(row);
    m_fecha = new MenuEdit(QStringLiteral("FECHA   AAAA-MM-DD"));
    // named by what it holds; the hint's format is how to write it
    m_fecha->setAccessibleName(QStringLiteral("Fecha de publicación"));
    m_fecha->setAccessibleDescription(QStringLiteral("AAAA-MM-DD"));
    connect(m_fecha, &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { menu.setFecha(text); }); });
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
    if (const std::optional<model::Menu> kept = model::fromRecord(saved))
        useMenu(*kept);
}

void MenusState::useMenu(const model::Menu &saved)
{
    m_itemsPending = 0; // items still to come of an earlier menu are not wanted any more
    m_tipoForms.clear();
    setState([&] {
        for (int i = int(m_items.size()) - 1; i >= 0; --i)
            queue({ListEdit::TipoRemoved, i, m_items[size_t(i)]->id()});
        menu.use(saved);
    });
    if (m_translationsPopup)
        m_translationsPopup->close();
    const model::Menu &now = menu.menu();
    m_nombre->showText(now.nombre);
    m_nombreTranslations->showTranslations(now.traducciones());
    m_precio->showText(now.precio().value_or(QString()));
    m_includes->showTicked(now.incluye());
    m_reuseRow->hide();
    // the first dish types fill the screen now; the rest follow a few at a time between events
    m_itemsPending = int(now.tiposPlato.size());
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
    orderActions();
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
    if (!menu.menu().hasContent())
        return;
    Json record = model::toRecord(menu.menu());
    if (record == m_draftSaved)
        return;
    m_draftSaved = std::move(record);
    m_library.saveDraft(menu.menu(), QDateTime::currentDateTimeUtc());
}

MenuEdit *MenusState::_editTipoPlato(int i)
{
    auto *field = new MenuEdit;
    field->showText(menu.menu().tiposPlato[size_t(i)].nombre);
    return field;
}

TipoPlatoItem *MenusState::tipoPlatoItem(int i)
{
    const model::TipoPlato &tipo = menu.menu().tiposPlato[size_t(i)];
    auto *item = new TipoPlatoItem(tipo.id, i, _editTipoPlato(i));
    connect(item->nameField(), &QLineEdit::textEdited, this, [this, id = tipo.id](const QString &text) {
        setState([&] { menu.renameTipo(id, text); });
        logMenu();
    });
    connect(item, &TipoPlatoItem::deletePressed, this,
            [this](model::Id tipo) { setState([&] { menu.removeTipo(tipo); }); });
    connect(item, &TipoPlatoItem::deletePlatoPressed, this,
            [this](model::Id tipo, model::Id plato) { setState([&] { menu.removePlato(tipo, plato); }); });
    connect(item, &TipoPlatoItem::marksPressed, this, &MenusState::editMarksOf);
    connect(item, &TipoPlatoItem::translationsPressed, this, &MenusState::editTranslationsOf);
    addPlato(item);
    m_completion->attach(item);
    for (const model::Plato &plato : tipo.platos)
        item->appendLine(plato, m_languages);
    item->showTranslations(m_languages, tipo);
    return item;
}

void MenusState::addPlato(TipoPlatoItem *item)
{
    connect(item->platoNombre(), &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { nombrePlato = text; }); });
    connect(item->platoPrecio(), &QLineEdit::textEdited, this,
            [this](const QString &text) { setState([&] { precioPlato = text; }); });
    connect(item, &TipoPlatoItem::addPlatoPressed, this, [this, item](model::Id tipo) {
        // a remembered dish brings its marks and translations, as long as it is still the one chosen
        setState([&] { menu.addPlato(tipo, m_completion->platoFor(nombrePlato, precioPlato)); });
        logMenu();
        const QString nombre = nombrePlato.trimmed();
        a11y::say(item, (nombre.isEmpty() ? QStringLiteral("Plato") : nombre) +
                            QStringLiteral(" añadido a ") + item->toldName());
        // the fields are ready for the next dish; the focus is on the one just added, said whole
        setState([&] {
            nombrePlato.clear();
            precioPlato.clear();
        });
        // the pending dish is the screen's own, whichever dish type's row it was typed in
        for (TipoPlatoItem *each : m_items)
            for (MenuEdit *field : {each->platoNombre(), each->platoPrecio()})
                a11y::clearQuietly(field);
        if (item->lineCount() > 0)
            item->line(item->lineCount() - 1)->setFocus(Qt::OtherFocusReason);
    });
}

void MenusState::addTipoPlato(const QString &nombre)
{
    // a remembered dish type chosen brings its translations
    setState([&] { menu.addTipo(nombre, m_completion->tipoTranslationsFor(nombre)); });
}

void MenusState::addPlatos(int i, const Json &plato)
{
    const model::Id tipo = tipoAt(i);
    std::optional<model::Plato> dish = model::platoFromRecord(plato);
    if (!tipo || !dish)
        return;
    setState([&] { menu.addPlato(tipo, std::move(*dish)); });
    logMenu();
}

void MenusState::delPlato(int i, int j)
{
    if (const model::Id plato = platoAt(i, j))
        setState([&] { menu.removePlato(tipoAt(i), plato); });
}

void MenusState::deltipoPlato(int i)
{
    if (const model::Id tipo = tipoAt(i))
        setState([&] { menu.removeTipo(tipo); });
}

void MenusState::send()
{
    m_shareRow->review();
    setState([&] {
        menu.setFecha(QString());
        menu.setIdBar(jsonFromVariant(m_arguments.value(QStringLiteral("idbar"))));
        logMenu();
        setMensajePdfCreated(track(controller.getmenuPdf(menu)));
    });
}

void MenusState::publish()
{
    m_shareRow->review();
    setMensajePdfCreated(track(controller.getmenuPdf(menu)));
}

void MenusState::setMensajePdfCreated(QFuture<Json> pending)
{
    showReplyMessage(pending, &mensaje, m_message);
}

void MenusState::refresh()
{
    const QString &nombre = menu.menu().nombre;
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
    orderActions();
}

void MenusState::nameListControls()
{
    // each item builds its names itself, only where they change: a key must not name every item
    QStringList nombres;
    for (const model::TipoPlato &t : menu.menu().tiposPlato)
        nombres << t.nombre.trimmed();
    const QHash<QString, int> uses = a11y::nameUses(nombres);
    for (size_t i = 0; i < m_items.size() && qsizetype(i) < nombres.size(); ++i)
        m_items[i]->nameControls(nombres[qsizetype(i)], uses.value(nombres[qsizetype(i)]));
}

void MenusState::appendItem(int i)
{
    TipoPlatoItem *item = tipoPlatoItem(i);
    // Tab goes from the add row through the dish types in their order: a new item's widgets would
    // otherwise come last in the window, after sending and printing
    QWidget *last = m_items.empty() ? static_cast<QWidget *>(m_addTipoPlato) : m_items.back()->lastStop();
    m_items.push_back(item);
    m_list->insertWidget(m_list->count() - 1, item); // before the closing stretch
    item->setVisible(true);                          // at once: the focus may go to it right away
    for (QWidget *stop : item->tabStops()) {
        QWidget::setTabOrder(last, stop);
        last = stop;
    }
    m_actionsOrdered = false;
}

void MenusState::orderActions()
{
    if (m_actionsOrdered)
        return;
    m_actionsOrdered = true;
    QWidget *last = m_items.empty() ? static_cast<QWidget *>(m_addTipoPlato) : m_items.back()->lastStop();
    const QList<QWidget *> inside = m_actions->findChildren<QWidget *>();
    for (QWidget *stop : inside) {
        // a pop-up's own controls are Tab stops of its window, not of the screen's
        if (!(stop->focusPolicy() & Qt::TabFocus) || stop->focusProxy() ||
            stop->window() != m_actions->window())
            continue;
        QWidget::setTabOrder(last, stop);
        last = stop;
    }
}

void MenusState::applyListEdit(const ListEdit &edit)
{
    keepTipoForm(edit);
    if (edit.kind == ListEdit::TipoRemoved) {
        TipoPlatoItem *gone = itemOf(edit.tipo);
        if (!gone) {
            // no item yet: it would have been built later from the model, which no longer holds it
            if (m_itemsPending > 0)
                --m_itemsPending;
            return;
        }
        const auto at = std::find(m_items.begin(), m_items.end(), gone);
        const size_t i = size_t(at - m_items.begin());
        m_items.erase(at);
        for (size_t k = i; k < m_items.size(); ++k)
            m_items[k]->setPosition(int(k));
        // the focus stays in the list: on the item that took its place, the one above, or the entry
        if (gone->isAncestorOf(QApplication::focusWidget())) {
            QWidget *nearest = m_items.empty() ? nullptr : m_items[std::min(i, m_items.size() - 1)];
            if (!nearest || !a11y::focusFirstControl(nearest))
                m_tipoPlato->setFocus(Qt::OtherFocusReason);
        }
        menus::retire(gone);
        return;
    }
    if (edit.kind == ListEdit::TipoAdded) {
        // built now when every dish type before it is; otherwise later, from the model
        const int i = menu.menu().indexOf(edit.tipo);
        if (i < 0)
            return;
        if (m_itemsPending > 0 || size_t(i) != m_items.size())
            ++m_itemsPending;
        else
            appendItem(i);
        return;
    }
    TipoPlatoItem *item = itemOf(edit.tipo);
    const model::TipoPlato *tipo = menu.menu().tipo(edit.tipo);
    // an item not built yet is built from the model, which holds the change already
    if (!item || !tipo)
        return;
    switch (edit.kind) {
    case ListEdit::TipoRenamed:
        item->nameField()->showText(tipo->nombre);
        break;
    case ListEdit::PlatoAdded:
        if (!tipo->platos.empty() && !item->lineOf(tipo->platos.back().id))
            item->appendLine(tipo->platos.back(), m_languages);
        break;
    case ListEdit::PlatoRemoved:
        if (edit.j >= 0 && edit.j < item->lineCount())
            item->removeLine(edit.j);
        break;
    case ListEdit::PlatoMarked:
        if (const model::Plato *p = menu.menu().plato(edit.tipo, edit.plato); p && item->lineOf(edit.plato))
            item->lineOf(edit.plato)->showMarks(p->alergenos());
        break;
    case ListEdit::TipoTranslated:
        item->showTranslations(m_languages, *tipo);
        break;
    case ListEdit::PlatoTranslated:
        if (const model::Plato *p = menu.menu().plato(edit.tipo, edit.plato); p && item->lineOf(edit.plato))
            item->lineOf(edit.plato)->showTranslations(m_languages, p->traducciones());
        break;
    case ListEdit::TipoAdded:
    case ListEdit::TipoRemoved:
        break;
    }
}

// The text forms follow the model, whose dish types may be ahead of their items; logMenu forms them
// all again if they ever fall out of step.
void MenusState::keepTipoForm(const ListEdit &edit)
{
    const size_t i = size_t(edit.i);
    if (edit.kind == ListEdit::TipoRemoved) {
        if (i < m_tipoForms.size())
            m_tipoForms.erase(m_tipoForms.begin() + edit.i);
        return;
    }
    const model::TipoPlato *tipo = menu.menu().tipo(edit.tipo);
    if (!tipo || edit.i < 0)
        return;
    auto form = std::make_shared<const std::string>(textFormSafeUtf8(model::toRecord(*tipo)));
    if (edit.kind == ListEdit::TipoAdded) {
        if (i == m_tipoForms.size())
            m_tipoForms.push_back(std::move(form));
    } else if (i < m_tipoForms.size()) {
        m_tipoForms[i] = std::move(form);
    }
}

void MenusState::logMenu()
{
    const auto &tipos = menu.menu().tiposPlato;
    // every change of the list comes through applyListEdit; should one ever not, form it all again
    if (m_tipoForms.size() != tipos.size()) {
        m_tipoForms.clear();
        for (const model::TipoPlato &tipo : tipos)
            m_tipoForms.push_back(
                std::make_shared<const std::string>(textFormSafeUtf8(model::toRecord(tipo))));
    }
    // the record as it is now: the members around the list formed here, the list's pieces shared
    applog::consoleComposed([around = textFormSafeAround(model::toRecordAround(menu.menu()), "tiposPlato"),
                             pieces = m_tipoForms] { return joinTextForm(around, pieces); });
}
