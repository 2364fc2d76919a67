#include "store.h"

#include <sqlite3.h>

#include <chrono>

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

// Columns added after the first layout above; a file from an older run gains them when opened.
struct AddedColumn
{
    const char *table;
    const char *column;
    const char *definition;
    const char *fill; // run once after adding, with ?1 bound to the time now in ms; may be null
};
constexpr AddedColumn kAddedColumns[] = {
    {"users", "reset_hash", "TEXT", nullptr},
    // sessions from before their use was recorded count as used at the upgrade: it signs nobody out
    {"sessions", "last_used_ms", "INTEGER NOT NULL DEFAULT 0", "UPDATE sessions SET last_used_ms = ?1"},
};

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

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
    Statement &bind(int i, long long number)
    {
        if (sqlite3_bind_int64(m_st, i, number) != SQLITE_OK)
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
    bool isNull(int col) const { return sqlite3_column_type(m_st, col) == SQLITE_NULL; }
    Json json(int col) const { return Json::parse(text(col)); }

private:
    [[noreturn]] void fail() { throw StoreError(sqlite3_errmsg(m_db)); }

    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
};

Store::Store(const std::string &path, std::chrono::seconds sessionLife) : m_sessionLife(sessionLife)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw StoreError("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(m_db, 5000);
    try {
        exec(kSchema);
        migrate();
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

Store::~Store()
{
    sqlite3_close(m_db);
}

void Store::exec(const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string why = err ? err : "unknown error";
        sqlite3_free(err);
        throw StoreError(why);
    }
}

template <typename F> auto Store::transaction(F &&body)
{
    exec("BEGIN IMMEDIATE");
    try {
        auto result = body();
        exec("COMMIT");
        return result;
    } catch (...) {
        exec("ROLLBACK");
        throw;
    }
}

void Store::migrate()
{
    transaction([this] {
        for (const AddedColumn &c : kAddedColumns) {
            Statement has(m_db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
            if (has.bind(1, std::string(c.table)).bind(2, std::string(c.column)).step())
                continue;
            exec((std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " + c.definition)
                     .c_str());
            if (c.fill)
                Statement(m_db, c.fill).bind(1, nowMs()).run();
        }
        return true;
    });
}

long long Store::expiredBefore() const
{
    return nowMs() - m_sessionLife.count();
}

bool Store::addUser(const StoredUser &user, const std::string &passwordHash)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "INSERT INTO users(id, email, password_hash, record) VALUES(?1, ?2, ?3, ?4) "
                       "ON CONFLICT(email) DO NOTHING");
    return st.bind(1, user.id).bind(2, user.email).bind(3, passwordHash).bind(4, user.record.dump()).run() ==
           1;
}

std::optional<StoredUser> Store::oneUser(Statement &st, Passwords *passwords)
{
    if (!st.step())
        return std::nullopt;
    if (passwords) {
        passwords->current = st.text(3);
        passwords->reset = st.isNull(4) ? std::nullopt : std::optional(st.text(4));
    }
    return StoredUser{st.text(0), st.text(1), st.json(2)};
}

std::optional<StoredUser> Store::userByEmail(const std::string &email, Passwords *passwords)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "SELECT id, email, record, password_hash, reset_hash FROM users WHERE email = ?1");
    st.bind(1, email);
    return oneUser(st, passwords);
}

void Store::setResetPassword(const std::string &userId, const std::string &passwordHash)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "UPDATE users SET reset_hash = ?2 WHERE id = ?1");
    st.bind(1, userId).bind(2, passwordHash).run();
}

void Store::updateUserRecord(const std::string &userId, const Json &record)
{
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "UPDATE users SET record = ?2 WHERE id = ?1");
    st.bind(1, userId).bind(2, record.dump()).run();
}

bool Store::signIn(const std::string &userId, const std::string &passwordHash, bool withReset,
                   const std::string &tokenHash)
{
    std::lock_guard lock(m_mutex);
    return transaction([&] {
        Statement use(m_db, withReset
                                ? "UPDATE users SET password_hash = reset_hash, reset_hash = NULL "
                                  "WHERE id = ?1 AND reset_hash = ?2"
                                : "UPDATE users SET reset_hash = NULL WHERE id = ?1 AND password_hash = ?2");
        if (use.bind(1, userId).bind(2, passwordHash).run() == 0)
            return false;
        if (withReset)
            Statement(m_db, "DELETE FROM sessions WHERE user_id = ?1").bind(1, userId).run();
        Statement(m_db, "DELETE FROM sessions WHERE last_used_ms <= ?1").bind(1, expiredBefore()).run();
        Statement add(m_db, "INSERT INTO sessions(token_hash, user_id, last_used_ms) VALUES(?1, ?2, ?3)");
        add.bind(1, tokenHash).bind(2, userId).bind(3, nowMs()).run();
        return true;
    });
}

std::optional<StoredUser> Store::userBySession(const std::string &tokenHash)
{
    std::lock_guard lock(m_mutex);
    return transaction([&]() -> std::optional<StoredUser> {
        // an expired session is never renewed; the next sign-in sweeps it away
        Statement renew(m_db,
                        "UPDATE sessions SET last_used_ms = ?2 WHERE token_hash = ?1 AND last_used_ms > ?3");
        if (renew.bind(1, tokenHash).bind(2, nowMs()).bind(3, expiredBefore()).run() == 0)
            return std::nullopt;
        Statement st(m_db, "SELECT u.id, u.email, u.record FROM sessions s JOIN users u ON u.id = s.user_id "
                           "WHERE s.token_hash = ?1");
        st.bind(1, tokenHash);
        return oneUser(st, nullptr);
    });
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
    return transaction([&] {
        Statement drop(m_db, "DELETE FROM menus WHERE user_id = ?1 AND bar_id IS ?2 AND fecha = ?3");
        const bool replaced = drop.bind(1, userId).bind(2, barId).bind(3, fecha).run() > 0;
        Statement add(m_db, "INSERT INTO menus(user_id, bar_id, fecha, record) VALUES(?1, ?2, ?3, ?4)");
        add.bind(1, userId).bind(2, barId).bind(3, fecha).bind(4, record.dump()).run();
        return replaced;
    });
}

} // namespace service
