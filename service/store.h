#pragma once

#include <nlohmann/json.hpp>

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

// Accounts, session tokens, bars and published menus in one SQLite file. Records are kept as
// JSON text so their members and order survive. Every method is one transaction; ownership is
// part of each statement's WHERE clause, so a check and its change cannot drift apart.
class Store
{
public:
    explicit Store(const std::string &path);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // false when the e-mail address is taken (compared without regard to case)
    bool addUser(const StoredUser &user, const std::string &passwordHash);
    std::optional<StoredUser> userByEmail(const std::string &email, std::string *passwordHash = nullptr);
    void setPassword(const std::string &userId, const std::string &passwordHash);
    void updateUserRecord(const std::string &userId, const Json &record);

    void addSession(const std::string &tokenHash, const std::string &userId);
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
    std::optional<StoredUser> oneUser(Statement &st, std::string *passwordHash);

    sqlite3 *m_db = nullptr;
    std::mutex m_mutex;
};

} // namespace service
