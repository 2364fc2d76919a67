/*
 * Keeps the session as two texts, the token and the user's record, behind a queue that lets one
 * operation at a time reach the stores. The first operation or generation asked for starts the
 * move, and operations asked meanwhile wait in m_waiting. Their steps go through read and write,
 * which turn to m_memory once the protected store is unavailable. Saves are checked against
 * m_generation when they are asked for, not when their turn comes, so a caller takes its
 * generation before its call starts.
 */
#include "providers/session_store.h"

#include "providers/app_services.h"
#include "utils/log.h"

#include <QPointer>
#include <QPromise>

namespace {
// Shared because std::function needs copyable callables, while a QPromise can only be moved.
template <class T> std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

const QString &keyAt(int index)
{
    static const QString keys[] = {QString::fromLatin1(SessionStore::kTokenKey),
                                   QString::fromLatin1(SessionStore::kUserKey)};
    return keys[index];
}

// Invalid UTF-8 in the record is replaced; dump would throw on it by default.
QString jsonText(const Json &record)
{
    return toQString(record.dump(-1, ' ', false, Json::error_handler_t::replace));
}
} // namespace

SessionStore::SessionStore(std::unique_ptr<ProtectedStore> protectedStore,
                           std::unique_ptr<PreferencesStore> preferences, QObject *parent)
    : QObject(parent), m_protected(std::move(protectedStore)), m_preferences(std::move(preferences))
{}

SessionStore::~SessionStore() = default;

SessionStore &SessionStore::instance()
{
    return AppServices::instance().session();
}

// The move starts first because it raises m_generation itself: a new store gives 1 here, while a 0
// taken before the move would get the call's own save dropped.
SessionStore::Generation SessionStore::generation()
{
    startMove();
    return m_generation;
}

SessionStore::Generation SessionStore::beginSignIn()
{
    startMove();
    return ++m_generation;
}

void SessionStore::startMove()
{
    if (m_move != Move::NotStarted)
        return;
    // Set before any store is asked, since a callback may run at once and ask for another
    // operation, which must find the move running and wait behind it.
    m_move = Move::Running;
    m_busy = true;
    ++m_generation;
    clearMarkedSession([this] { moveKey(0); });
}

void SessionStore::enqueue(std::function<void(Step)> op)
{
    // Queued before the move starts: a move that completes at once ends in runNext, which then
    // finds this operation.
    m_waiting.push_back(std::move(op));
    startMove();
    if (!m_busy)
        runNext();
}

void SessionStore::runNext()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    m_busy = true;
    // Taken off the queue before it runs, as an operation that completes at once re-enters runNext
    // through its step.
    auto op = std::move(m_waiting.front());
    m_waiting.pop_front();
    op([self = QPointer(this)] {
        if (self)
            self->runNext();
    });
}

bool SessionStore::isCurrent(Generation since, const char *what) const
{
    if (since == m_generation)
        return true;
    applog::console(
        QStringLiteral("The session changed while a call was pending: its reply is not stored (%1).")
            .arg(QLatin1String(what)));
    return false;
}

void SessionStore::clearMarkedSession(Step then)
{
    const QString mark = QString::fromLatin1(kSignOutMark);
    if (!m_preferences->value(mark)) {
        then();
        return;
    }
    write(keyAt(0), QString(), [this, mark, then] {
        write(keyAt(1), QString(), [this, mark, then] {
            // still owed when the store refused again: this run is signed out in memory meanwhile
            if (!m_memoryOnly)
                m_preferences->remove(mark);
            then();
        });
    });
}

// Goes through key 0, then key 1, and at 2 lets the queue run. A text already in the protected
// store wins over the old entry, which is removed either way; an empty old entry is removed
// without asking the protected store.
void SessionStore::moveKey(int index)
{
    if (index == 2) {
        m_move = Move::Done;
        runNext();
        return;
    }
    const QString &key = keyAt(index);
    const std::optional<QString> old = m_preferences->value(key);
    if (!old) {
        moveKey(index + 1);
        return;
    }
    auto removeAndGoOn = [this, key, index] {
        m_preferences->remove(key);
        moveKey(index + 1);
    };
    if (old->isEmpty()) {
        removeAndGoOn();
        return;
    }
    read(key, [this, key, text = *old, removeAndGoOn](const QString &current) {
        if (current.isEmpty())
            write(key, text, removeAndGoOn);
        else
            removeAndGoOn();
    });
}

void SessionStore::useMemoryOnly(const QString &problem)
{
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    applog::console(
        QStringLiteral("Secure storage is not available (%1): sign-in will not be remembered in this run.")
            .arg(problem));
}

void SessionStore::read(const QString &key, std::function<void(const QString &)> done)
{
    if (m_memoryOnly) {
        done(m_memory.value(key));
        return;
    }
    m_protected->read(key, [self = QPointer(this), key, done = std::move(done)](const StoreOutcome &outcome) {
        if (!self)
            return;
        if (outcome.available) {
            self->m_memory.insert(key, outcome.value);
            done(outcome.value);
            return;
        }
        // Switched before answering, so that whatever `done` starts uses memory too. The answer is
        // what this run last read or wrote under the key, or empty if nothing.
        self->useMemoryOnly(outcome.problem);
        done(self->m_memory.value(key));
    });
}

void SessionStore::write(const QString &key, const QString &value, std::function<void()> done)
{
    if (m_memoryOnly) {
        m_memory.insert(key, value);
        done();
        return;
    }
    m_protected->write(
        key, value, [self = QPointer(this), key, value, done = std::move(done)](const StoreOutcome &outcome) {
            if (!self)
                return;
            if (!outcome.available)
                self->useMemoryOnly(outcome.problem);
            // Kept on success as well, so that a later refusal by the store still finds the
            // current session here.
            self->m_memory.insert(key, value);
            done();
        });
}

QFuture<QString> SessionStore::readToken()
{
    auto promise = startedPromise<QString>();
    enqueue([this, promise](Step done) {
        read(QString::fromLatin1(kTokenKey), [promise, done](const QString &token) {
            promise->addResult(token);
            promise->finish();
            done();
        });
    });
    return promise->future();
}

QFuture<std::optional<Json>> SessionStore::readUser()
{
    auto promise = startedPromise<std::optional<Json>>();
    enqueue([this, promise](Step done) {
        read(QString::fromLatin1(kUserKey), [promise, done](const QString &text) {
            std::optional<Json> user;
            if (!text.isEmpty()) {
                // With exceptions turned off, bad JSON gives a discarded value, which is not an
                // object, so `user` stays empty.
                Json parsed = Json::parse(toStd(text), nullptr, false);
                if (parsed.is_object())
                    user = std::move(parsed);
            }
            promise->addResult(std::move(user));
            promise->finish();
            done();
        });
    });
    return promise->future();
}

QFuture<void> SessionStore::saveLogin(const QString &token, const Json &user, Generation since)
{
    auto promise = startedPromise<void>();
    startMove();
    if (!isCurrent(since, kTokenKey)) {
        promise->finish();
        return promise->future();
    }
    // Raised as the sign-in is accepted, before its writes: with `since` 2 it becomes 3, and
    // another reply from generation 2 is then dropped.
    ++m_generation;
    enqueue([this, promise, token, text = jsonText(user)](Step done) {
        write(QString::fromLatin1(kTokenKey), token, [this, promise, text, done] {
            write(QString::fromLatin1(kUserKey), text, [promise, done] {
                promise->finish();
                done();
            });
        });
    });
    return promise->future();
}

QFuture<void> SessionStore::saveUser(const Json &user, Generation since, quint64 update)
{
    auto promise = startedPromise<void>();
    startMove();
    bool keep = isCurrent(since, kUserKey);
    // With updates 1 and 2 pending and the reply to 2 accepted first, m_userUpdateStored is 2, and
    // 1 < 2 drops the other. An update of 0 skips this test.
    if (keep && update != 0 && update < m_userUpdateStored) {
        applog::console(QStringLiteral(
            "A later update of the user's record was stored first: this reply is not stored."));
        keep = false;
    }
    if (!keep) {
        promise->finish();
        return promise->future();
    }
    // Recorded when the write is queued, so an older reply arriving before the write ends is
    // already dropped.
    if (update != 0)
        m_userUpdateStored = update;
    enqueue([this, promise, text = jsonText(user)](Step done) {
        write(QString::fromLatin1(kUserKey), text, [promise, done] {
            promise->finish();
            done();
        });
    });
    return promise->future();
}

QFuture<void> SessionStore::clear()
{
    auto promise = startedPromise<void>();
    startMove();
    ++m_generation;
    // Owed from before the first write until both have succeeded: a run that ends on the way (the
    // window closed, a keyring that never answers) is still signed out at the next start.
    const QString mark = QString::fromLatin1(kSignOutMark);
    m_preferences->setValue(mark, QStringLiteral("true"));
    ++m_signOutsOwed;
    enqueue([this, promise, mark](Step done) {
        write(QString::fromLatin1(kTokenKey), QString(), [this, promise, mark, done] {
            write(QString::fromLatin1(kUserKey), QString(), [this, promise, mark, done] {
                // Two sign-outs asked for together count 2: the first to finish leaves 1 and the
                // mark stays, the second removes it. The mark also stays in a memory-only run, as
                // the protected store may still hold the old session.
                if (--m_signOutsOwed == 0 && !m_memoryOnly)
                    m_preferences->remove(mark);
                promise->finish();
                done();
            });
        });
    });
    return promise->future();
}
