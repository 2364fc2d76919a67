#pragma once

#include "utils/json.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
// a session whose sign-out the protected store refused in an earlier run, then moves the entries an
// earlier version left in the preferences store; every operation waits for that.
// When the protected store refuses or does not answer, the session lives in memory for the rest of
// the run, starting from what the run already read or wrote. It never reaches the preferences store
// or any other clear-text place: a refused sign-out leaves there only a mark that one is owed.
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

    // The one store of the client: the platform keychain and the application's settings.
    static SessionStore &instance();

    QFuture<QString> readToken();
    // None when nothing is stored, the text is empty, or it is not a JSON object.
    QFuture<std::optional<Json>> readUser();
    // Token first, then the record; completes when both are written.
    QFuture<void> saveLogin(const QString &token, const Json &user);
    QFuture<void> saveUser(const Json &user);
    // The empty text under the token, then under the record.
    QFuture<void> clear();

    bool isMemoryOnly() const { return m_memoryOnly; }

private:
    void afterMove(std::function<void()> op);
    void clearMarkedSession(std::function<void()> then);
    void moveKey(int index);
    void read(const QString &key, std::function<void(const QString &)> done);
    void write(const QString &key, const QString &value, std::function<void()> done);
    void useMemoryOnly(const QString &problem);

    std::unique_ptr<ProtectedStore> m_protected;
    std::unique_ptr<PreferencesStore> m_preferences;
    enum class Move { NotStarted, Running, Done } m_move = Move::NotStarted;
    std::vector<std::function<void()>> m_waiting;
    bool m_memoryOnly = false;
    // What this run read or wrote; the whole session once the run is memory-only.
    QHash<QString, QString> m_memory;
};
