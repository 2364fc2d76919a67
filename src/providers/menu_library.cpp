#include "providers/menu_library.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Ten menus of a few hundred dishes take well under a megabyte; anything far past that is not ours.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// Longer escaped ids are named by their hash, so no name comes near the file system's limit.
constexpr qsizetype kMaxEscapedId = 120;

// One thread, so operations on a file run one after the other, in the order they were asked for.
QThreadPool &libraryThread()
{
    static QThreadPool pool;
    static const bool serial = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(serial);
    return pool;
}

template <class Work> auto onLibraryThread(Work work) -> QFuture<decltype(work())>
{
    using Result = decltype(work());
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    libraryThread().start([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<Result>) {
            work();
        } else {
            promise->addResult(work());
        }
        promise->finish();
    });
    return future;
}

// Console lines are written on the UI thread, like every other line.
void consoleLine(const QString &line)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [line] { applog::console(line); }, Qt::QueuedConnection);
}

// Files of this run that could not be set aside: never written over. Library thread only.
QSet<QString> &keptAsTheyAre()
{
    static QSet<QString> paths;
    return paths;
}

// Files whose write failed once this run: said once, not at every draft. Library thread only.
QSet<QString> &writeFailures()
{
    static QSet<QString> paths;
    return paths;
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

bool isTextMember(const Json &record, const char *key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string();
}

Json encode(const MenuShelf &shelf)
{
    Json out = Json::object();
    if (!shelf.draft.is_null())
        out["borrador"] = Json{{"guardado", toStd(stamp(shelf.draftSavedAt))}, {"menu", shelf.draft}};
    Json sent = Json::array();
    for (const SentMenu &m : shelf.sent)
        sent.push_back(
            Json{{"enviado", toStd(stamp(m.sentAt))}, {"fecha", toStd(m.fecha)}, {"menu", m.menu}});
    out["enviados"] = std::move(sent);
    return out;
}

std::optional<MenuShelf> decode(Json &&file)
{
    if (!file.is_object())
        return std::nullopt;
    MenuShelf shelf;
    if (const auto it = file.find("borrador"); it != file.end() && !it->is_null()) {
        if (!it->is_object())
            return std::nullopt;
        const std::optional<QDateTime> at = parseStamp(it->value("guardado", Json()));
        const auto menu = it->find("menu");
        if (!at || menu == it->end() || !isMenuRecord(*menu))
            return std::nullopt;
        shelf.draft = std::move(*menu);
        shelf.draftSavedAt = *at;
    }
    if (const auto it = file.find("enviados"); it != file.end()) {
        if (!it->is_array())
            return std::nullopt;
        for (Json &entry : *it) {
            if (!entry.is_object() || !isTextMember(entry, "fecha"))
                return std::nullopt;
            const std::optional<QDateTime> at = parseStamp(entry.value("enviado", Json()));
            const auto menu = entry.find("menu");
            if (!at || menu == entry.end() || !isMenuRecord(*menu))
                return std::nullopt;
            if (shelf.sent.size() < MenuLibrary::kMaxSent)
                shelf.sent.push_back({std::move(*menu), *at, textMember(entry, "fecha")});
        }
    }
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

// The shelf in the file; a missing file is an empty shelf, a bad one is set aside.
MenuShelf readShelf(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.exists() || keptAsTheyAre().contains(path))
        return {};
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("cannot be read (%1)").arg(file.errorString());
    } else if (file.size() > kMaxFileBytes) {
        why = QStringLiteral("is too large");
    } else {
        const QByteArray bytes = file.read(kMaxFileBytes + 1);
        file.close();
        Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (parsed.is_discarded())
            why = QStringLiteral("is not JSON");
        else if (std::optional<MenuShelf> shelf = decode(std::move(parsed)))
            return std::move(*shelf);
        else
            why = QStringLiteral("is not a menu library");
    }
    file.close();
    setAside(path, why);
    return {};
}

void writeShelf(const QString &path, const MenuShelf &shelf)
{
    if (path.isEmpty() || keptAsTheyAre().contains(path))
        return;
    const QString folder = QFileInfo(path).path();
    QSaveFile file(path);
    QString error;
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        error = QStringLiteral("no folder");
    } else if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
    } else {
        // set on the new file before it takes the old one's place
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const std::string bytes = encode(shelf).dump();
        if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit())
            error = file.errorString();
    }
    if (error.isEmpty()) {
        writeFailures().remove(path);
    } else if (!writeFailures().contains(path)) {
        writeFailures().insert(path);
        consoleLine(QStringLiteral("menu library: %1 could not be written (%2)").arg(path, error));
    }
}

} // namespace

bool MenuShelf::offersDraft() const
{
    if (draft.is_null() || !hasContent(draft))
        return false;
    return sent.empty() ||
           (draftSavedAt > sent.front().sentAt && menuContent(draft) != menuContent(sent.front().menu));
}

MenuLibrary::MenuLibrary(const Json &idBar)
{
    const QString dir = folder();
    if (!dir.isEmpty())
        m_path = dir + QLatin1Char('/') + fileName(idBar);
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
    return onLibraryThread([path = m_path] { return readShelf(path); });
}

void MenuLibrary::saveDraft(Json menu, QDateTime savedAt) const
{
    onLibraryThread([path = m_path, menu = std::move(menu), savedAt] {
        MenuShelf shelf = readShelf(path);
        shelf.draft = menu;
        shelf.draftSavedAt = savedAt;
        writeShelf(path, shelf);
    });
}

void MenuLibrary::addSent(Json menu, QDateTime sentAt) const
{
    onLibraryThread([path = m_path, menu = std::move(menu), sentAt] {
        MenuShelf shelf = readShelf(path);
        addSentMenu(shelf, {menu, sentAt, textMember(menu, "fecha")});
        writeShelf(path, shelf);
    });
}

QFuture<Json> MenuLibrary::keepWhenAnswered(QFuture<Json> pending, Json menu) const
{
    return pending.then(QCoreApplication::instance(),
                        [library = *this, menu = std::move(menu)](const Json &result) {
                            // a menu with nothing in it is nothing to use again
                            if (hasContent(menu))
                                library.addSent(menu, QDateTime::currentDateTimeUtc());
                            return result;
                        });
}

void MenuLibrary::finishWrites()
{
    libraryThread().waitForDone();
}

Json menuContent(const Json &menu)
{
    Json content = Json::object();
    for (const char *key : {"nombre", "precio", "tiposPlato"})
        if (const auto it = menu.find(key); it != menu.end())
            content[key] = *it;
    return content;
}

bool hasContent(const Json &menu)
{
    const auto tipos = menu.find("tiposPlato");
    return !textMember(menu, "nombre").isEmpty() || !textMember(menu, "precio").isEmpty() ||
           (tipos != menu.end() && tipos->is_array() && !tipos->empty());
}

void addSentMenu(MenuShelf &shelf, SentMenu sent)
{
    const Json content = menuContent(sent.menu);
    std::erase_if(shelf.sent, [&](const SentMenu &m) { return menuContent(m.menu) == content; });
    shelf.sent.insert(shelf.sent.begin(), std::move(sent));
    if (shelf.sent.size() > MenuLibrary::kMaxSent)
        shelf.sent.resize(MenuLibrary::kMaxSent);
}

bool isMenuRecord(const Json &menu)
{
    if (!menu.is_object() || !isTextMember(menu, "nombre"))
        return false;
    if (const auto precio = menu.find("precio"); precio != menu.end() && !precio->is_string())
        return false;
    const auto tipos = menu.find("tiposPlato");
    if (tipos == menu.end() || !tipos->is_array())
        return false;
    return std::all_of(tipos->begin(), tipos->end(), [](const Json &tipo) {
        if (!tipo.is_object() || !isTextMember(tipo, "nombre"))
            return false;
        const auto platos = tipo.find("platos");
        return platos != tipo.end() && platos->is_array() &&
               std::all_of(platos->begin(), platos->end(), [](const Json &plato) {
                   return plato.is_object() && isTextMember(plato, "nombre") && isTextMember(plato, "precio");
               });
    });
}
