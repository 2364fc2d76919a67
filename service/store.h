#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace service {

using Json = nlohmann::ordered_json;

struct StoreError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct StoredUser
{
    std::string id;
    std::string email;
    Json record;
};

// The hashes a sign-in is checked against: the account's password and, after a reset, the
// mailed one, until one of the two is used.
struct Passwords
{
    std::string current;
    std::optional<std::string> reset;
};

// Accounts, session tokens, bars and published menus in one SQLite file. Records are kept as
// JSON text so their members and order survive. Every method is one transaction; ownership is
// part of each statement's WHERE clause, so a check and its change cannot drift apart.
// A session ends when it has not been used for `sessionLife`.
class Store
{
public:
    static constexpr std::chrono::seconds kSessionLife = std::chrono::days(30);

    explicit Store(const std::string &path, std::chrono::seconds sessionLife = kSessionLife);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // false when the e-mail address is taken (compared without regard to case)
    bool addUser(const StoredUser &user, const std::string &passwordHash);
    std::optional<StoredUser> userByEmail(const std::string &email, Passwords *passwords = nullptr);
    // a reset password, kept beside the current one; replaces a reset not used yet
    void setResetPassword(const std::string &userId, const std::string &passwordHash);
    void updateUserRecord(const std::string &userId, const Json &record);

    // Opens a session for a sign-in that matched `passwordHash`: the account's password, which drops
    // a pending reset, or (`withReset`) the pending reset password, which then becomes the password
    // and ends every older session. false when that hash is no longer the account's (a sign-in with
    // the other one came first).
    bool signIn(const std::string &userId, const std::string &passwordHash, bool withReset,
                const std::string &tokenHash);
    // the session's owner, when the session has not ended; renews it
    std::optional<StoredUser> userBySession(const std::string &tokenHash);

    void addBar(const std::string &barId, const std::string &userId, const Json &record);
    std::vector<Json> barsOf(const std::string &userId);
    std::optional<Json> barOf(const std::string &barId, const std::string &userId);
    // false when the bar does not exist or belongs to someone else
    bool updateBar(const std::string &barId, const std::string &userId, const Json &record);
    // also drops the bar's published menus
    bool deleteBar(const std::string &barId, const std::string &userId);

    // Publishes the menu for a date (and bar, when given); true when it replaced one published before.
    bool publishMenu(const std::string &userId, const std::optional<std::string> &barId,
                     const std::string &fecha, const Json &record);

private:
    class Statement;
    void exec(const char *sql);
    void migrate();
    template <typename F> auto transaction(F &&body);
    std::optional<StoredUser> oneUser(Statement &st, Passwords *passwords);
    long long expiredBefore() const;

    sqlite3 *m_db = nullptr;
    std::chrono::milliseconds m_sessionLife;
    std::mutex m_mutex;
};

} // namespace service
