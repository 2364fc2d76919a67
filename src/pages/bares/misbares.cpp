#include "pages/bares/misbares.h"

#include "pages/bares/bares.h"
#include "providers/session_store.h"
#include "utils/a11y.h"
#include "utils/colors.h"
#include "utils/form_field.h"
#include "utils/icons.h"
#include "utils/lazy_column.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/off_thread.h"
#include "utils/screen_frame.h"
#include "utils/text_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

struct EditEntry
{
    const char *label;
    const QString &icon;
    const char *key;
};

const EditEntry kEditFields[] = {
    {"nombre", Icons::personOutline, "nombre"},
    {"teléfono", Icons::phoneAndroid, "tel"},
    {"dirección", Icons::localBar, "address"},
    {"código postal", Icons::localPostOffice, "cp"},
};

const std::pair<const char *, const char *> kDetailLines[] = {
    {"tel: ", "tel"},
    {"dirección: ", "address"},
    {"CP: ", "cp"},
    {"provincia: ", "provincia"},
    {"municipio: ", "municipio"},
};

// A member as the list shows it; a member the record lacks shows as nothing.
QString shownValue(const Json &bar, const char *key)
{
    const auto it = bar.find(key);
    if (it == bar.end() || it->is_null())
        return {};
    return it->is_string() ? toQString(it->get<std::string>()) : toQString(it->dump());
}

QFont boldFont(int pixelSize)
{
    QFont f;
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

// What tells bars apart for their buttons' names.
QString nameKey(const Json &bar)
{
    return shownValue(bar, "nombre").trimmed();
}

// A listing as the screen takes it, readied off the UI thread: at the size cap, counting the names
// alone takes longer than a frame. Moved, never copied, on its way to the screen; it travels behind
// a pointer, as a QFuture's takeResult() in Qt 6.4 races with the continuation that made the result.
struct Listing
{
    Json bares = Json::array();
    QHash<QString, int> nameUses;
    std::optional<QString> refused; // a refused listing's message

    Listing() = default;
    Listing(Listing &&) = default;
    Listing &operator=(Listing &&) = default;
    Listing(const Listing &) = delete;
};

std::shared_ptr<Listing> ready(Json lista)
{
    auto listing = std::make_shared<Listing>();
    // a refused listing is a list holding only its message: show that, list nothing
    if (lista.size() == 1 && isFailureResult(lista[0])) {
        listing->refused = textMember(lista[0], "mensaje");
        return listing;
    }
    for (const Json &bar : lista)
        ++listing->nameUses[nameKey(bar)];
    listing->bares = std::move(lista);
    return listing;
}

} // namespace

ScreenState *Misbares::createState(const QVariantMap &)
{
    return new MisbaresState;
}

MisbaresState::MisbaresState(ServiceClient client) : controller(std::move(client))
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("misbaresBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(_editForm());

    m_messageLine = makeMessageLine();
    column->addWidget(m_messageLine);

    m_noHayBares = new QLabel(QStringLiteral("no hay bares"));
    m_noHayBares->setObjectName(QStringLiteral("noHayBares"));
    column->addWidget(m_noHayBares);

    // grows to its full length inside the scrolling body; a bar's widgets are made as it comes into view
    m_list = new LazyColumn(16, [this](int row) {
        m_items[size_t(row)] = barItem(size_t(row));
        showBar(size_t(row));
        return m_items[size_t(row)].box;
    });
    m_list->setObjectName(QStringLiteral("listaBares"));
    column->addWidget(m_list);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("misbaresScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);

    frame()->setAppBar(standardAppBar(QStringLiteral("MIS BARES")));
    frame()->setBody(scroll);
    refresh();
    getObjFromStorage();
}

MisbaresState::~MisbaresState()
{
    destroyOffThread(std::move(listaBares), std::move(m_nameUses));
}

QWidget *MisbaresState::_editForm()
{
    m_editForm = new QWidget;
    m_editForm->setObjectName(QStringLiteral("editForm"));
    auto *column = new QVBoxLayout(m_editForm);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    a11y::titled(m_editForm, QStringLiteral("ACTUALICE SU BAR"));
    auto *heading = new QLabel(QStringLiteral("ACTUALICE SU BAR"));
    heading->setFont(boldFont(20));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);

    for (size_t i = 0; i < m_editFields.size(); ++i) {
        const EditEntry &field = kEditFields[i];
        auto *f = new FormField(QString(), field.icon);
        f->setObjectName(QStringLiteral("edit_") + QLatin1String(field.key));
        f->setLabelText(QString::fromUtf8(field.label));
        connect(f, &FormField::textEdited, this, [this, key = field.key](const QString &text) {
            if (barEditRow)
                setState([&] {
                    Json &entry = listaBares[*barEditRow];
                    const QString before = nameKey(entry);
                    entry[key] = toStd(text);
                    nameChanged(*barEditRow, before);
                    m_changedRows.push_back(*barEditRow);
                });
        });
        connect(f, &FormField::submitted, this, [this] { m_actualizar->press(); });
        m_editFields[i] = f;
        column->addWidget(f);
    }

    m_actualizar = pieces.buttonPage(makeOptions({
        {QStringLiteral("textButton"), QStringLiteral("ACTUALIZAR")},
        {QStringLiteral("onPressed"), callback([this] { actualizar(); })},
    }));
    m_actualizar->setObjectName(QStringLiteral("actualizar"));
    column->addSpacing(8);
    column->addWidget(m_actualizar, 0, Qt::AlignHCenter);
    return m_editForm;
}

FormField *MisbaresState::editField(const char *key) const
{
    for (size_t i = 0; i < m_editFields.size(); ++i)
        if (qstrcmp(kEditFields[i].key, key) == 0)
            return m_editFields[i];
    return nullptr;
}

void MisbaresState::getObjFromStorage()
{
    live::then(track(controller.baresProvider.session().readUser()), this,
               [this](const std::optional<Json> &user) {
                   if (!user)
                       return;
                   setState([&] { objUser = *user; });
                   // no context: runs where the reply was decoded, off the UI thread
                   auto listing = track(controller.misbares(objUser)).then([](QFuture<Json> lista) {
                       return ready(lista.takeResult());
                   });
                   live::onFailed<ServiceError>(
                       live::then(std::move(listing), this,
                                  [this](const std::shared_ptr<Listing> &listing) {
                                      const bool refused = listing->refused.has_value();
                                      setState([&] {
                                          if (refused)
                                              mensaje = *listing->refused;
                                          else
                                              destroyOffThread(
                                                  std::exchange(listaBares, std::move(listing->bares)),
                                                  std::exchange(m_nameUses, std::move(listing->nameUses)));
                                      });
                                      if (refused)
                                          a11y::announce(m_messageLine);
                                      else
                                          arriveAtFirstBar();
                                  }),
                       this, [this](const ServiceError &e) { showCallFailure(e); });
               });
}

MisbaresState::BarItem MisbaresState::barItem(size_t row)
{
    BarItem item;
    item.box = new QWidget;
    item.box->setObjectName(QStringLiteral("bar%1").arg(row));
    auto *column = new QVBoxLayout(item.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto *top = new QHBoxLayout;
    item.nombre = a11y::plainText(new QLabel);
    item.nombre->setFont(boldFont(22));
    // the bar's first stop says all that is shown of it; its buttons follow
    a11y::readingStop(item.box);
    top->addWidget(item.nombre, 1);
    item.editar = new IconButton(Icons::edit, MyColors::black, 24, QStringLiteral("Editar"));
    connect(item.editar, &QToolButton::clicked, this, [this, row] { editar(row); });
    top->addWidget(item.editar);
    item.borrar = new IconButton(Icons::cancel, MyColors::red, 24, QStringLiteral("Borrar"));
    connect(item.borrar, &QToolButton::clicked, this, [this, row] { borrar(row); });
    top->addWidget(item.borrar);
    column->addLayout(top);

    for (QLabel *&line : item.lines) {
        line = a11y::plainText(new QLabel);
        line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        column->addWidget(line);
    }

    // the list makes a fresh factory for each of its buttons
    item.crearMenu = Widgets().buttonMenu(makeOptions({
        {QStringLiteral("textButton"), QStringLiteral("CREAR MENÚ")},
        {QStringLiteral("onPressed"), callback([this, row] { crearMenu(row); })},
    }));
    column->addSpacing(6);
    column->addWidget(item.crearMenu, 0, Qt::AlignLeft);
    return item;
}

void MisbaresState::arriveAtFirstBar()
{
    // the owner came for the bars: the first is heard whole, unless the owner has moved on meanwhile
    QWidget *body = frame()->body();
    if (m_items.empty() || !m_items[0].box || (body && body->isAncestorOf(QApplication::focusWidget())))
        return;
    m_items[0].box->setFocus(Qt::OtherFocusReason);
}

void MisbaresState::misBares()
{
    m_items.assign(listaBares.size(), BarItem{});
    m_list->reset(int(listaBares.size()));
}

void MisbaresState::showBar(size_t row)
{
    const Json &bar = listaBares[row];
    BarItem &item = m_items[row];
    if (!item.box)
        return;
    item.nombre->setText(QLatin1Char(' ') + shownValue(bar, "nombre"));
    QStringList whole{shownValue(bar, "nombre").trimmed()};
    for (size_t i = 0; i < item.lines.size(); ++i) {
        const auto &[label, key] = kDetailLines[i];
        item.lines[i]->setText(QString::fromUtf8(label) + shownValue(bar, key));
        whole << item.lines[i]->text().trimmed();
    }
    a11y::setName(item.box, whole.join(QStringLiteral(", ")));
    nameBarButtons(row);
}

// Keeps the count of each name current without counting the list again.
void MisbaresState::nameChanged(size_t row, const QString &before)
{
    const QString after = nameKey(listaBares[row]);
    if (after == before)
        return;
    if (--m_nameUses[before] <= 0)
        m_nameUses.remove(before);
    ++m_nameUses[after];
    m_renamed << before << after;
}

// Each bar's buttons say which bar they act on; what they show stays as it is.
void MisbaresState::nameBarButtons(size_t row)
{
    BarItem &item = m_items[row];
    if (!item.box)
        return;
    const QString nombre = shownValue(listaBares[row], "nombre");
    const QString bar = a11y::toldApart(nombre, m_nameUses.value(nombre.trimmed()), qsizetype(row) + 1,
                                        QStringLiteral("bar"));
    a11y::setName(item.editar, QStringLiteral("Editar ") + bar);
    a11y::setName(item.borrar, QStringLiteral("Borrar ") + bar);
    a11y::setName(item.crearMenu, QStringLiteral("CREAR MENÚ para ") + bar);
}

void MisbaresState::editar(size_t row)
{
    setState([&] { barEditRow = row; });
    // the focus goes first: a screen reader hears the form and its field, then the text it gets
    a11y::focusFirstControl(m_editForm);
    // filled on every "Editar", not on refresh: refresh must leave a field being typed in alone
    for (size_t i = 0; i < m_editFields.size(); ++i)
        m_editFields[i]->setText(shownValue(listaBares[row], kEditFields[i].key));
}

void MisbaresState::actualizar()
{
    if (!barEditRow)
        return;
    const size_t row = *barEditRow;
    const Json sent = listaBares[row];
    updateMiBar(track(controller.updateMiBar(sent)), row, sent);
    applog::console(QStringLiteral("misbares 143: ") + textFormSafe(sent));
}

void MisbaresState::updateMiBar(QFuture<Json> result, size_t row, const Json &sent)
{
    live::onFailed<ServiceError>(live::then(std::move(result), this,
                                            [this, row, sent](QFuture<Json> reply) {
                                                Json updated = reply.takeResult();
                                                setState([&] {
                                                    mensaje = textMember(updated, "mensaje");
                                                    // a refused update leaves the bar as it was
                                                    if (isFailureResult(updated))
                                                        return;
                                                    // the service's record replaces the entry, but what was
                                                    // typed while the update travelled stays, as the fields
                                                    // still show it
                                                    Json &entry = listaBares[row];
                                                    Json merged = std::move(updated);
                                                    for (const auto &[key, value] : entry.items()) {
                                                        const auto before = sent.find(key);
                                                        if (before == sent.end() || *before != value)
                                                            merged[key] = value;
                                                    }
                                                    const QString before = nameKey(entry);
                                                    entry = std::move(merged);
                                                    nameChanged(row, before);
                                                    m_changedRows.push_back(row);
                                                });
                                                a11y::announce(m_messageLine);
                                            }),
                                 this, [this](const ServiceError &e) { showCallFailure(e); });
}

void MisbaresState::borrar(size_t row)
{
    // the bar stays listed until the screen is opened again
    showReplyMessage(track(controller.deleteMiBar(listaBares[row])), &mensaje, m_messageLine);
}

void MisbaresState::crearMenu(size_t row)
{
    // the bar's name goes on the printed menu, its province suggests the customers' language
    if (Navigator *nav = Navigator::of(this))
        nav->pushNamed(QStringLiteral("menus"),
                       {{QStringLiteral("idbar"), textMember(listaBares[row], "_id")},
                        {QStringLiteral("bar"), shownValue(listaBares[row], "nombre").trimmed()},
                        {QStringLiteral("provincia"), textMember(listaBares[row], "provincia")}});
}

void MisbaresState::refresh()
{
    m_editForm->setVisible(barEditRow.has_value());
    showMessage(m_messageLine, mensaje);
    m_messageLine->show(); // always present, even empty

    m_noHayBares->setVisible(listaBares.empty());
    m_list->setVisible(!listaBares.empty());
    // a new list shows its items as they are built; a keystroke touches only the bar under edit
    if (m_items.size() != listaBares.size())
        misBares();
    if (!m_renamed.isEmpty()) {
        // a changed name may make another bar's name shared, or no longer shared; bars not built yet
        // are named when they are
        for (size_t row = 0; row < m_items.size(); ++row)
            if (m_items[row].box && m_renamed.contains(nameKey(listaBares[row])))
                nameBarButtons(row);
        m_renamed.clear();
    }
    for (size_t row : m_changedRows) {
        if (row < m_items.size() && m_items[row].box) {
            showBar(row);
            m_list->rowChanged(int(row));
        }
    }
    m_changedRows.clear();
}
