#include "pages/menus/dish_memory.h"

#include "utils/a11y.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSet>

#include <algorithm>

namespace menus {

namespace {

constexpr size_t kMaxPlatos = 500;
constexpr size_t kMaxTipos = 100;
// a typist's pause between keys: shorter, and the count of every key on the way would be said
constexpr int kCountPauseMs = 400;

void keep(std::vector<Remembered> &list, QSet<QString> &seen, size_t max, const QString &name, Remembered r)
{
    if (list.size() >= max)
        return;
    r.nombre = name.trimmed();
    r.folded = foldedText(r.nombre);
    if (r.folded.isEmpty() || seen.contains(r.folded))
        return;
    seen.insert(r.folded);
    list.push_back(std::move(r));
}

} // namespace

QString foldedText(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toCaseFolded();
}

RememberedLists remember(const MenuShelf &shelf)
{
    // the menus by when they were last kept, newest first
    std::vector<std::pair<quint64, const model::Menu *>> menus;
    if (shelf.draft)
        menus.emplace_back(shelf.draftOrden, &*shelf.draft);
    for (const SentMenu &sent : shelf.sent)
        menus.emplace_back(sent.orden, &sent.menu);
    std::stable_sort(menus.begin(), menus.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });

    RememberedLists lists;
    QSet<QString> platos, tipos;
    for (const auto &[orden, menu] : menus)
        for (const model::TipoPlato &tipo : menu->tiposPlato) {
            keep(lists.tipos, tipos, kMaxTipos, tipo.nombre, {{}, {}, {}, {}, tipo.traducciones});
            for (const model::Plato &plato : tipo.platos)
                keep(lists.platos, platos, kMaxPlatos, plato.nombre,
                     {{}, {}, plato.precio, plato.alergenos(), plato.traducciones()});
        }
    return lists;
}

RememberedModel::RememberedModel(std::vector<Remembered> entries, QObject *parent)
    : QAbstractListModel(parent), m_entries(std::move(entries))
{}

int RememberedModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RememberedModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_entries.size())
        return {};
    const Remembered &r = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return r.nombre;
    case FoldedRole:
        return r.folded;
    case PrecioRole:
        return r.precio;
    case Qt::AccessibleTextRole:
        // the row as the proposals list shows it: its place among the proposals, not in the model
        if (m_proposer) {
            const auto *proposed = qobject_cast<const QAbstractProxyModel *>(m_proposer->completionModel());
            const QModelIndex at = proposed ? proposed->mapFromSource(index) : QModelIndex();
            if (at.isValid())
                return QStringLiteral("%1, %2 de %3")
                    .arg(r.nombre)
                    .arg(at.row() + 1)
                    .arg(m_proposer->completionCount());
        }
        return r.nombre;
    default:
        return {};
    }
}

const Remembered *RememberedModel::entryAt(const QModelIndex &index)
{
    QModelIndex at = index;
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(at.model()))
        at = proxy->mapToSource(at);
    const auto *model = qobject_cast<const RememberedModel *>(at.model());
    return model && at.isValid() && size_t(at.row()) < model->m_entries.size()
               ? &model->m_entries[size_t(at.row())]
               : nullptr;
}

RememberedCompleter::RememberedCompleter(RememberedModel *model, const QString &popupName, QObject *parent)
    : QCompleter(model, parent)
{
    setCompletionRole(RememberedModel::FoldedRole);
    setFilterMode(Qt::MatchContains);
    // both sides are folded already
    setCaseSensitivity(Qt::CaseSensitive);
    setModelSorting(QCompleter::UnsortedModel);
    setCompletionMode(QCompleter::PopupCompletion);
    popup()->setAccessibleName(popupName);
    // one line each: the list never measures hundreds of names to show seven
    if (auto *list = qobject_cast<QListView *>(popup()))
        list->setUniformItemSizes(true);
    model->m_proposer = this;
    connect(this, qOverload<const QModelIndex &>(&QCompleter::activated), this, &RememberedCompleter::choose);
    connect(this, qOverload<const QModelIndex &>(&QCompleter::highlighted), this,
            [this] { m_readerInList = true; });
    m_countPause.setSingleShot(true);
    m_countPause.setInterval(kCountPauseMs);
    connect(&m_countPause, &QTimer::timeout, this, &RememberedCompleter::sayCount);
    connect(completionModel(), &QAbstractItemModel::modelReset, this, [this] {
        if (popup()->isVisible())
            m_countPause.start();
    });
}

void RememberedCompleter::sayCount()
{
    if (!popup()->isVisible() || m_readerInList)
        return;
    const int count = completionCount();
    if (count == m_countSaid)
        return;
    m_countSaid = count;
    a11y::say(widget(),
              QStringLiteral("%1 %2, flecha abajo para elegir").arg(count).arg(count == 1 ? m_one : m_many));
}

void RememberedCompleter::serve(QLineEdit *field)
{
    field->setCompleter(this);
    if (field->hasFocus())
        setWidget(field);
}

void RememberedCompleter::countAs(const QString &one, const QString &many)
{
    m_one = one;
    m_many = many;
}

void RememberedCompleter::choose(const QModelIndex &index)
{
    QWidget *field = widget();
    const QString nombre = index.data(Qt::DisplayRole).toString();
    const QString precio = index.data(RememberedModel::PrecioRole).toString();
    if (popup()->isVisible())
        popup()->hide();
    emit chosen(index);
    a11y::say(field, precio.isEmpty() ? nombre : nombre + QStringLiteral(", ") + precio);
}

bool RememberedCompleter::eventFilter(QObject *watched, QEvent *event)
{
    // the type first: popup() called while the list is being made would make another
    switch (event->type()) {
    case QEvent::KeyPress:
        // A key that comes to the list after it closed (the window system hides its window a moment
        // after Qt does, and keys typed meanwhile still go there) belongs where the focus is now:
        // QCompleter would hand it to its field, which Tab may just have left
        if (watched == popup() && !popup()->isVisible()) {
            QWidget *focus = QApplication::focusWidget();
            if (focus && focus != widget() && focus != popup()) {
                QCoreApplication::sendEvent(focus, event);
                return true;
            }
        }
        if (watched == popup() && popup()->isVisible()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const QModelIndex index = popup()->currentIndex();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && index.isValid()) {
                choose(index);
                return true;
            }
        }
        break;
    case QEvent::Show:
        if (watched == popup()) {
            m_readerInList = false;
            m_countSaid = -1;
            m_countPause.start();
        }
        break;
    case QEvent::Hide:
        if (watched == popup()) {
            m_countPause.stop();
            if (m_readerInList)
                a11y::refocus(widget());
            m_readerInList = false;
        }
        break;
    default:
        break;
    }
    return QCompleter::eventFilter(watched, event);
}

QStringList RememberedCompleter::splitPath(const QString &path) const
{
    return {foldedText(path)};
}

QString RememberedCompleter::pathFromIndex(const QModelIndex &index) const
{
    return index.data(Qt::DisplayRole).toString();
}

} // namespace menus
