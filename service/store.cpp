#include "store.h"

#include <sqlite3.h>

namespace service {

namespace {

const char *const kSchema = R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    record TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
    token_hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE IF NOT EXISTS bars (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    record TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS bars_by_user ON bars(user_id);
CREATE TABLE IF NOT EXISTS menus (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    bar_id TEXT REFERENCES bars(id) ON DELETE CASCADE,
    fecha TEXT NOT NULL,
    record TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS menus_by_day ON menus(user_id, fecha);
)sql";

} // namespace

// A prepared statement with bound parameters; finalized when it goes out of scope.
class Store::Statement
{
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int i, const std::string &text)
    {
        if (sqlite3_bind_text(m_st, i, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            fail();
        return *this;
    }
    Statement &bind(int i, const std::optional<std::string> &text)
    {
        if (text)
            return bind(i, *text);
        if (sqlite3_bind_null(m_st, i) != SQLITE_OK)
            fail();
        return *this;
    }
    // true while a row is available
    bool step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    // runs a statement that returns no rows; gives the number of rows it changed
    int run()
    {
        step();
        return sqlite3_changes(m_db);
    }
    std::string text(int col) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_st, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(m_st, col))) : std::string();
    }
    Json json(int col) const { return Json::parse(text(col)); }

private:
    [[noreturn]] void fail() { throw StoreError(sqlite3_errmsg(m_db)); }

    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
};

Store::Store(const std::string &path)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw StoreError("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(m_db, 5000);
    try {
        exec(kSchema);
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

Store::~Store() { sqlite3_close(m_db); }

void Store::exec(const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string why = err ? err : "unknown error";
        sqlite3_free(err);
        throw StoreError(why);
    }
}

bool Store::addUser(const StoredUser &user, const std::string &passwordHash)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "INSERT INTO users(id, email, password_hash, record) VALUES(?1, ?2, ?3, ?4) "
                       "ON CONFLICT(email) DO NOTHING");
    return st.bind(1, user.id).bind(2, user.email).bind(3, passwordHash).bind(4, user.record.dump()).run() == 1;
}

std::optional<StoredUser> Store::oneUser(Statement &st, std::string *passwordHash)
{
    if (!st.step())
        return std::nullopt;
    if (passwordHash)
        *passwordHash = st.text(3);
    return StoredUser{st.text(0), st.text(1), st.json(2)};
}

std::optional<StoredUser> Store::userByEmail(const std::string &email, std::string *passwordHash)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "SELECT id, email, record, password_hash FROM users WHERE email = ?1");
    st.bind(1, email);
    return oneUser(st, passwordHash);
}

void Store::setPassword(const std::string &userId, const std::string &passwordHash)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "UPDATE users SET password_hash = ?2 WHERE id = ?1");
    st.bind(1, userId).bind(2, passwordHash).run();
}

void Store::updateUserRecord(const std::string &userId, const Json &record)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "UPDATE users SET record = ?2 WHERE id = ?1");
    st.bind(1, userId).bind(2, record.dump()).run();
}

void Store::addSession(const std::string &tokenHash, const std::string &userId)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "INSERT INTO sessions(token_hash, user_id) VALUES(?1, ?2)");
    st.bind(1, tokenHash).bind(2, userId).run();
}

std::optional<StoredUser> Store::userBySession(const std::string &tokenHash)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "SELECT u.id, u.email, u.record FROM sessions s JOIN users u ON u.id = s.user_id "
                       "WHERE s.token_hash = ?1");
    st.bind(1, tokenHash);
    return oneUser(st, nullptr);
}

void Store::addBar(const std::string &barId, const std::string &userId, const Json &record)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "INSERT INTO bars(id, user_id, record) VALUES(?1, ?2, ?3)");
    st.bind(1, barId).bind(2, userId).bind(3, record.dump()).run();
}

std::vector<Json> Store::barsOf(const std::string &userId)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "SELECT record FROM bars WHERE user_id = ?1 ORDER BY seq");
    st.bind(1, userId);
    std::vector<Json> out;
    while (st.step())
        out.push_back(st.json(0));
    return out;
}

std::optional<Json> Store::barOf(const std::string &barId, const std::string &userId)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "SELECT record FROM bars WHERE id = ?1 AND user_id = ?2");
    st.bind(1, barId).bind(2, userId);
    if (!st.step())
        return std::nullopt;
    return st.json(0);
}

bool Store::updateBar(const std::string &barId, const std::string &userId, const Json &record)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "UPDATE bars SET record = ?3 WHERE id = ?1 AND user_id = ?2");
    return st.bind(1, barId).bind(2, userId).bind(3, record.dump()).run() == 1;
}

bool Store::deleteBar(const std::string &barId, const std::string &userId)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "DELETE FROM bars WHERE id = ?1 AND user_id = ?2");
    return st.bind(1, barId).bind(2, userId).run() == 1;
}

bool Store::publishMenu(const std::string &userId, const std::optional<std::string> &barId,
                        const std::string &fecha, const Json &record)
{
    std::lock_guard lock(m_mutex);
    exec("BEGIN IMMEDIATE");
    try {
        Statement drop(m_db, "DELETE FROM menus WHERE user_id = ?1 AND bar_id IS ?2 AND fecha = ?3");
        const bool replaced = drop.bind(1, userId).bind(2, barId).bind(3, fecha).run() > 0;
        Statement add(m_db, "INSERT INTO menus(user_id, bar_id, fecha, record) VALUES(?1, ?2, ?3, ?4)");
        add.bind(1, userId).bind(2, barId).bind(3, fecha).bind(4, record.dump()).run();
        exec("COMMIT");
        return replaced;
    } catch (...) {
        exec("ROLLBACK");
        throw;
    }
}

} // namespace service
