#include "providers/menu_library.h"

#include "menu_model/codec.h"
#include "providers/app_services.h"

#include "utils/live_context.h"
#include "utils/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QPromise>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Ten menus of a few hundred dishes take well under a megabyte; anything far past that is not ours.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// How long a change waits for another client's hold on the same file.
constexpr int kLockWaitMs = 5000;
// A change whose file cannot be read or written is tried again after 1, 2, 4, 8 and 16 seconds.
constexpr int kRetries = 5;
constexpr int kFirstRetryMs = 1000;
// Longer escaped ids are named by their hash, so no name comes near the file system's limit.
constexpr qsizetype kMaxEscapedId = 120;

// What this process knows of a file: the last count it read there, and its own last draft (the count
// it was written at, and the order of its save among this process's).
struct FileState
{
    quint64 seen = 0;
    quint64 ownDraft = 0;
    quint64 ownDraftAsk = 0;
};

// One change to a bar's file, as asked; kept whole while it waits to be tried again.
struct ShelfChange
{
    QString path;
    QString what; // "the draft", "a sent menu": what the console says could not be kept
    QString bar;
    // Applies the change to the shelf read under the lock, whose count is already raised for it;
    // false when the file keeps what it holds. `ticket`: the file's count when the change first
    // looked at it.
    std::function<bool(MenuShelf &, quint64 ticket)> apply;
    std::function<void(quint64 orden)> written = {};
    std::optional<quint64> ticket = {};
};

// A change waiting on the event loop to be tried again, so that finish() can still try it.
struct Scheduled
{
    quint64 id;
    ShelfChange change;
    int attempt;
};

void changeShelf(ShelfChange change, int attempt);

// The worker whose thread runs the operation at hand.
thread_local LibraryWorker::Impl *t_worker = nullptr;

} // namespace

// One thread, so operations on a file run one after the other, in the order they were asked for. What
// the thread keeps between operations is read and changed there only; the console lines and the
// changes waiting for their retry pass to the UI thread under locks of their own.
class LibraryWorker::Impl
{
public:
    Impl() { m_pool.setMaxThreadCount(1); }

    template <class Work> auto run(Work work) -> QFuture<decltype(work())>
    {
        using Result = decltype(work());
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        m_pool.start([this, promise, work = std::move(work)]() mutable {
            t_worker = this;
            if constexpr (std::is_void_v<Result>) {
                work();
            } else {
                promise->addResult(work());
            }
            t_worker = nullptr;
            promise->finish();
        });
        return future;
    }
    void finish();
    // Console lines are written on the UI thread, like every other line. They wait here for it, so
    // that finish() writes those the event loop did not get to before the window closed.
    void consoleLine(const QString &line);
    void scheduleRetry(ShelfChange change, int attempt, int delayMs);

    // Files of this run that could not be set aside: never written over.
    QSet<QString> keptAsTheyAre;
    // Files whose last change failed: said once, not at every draft.
    QSet<QString> writeFailures;
    QHash<QString, FileState> fileStates;

private:
    void writeWaitingLines();
    std::optional<Scheduled> takeScheduled(quint64 id);

    std::mutex m_linesMutex;
    QStringList m_waitingLines;
    std::mutex m_scheduledMutex;
    std::vector<Scheduled> m_scheduled;
    quint64 m_lastScheduled = 0;
    // Of the UI thread: the retries' timers and the writing of the console lines are its events, and
    // go with it.
    QObject m_events;
    // Last, so the first to go: its thread is done before anything it uses.
    QThreadPool m_pool;
};

namespace {

LibraryWorker::Impl &worker()
{
    Q_ASSERT_X(t_worker, "menu library", "library thread only");
    return *t_worker;
}

template <class Work> auto onLibraryThread(Work work) -> QFuture<decltype(work())>
{
    return AppServices::instance().library().impl().run(std::move(work));
}

void consoleLine(const QString &line)
{
    worker().consoleLine(line);
}

QSet<QString> &keptAsTheyAre()
{
    return worker().keptAsTheyAre;
}

QSet<QString> &writeFailures()
{
    return worker().writeFailures;
}

QHash<QString, FileState> &fileStates()
{
    return worker().fileStates;
}

QString stamp(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> parseStamp(const Json &j)
{
    if (!j.is_string())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(toQString(j.get<std::string>()), Qt::ISODateWithMs);
    return at.isValid() ? std::optional(at) : std::nullopt;
}

// A count member: absent (a file of an earlier version) is 0.
std::optional<quint64> parseOrden(const Json &record)
{
    const auto it = record.find("orden");
    if (it == record.end())
        return 0;
    return it->is_number_unsigned() ? std::optional(it->get<quint64>()) : std::nullopt;
}

bool isTextMember(const Json &record, const char *key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string();
}

Json encodeLanguages(const PageLanguages &languages)
{
    Json chosen = Json::array();
    for (const QString &code : languages.chosen)
        chosen.push_back(toStd(code));
    Json out{{"elegidos", std::move(chosen)}};
    if (!languages.declined.isEmpty())
        out["rechazado"] = toStd(languages.declined);
    return out;
}

// A member that is not what this client writes reads as no choice: the menus beside it still count.
PageLanguages decodeLanguages(const Json &file)
{
    PageLanguages languages;
    const auto it = file.find("idiomas");
    if (it == file.end() || !it->is_object())
        return languages;
    if (const auto chosen = it->find("elegidos"); chosen != it->end() && chosen->is_array())
        for (const Json &code : *chosen)
            if (code.is_string())
                languages.chosen << toQString(code.get<std::string>());
    languages.declined = textMember(*it, "rechazado");
    return languages;
}

Json encode(const MenuShelf &shelf)
{
    Json out = Json::object();
    if (shelf.draft)
        out["borrador"] = Json{{"guardado", toStd(stamp(shelf.draftSavedAt))},
                               {"orden", shelf.draftOrden},
                               {"menu", model::toRecord(*shelf.draft)}};
    Json sent = Json::array();
    for (const SentMenu &m : shelf.sent)
        sent.push_back(Json{{"enviado", toStd(stamp(m.sentAt))},
                            {"orden", m.orden},
                            {"fecha", toStd(m.fecha)},
                            {"menu", model::toRecord(m.menu)}});
    out["enviados"] = std::move(sent);
    if (shelf.languages != PageLanguages())
        out["idiomas"] = encodeLanguages(shelf.languages);
    if (!shelf.menuAddress.isEmpty())
        out["direccionCarta"] = toStd(shelf.menuAddress);
    out["orden"] = shelf.orden;
    return out;
}

std::optional<MenuShelf> decode(Json &&file)
{
    if (!file.is_object())
        return std::nullopt;
    MenuShelf shelf;
    const std::optional<quint64> orden = parseOrden(file);
    if (!orden)
        return std::nullopt;
    shelf.orden = *orden;
    if (const auto it = file.find("borrador"); it != file.end() && !it->is_null()) {
        if (!it->is_object())
            return std::nullopt;
        const std::optional<QDateTime> at = parseStamp(it->value("guardado", Json()));
        const std::optional<quint64> draftOrden = parseOrden(*it);
        const auto menu = it->find("menu");
        std::optional<model::Menu> draft = menu == it->end() ? std::nullopt : model::fromRecord(*menu);
        if (!at || !draftOrden || !draft)
            return std::nullopt;
        shelf.draft = std::move(draft);
        shelf.draftSavedAt = *at;
        shelf.draftOrden = *draftOrden;
    }
    if (const auto it = file.find("enviados"); it != file.end()) {
        if (!it->is_array())
            return std::nullopt;
        for (Json &entry : *it) {
            if (!entry.is_object() || !isTextMember(entry, "fecha"))
                return std::nullopt;
            const std::optional<QDateTime> at = parseStamp(entry.value("enviado", Json()));
            const std::optional<quint64> sentOrden = parseOrden(entry);
            const auto menu = entry.find("menu");
            std::optional<model::Menu> sent = menu == entry.end() ? std::nullopt : model::fromRecord(*menu);
            if (!at || !sentOrden || !sent)
                return std::nullopt;
            if (shelf.sent.size() < MenuLibrary::kMaxSent)
                shelf.sent.push_back({std::move(*sent), *at, textMember(entry, "fecha"), *sentOrden});
        }
    }
    shelf.languages = decodeLanguages(file);
    shelf.menuAddress = textMember(file, "direccionCarta");
    return shelf;
}

void setAside(const QString &path, const QString &why)
{
    QString target = path + QStringLiteral(".bad");
    for (int n = 1; QFileInfo::exists(target) && n < 1000; ++n)
        target = path + QStringLiteral(".%1.bad").arg(n);
    if (QFile::rename(path, target)) {
        consoleLine(QStringLiteral("menu library: %1 %2; set aside as %3").arg(path, why, target));
    } else {
        keptAsTheyAre().insert(path);
        consoleLine(
            QStringLiteral("menu library: %1 %2 and could not be set aside; left as it is").arg(path, why));
    }
}

// What a file gave: its shelf, or why it could not be read (it then stays where it is).
struct ShelfRead
{
    MenuShelf shelf;
    QString unreadable;
};

// The shelf in the file; a missing file is an empty shelf. Only a file read whole that is not a
// library (or a folder in its place) is set aside: a failure to open or read says nothing of the
// file, which may hold menus that a later try reads.
ShelfRead readShelf(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.exists() || keptAsTheyAre().contains(path))
        return {};
    QString why;
    if (QFileInfo(path).isDir()) {
        why = QStringLiteral("is not JSON");
    } else if (!file.open(QIODevice::ReadOnly)) {
        return {{}, QStringLiteral("cannot be opened (%1)").arg(file.errorString())};
    } else if (file.size() > kMaxFileBytes) {
        why = QStringLiteral("is too large");
    } else {
        const qint64 size = file.size();
        const QByteArray bytes = file.read(kMaxFileBytes + 1);
        if (file.error() != QFileDevice::NoError || bytes.size() != size)
            return {{}, QStringLiteral("cannot be read (%1)").arg(file.errorString())};
        file.close();
        Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (parsed.is_discarded())
            why = QStringLiteral("is not JSON");
        else if (std::optional<MenuShelf> shelf = decode(std::move(parsed)))
            return {std::move(*shelf), {}};
        else
            why = QStringLiteral("is not a menu library");
    }
    file.close();
    setAside(path, why);
    return {};
}

// The error, empty when the file now holds `shelf`.
QString writeShelf(const QString &path, const MenuShelf &shelf)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // set on the new file before it takes the old one's place
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const std::string bytes = encode(shelf).dump();
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit())
        return file.errorString();
    return {};
}

// Another running client may change the same file: each read, and each read-modify-write as a whole,
// holds a lock file beside it. The folder is made first, the owner's only.
bool lockBeside(const QString &path, QLockFile &lock, QString *why)
{
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *why = QStringLiteral("has no folder");
        return false;
    }
    if (lock.tryLock(kLockWaitMs))
        return true;
    *why = lock.error() == QLockFile::LockFailedError ? QStringLiteral("is held by another client")
                                                      : QStringLiteral("cannot be locked");
    return false;
}

// The file's count read without its lock, for a change that could not take it: a file is replaced
// whole, so it is never seen half written. None when it cannot be read.
std::optional<quint64> peekOrden(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return 0;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return parsed.is_object() ? parseOrden(parsed) : std::nullopt;
}

// A change that could not be written is tried again a few times, further apart each time.
void retryLater(ShelfChange change, int attempt, const QString &why)
{
    const QString &path = change.path;
    const bool firstOfItsKind = !writeFailures().contains(path);
    writeFailures().insert(path);
    if (attempt >= kRetries) {
        consoleLine(QStringLiteral("menu library: %1 of bar %2 could not be kept (%3 %4)")
                        .arg(change.what, change.bar, path, why));
        return;
    }
    if (firstOfItsKind)
        consoleLine(QStringLiteral("menu library: %1 %2; left as it is, the change is written again later")
                        .arg(path, why));
    worker().scheduleRetry(std::move(change), attempt + 1, kFirstRetryMs << attempt);
}

// Reads the file under its lock, applies the change and writes the result before letting go.
void changeShelf(ShelfChange change, int attempt)
{
    const QString path = change.path;
    if (path.isEmpty() || keptAsTheyAre().contains(path))
        return;
    QLockFile lock(path + QStringLiteral(".lock"));
    QString why;
    if (lockBeside(path, lock, &why)) {
        ShelfRead current = readShelf(path);
        if (!current.unreadable.isEmpty()) {
            why = current.unreadable;
        } else if (keptAsTheyAre().contains(path)) {
            return;
        } else {
            MenuShelf &shelf = current.shelf;
            fileStates()[path].seen = shelf.orden;
            if (!change.ticket)
                change.ticket = shelf.orden;
            ++shelf.orden;
            if (!change.apply(shelf, *change.ticket)) {
                writeFailures().remove(path);
                return;
            }
            if (const QString error = writeShelf(path, shelf); !error.isEmpty()) {
                why = QStringLiteral("could not be written (%1)").arg(error);
            } else {
                fileStates()[path].seen = shelf.orden;
                if (change.written)
                    change.written(shelf.orden);
            }
        }
    }
    if (why.isEmpty()) {
        writeFailures().remove(path);
        return;
    }
    if (!change.ticket)
        change.ticket = peekOrden(path).value_or(fileStates().value(path).seen);
    retryLater(std::move(change), attempt, why);
}

// One entry is later than another by the file's count; entries of an earlier version's file have none
// and go by their times.
bool laterThan(quint64 orden, const QDateTime &at, quint64 otherOrden, const QDateTime &otherAt)
{
    return orden != otherOrden ? orden > otherOrden : at > otherAt;
}

} // namespace

bool MenuShelf::offersDraft() const
{
    if (!draft || !draft->hasContent())
        return false;
    return sent.empty() || (laterThan(draftOrden, draftSavedAt, sent.front().orden, sent.front().sentAt) &&
                            !draft->sameContent(sent.front().menu));
}

MenuLibrary::MenuLibrary(const Json &idBar)
{
    const QString dir = folder();
    if (!dir.isEmpty())
        m_path = dir + QLatin1Char('/') + fileName(idBar);
    m_bar = idBar.is_string() ? toQString(idBar.get<std::string>()) : toQString(idBar.dump());
}

QString MenuLibrary::folder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // no data folder at all: nothing is kept, rather than a path from the file system's root
    return data.isEmpty() ? QString() : data + QStringLiteral("/menus");
}

QString MenuLibrary::fileName(const Json &idBar)
{
    if (idBar.is_null())
        return QStringLiteral("sin-bar.json");
    const QByteArray id = idBar.is_string() ? QByteArray::fromStdString(idBar.get<std::string>())
                                            : QByteArray::fromStdString(idBar.dump());
    // '.' and '~' are escaped too: only letters, digits, '-', '_' and '%' remain
    const QByteArray escaped = id.toPercentEncoding({}, ".~");
    if (escaped.size() > kMaxEscapedId)
        return QStringLiteral("barh-") +
               QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex()) +
               QStringLiteral(".json");
    return QStringLiteral("bar-") + QString::fromLatin1(escaped) + QStringLiteral(".json");
}

QFuture<MenuShelf> MenuLibrary::read() const
{
    return onLibraryThread([path = m_path] {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return MenuShelf();
        QLockFile lock(path + QStringLiteral(".lock"));
        QString why;
        ShelfRead current;
        if (lockBeside(path, lock, &why)) {
            current = readShelf(path);
            if (current.unreadable.isEmpty())
                fileStates()[path].seen = current.shelf.orden;
        } else
            current.unreadable = why;
        if (!current.unreadable.isEmpty())
            consoleLine(QStringLiteral("menu library: %1 %2; left as it is").arg(path, current.unreadable));
        return std::move(current.shelf);
    });
}

void MenuLibrary::saveDraft(model::Menu menu, QDateTime savedAt) const
{
    // the order of this process's saves, which its own retries keep
    static std::atomic<quint64> lastAsk{0};
    const quint64 ask = ++lastAsk;
    ShelfChange change{
        m_path, QStringLiteral("the draft"), m_bar,
        [path = m_path, bar = m_bar, menu = std::move(menu), savedAt, ask](MenuShelf &shelf, quint64 ticket) {
            if (shelf.draft) {
                const FileState state = fileStates().value(path);
                const bool ours = state.ownDraft != 0 && state.ownDraft == shelf.draftOrden;
                if (ours ? state.ownDraftAsk > ask : shelf.draftOrden > ticket) {
                    if (!ours)
                        consoleLine(QStringLiteral("menu library: the draft of bar %1 is not "
                                                   "kept: another client saved a later one")
                                        .arg(bar));
                    return false;
                }
            }
            shelf.draft = menu;
            shelf.draftSavedAt = savedAt;
            shelf.draftOrden = shelf.orden;
            return true;
        },
        [path = m_path, ask](quint64 orden) {
            FileState &state = fileStates()[path];
            state.ownDraft = orden;
            state.ownDraftAsk = ask;
        }};
    onLibraryThread([change = std::move(change)] { changeShelf(change, 0); });
}

void MenuLibrary::addSent(model::Menu menu, QDateTime sentAt) const
{
    ShelfChange change{m_path, QStringLiteral("a sent menu"), m_bar,
                       [menu = std::move(menu), sentAt](MenuShelf &shelf, quint64) {
                           addSentMenu(shelf, {menu, sentAt, menu.fecha().value_or(QString()), shelf.orden});
                           return true;
                       }};
    onLibraryThread([change = std::move(change)] { changeShelf(change, 0); });
}

QFuture<Json> MenuLibrary::keepWhenAnswered(QFuture<Json> pending, model::Menu menu) const
{
    return pending.then(live::anchor(), [library = *this, menu = std::move(menu)](const Json &result) {
        // a menu with nothing in it is nothing to use again
        if (menu.hasContent())
            library.addSent(menu, QDateTime::currentDateTimeUtc());
        return result;
    });
}

void MenuLibrary::setLanguages(PageLanguages languages) const
{
    ShelfChange change{m_path, QStringLiteral("the page languages"), m_bar,
                       [languages = std::move(languages)](MenuShelf &shelf, quint64) {
                           shelf.languages = languages;
                           return true;
                       }};
    onLibraryThread([change = std::move(change)] { changeShelf(change, 0); });
}

void MenuLibrary::setMenuAddress(QString address) const
{
    ShelfChange change{m_path, QStringLiteral("the menu address"), m_bar,
                       [address = std::move(address)](MenuShelf &shelf, quint64) {
                           shelf.menuAddress = address;
                           return true;
                       }};
    onLibraryThread([change = std::move(change)] { changeShelf(change, 0); });
}

void LibraryWorker::Impl::finish()
{
    m_pool.waitForDone();
    // the event loop that would start the retries may be over: each is tried now, for the last time
    std::vector<Scheduled> waiting;
    {
        const std::lock_guard hold(m_scheduledMutex);
        waiting.swap(m_scheduled);
    }
    for (Scheduled &s : waiting)
        run([change = std::move(s.change)] { changeShelf(change, kRetries); });
    m_pool.waitForDone();
    writeWaitingLines();
}

void LibraryWorker::Impl::consoleLine(const QString &line)
{
    {
        const std::lock_guard hold(m_linesMutex);
        m_waitingLines << line;
    }
    QMetaObject::invokeMethod(
        &m_events, [this] { writeWaitingLines(); }, Qt::QueuedConnection);
}

void LibraryWorker::Impl::writeWaitingLines()
{
    QStringList lines;
    {
        const std::lock_guard hold(m_linesMutex);
        lines.swap(m_waitingLines);
    }
    for (const QString &line : lines)
        applog::console(line);
}

void LibraryWorker::Impl::scheduleRetry(ShelfChange change, int attempt, int delayMs)
{
    quint64 id;
    {
        const std::lock_guard hold(m_scheduledMutex);
        id = ++m_lastScheduled;
        m_scheduled.push_back({id, std::move(change), attempt});
    }
    QMetaObject::invokeMethod(
        &m_events,
        [this, id, delayMs] {
            QTimer::singleShot(delayMs, &m_events, [this, id] {
                // gone when finish() has tried it already
                if (std::optional<Scheduled> due = takeScheduled(id))
                    run([due = std::move(*due)] { changeShelf(due.change, due.attempt); });
            });
        },
        Qt::QueuedConnection);
}

std::optional<Scheduled> LibraryWorker::Impl::takeScheduled(quint64 id)
{
    const std::lock_guard hold(m_scheduledMutex);
    const auto it =
        std::find_if(m_scheduled.begin(), m_scheduled.end(), [id](const Scheduled &s) { return s.id == id; });
    if (it == m_scheduled.end())
        return std::nullopt;
    Scheduled found = std::move(*it);
    m_scheduled.erase(it);
    return found;
}

LibraryWorker::LibraryWorker() : d(std::make_unique<Impl>()) {}

LibraryWorker::~LibraryWorker()
{
    d->finish();
}

void LibraryWorker::finish()
{
    d->finish();
}

void addSentMenu(MenuShelf &shelf, SentMenu sent)
{
    std::erase_if(shelf.sent, [&](const SentMenu &m) { return m.menu.sameContent(sent.menu); });
    shelf.sent.insert(shelf.sent.begin(), std::move(sent));
    if (shelf.sent.size() > MenuLibrary::kMaxSent)
        shelf.sent.resize(MenuLibrary::kMaxSent);
}
