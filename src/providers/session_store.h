#pragma once

#include "utils/json.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// What a protected store reports for one read or write. `available` false means the platform store
// cannot be used at all (no backend, refused); the session then lives in memory for the run.
struct StoreOutcome
{
    bool available = true;
    QString value; // read: the stored text, "" when there is no entry
    QString problem;
};
using StoreDone = std::function<void(const StoreOutcome &)>;

// Values encrypted at rest for the current user (the platform keychain in the product).
class ProtectedStore
{
public:
    virtual ~ProtectedStore() = default;
    // `done` runs once, on the UI thread, possibly before the call returns.
    virtual void read(const QString &key, StoreDone done) = 0;
    virtual void write(const QString &key, const QString &value, StoreDone done) = 0;
};

// The plain per-user preferences store where an earlier version kept the session.
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;
    virtual std::optional<QString> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};

// The session token and the signed-in user's record. Before its first operation in a run it clears
// a session whose sign-out did not reach the protected store in an earlier run, then moves the entries
// an earlier version left in the preferences store; every operation waits for that, and operations
// run one after the other in the order they were asked for.
// When the protected store refuses or does not answer, the session lives in memory for the rest of
// the run, starting from what the run already read or wrote. It never reaches the preferences store
// or any other clear-text place: a sign-out leaves there only a mark that one is owed, from before
// its first write until both writes have succeeded.
//
// Each change of who is signed in (the move, a sign-in asked for, a stored sign-in, a sign-out) starts
// a new generation. A write that a reply causes names the generation at which its call started; once a
// newer one has begun the write is dropped, so a late reply never brings back a signed-out or another
// person's data, and of two sign-ins the newest asked for is the one kept.
class SessionStore : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kTokenKey = "objTokenRoleId";
    static constexpr const char *kUserKey = "usuario";
    // In the preferences store, "true" while the protected store may still hold a signed-out session.
    static constexpr const char *kSignOutMark = "signOutPending";

    SessionStore(std::unique_ptr<ProtectedStore> protectedStore,
                 std::unique_ptr<PreferencesStore> preferences, QObject *parent = nullptr);
    ~SessionStore() override;

    // The one store of the client, AppServices': the platform keychain and the application's settings.
    static SessionStore &instance();

    using Generation = quint64;
    // The generation a call starting now belongs to.
    Generation generation();
    // The generation of a sign-in asked for now: a new one, so that the reply of any call started
    // before it, an earlier sign-in's included, is not stored, whichever arrives first.
    Generation beginSignIn();

    QFuture<QString> readToken();
    // None when nothing is stored, the text is empty, or it is not a JSON object.
    QFuture<std::optional<Json>> readUser();
    // Token first, then the record; completes when both are written, or at once when dropped.
    QFuture<void> saveLogin(const QString &token, const Json &user, Generation since);
    // The place of a change of the user's record asked for now: of two, the record of the one asked
    // for later is kept, whichever reply comes first.
    quint64 beginUserUpdate() { return ++m_userUpdatesAsked; }
    // `update`, from beginUserUpdate, drops the record once a later update's has been stored; 0 for a
    // write outside that order.
    QFuture<void> saveUser(const Json &user, Generation since, quint64 update = 0);
    // The empty text under the token, then under the record.
    QFuture<void> clear();

    bool isMemoryOnly() const { return m_memoryOnly; }

private:
    using Step = std::function<void()>;
    // Runs `op` once the move and every operation asked before it are done; `op` calls its step when
    // it is done itself.
    void enqueue(std::function<void(Step done)> op);
    void runNext();
    void startMove();
    bool isCurrent(Generation since, const char *what) const;
    void clearMarkedSession(Step then);
    void moveKey(int index);
    void read(const QString &key, std::function<void(const QString &)> done);
    void write(const QString &key, const QString &value, std::function<void()> done);
    void useMemoryOnly(const QString &problem);

    std::unique_ptr<ProtectedStore> m_protected;
    std::unique_ptr<PreferencesStore> m_preferences;
    enum class Move { NotStarted, Running, Done } m_move = Move::NotStarted;
    std::deque<std::function<void(Step)>> m_waiting;
    bool m_busy = false;
    Generation m_generation = 0;
    int m_signOutsOwed = 0; // asked and not yet through both writes
    quint64 m_userUpdatesAsked = 0;
    quint64 m_userUpdateStored = 0; // the latest update whose record was stored
    bool m_memoryOnly = false;
    // What this run read or wrote; the whole session once the run is memory-only.
    QHash<QString, QString> m_memory;
};
