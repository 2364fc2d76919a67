// bar-service seen from outside: a real process on a free loopback port, spoken to over HTTP.
#include "support/log_capture.h"
#include "utils/json.h"

#include <httplib.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <optional>

namespace {

const char *const kContentType = "application/json; charset=utf-8";
const QRegularExpression kHexId(QStringLiteral("^[0-9a-f]{24}$"));

struct Answer
{
    int http = 0;
    Json body;
};

struct Account
{
    std::string email;
    std::string password;
    std::string token;
    Json record; // as /login gave it, token included
    std::string id() const { return record["_id"]; }
};

std::vector<std::string> keysOf(const Json &obj)
{
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        start();
    }

    void TearDown() override
    {
        stop();
        // the service's own output must never show a password or a token
        QFile log(m_dir.filePath("service.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const std::string text = log.readAll().toStdString() + m_stdout;
        for (const std::string &secret : m_secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << "the service log shows a secret";
    }

    void start(const QStringList &options = {})
    {
        m_proc = std::make_unique<QProcess>();
        m_proc->setStandardErrorFile(m_dir.filePath("service.log"), QIODevice::Append);
        m_proc->start(QStringLiteral(BAR_SERVICE_BIN),
                      QStringList{"--port", "0", "--db", m_dir.filePath(m_dbName), "--outbox", outboxPath(),
                                  "--cheap-hashes"} +
                          options);
        ASSERT_TRUE(m_proc->waitForStarted(10000));
        while (!m_proc->canReadLine())
            ASSERT_TRUE(m_proc->waitForReadyRead(10000)) << "bar-service wrote no port line";
        const QString first = QString::fromUtf8(m_proc->readLine()).trimmed();
        m_stdout += first.toStdString();
        ASSERT_TRUE(first.startsWith("port ")) << first.toStdString();
        m_port = first.mid(5).toInt();
        ASSERT_GT(m_port, 0);
    }

    // SIGTERM; the service must end by itself with exit code 0
    void stop()
    {
        if (!m_proc || m_proc->state() == QProcess::NotRunning)
            return;
        m_proc->terminate();
        ASSERT_TRUE(m_proc->waitForFinished(15000));
        m_stdout += m_proc->readAllStandardOutput().toStdString();
        EXPECT_EQ(m_proc->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_proc->exitCode(), 0);
    }

    QString outboxPath() const { return m_dir.filePath("outbox"); }

    void secret(const std::string &s)
    {
        testsupport::registerSecret(toQString(s));
        m_secrets.push_back(s);
    }

    // One call as the client makes it: POST, JSON body, Authorization always present. Every
    // reply must be the envelope, with its content type, whatever the outcome.
    Answer post(const std::string &path, const std::string &body, const std::string &token = {},
                const std::string &action = {}, const char *method = "POST")
    {
        httplib::Headers headers{{"Authorization", token}};
        if (!action.empty())
            headers.emplace("action", action);
        return request(path, headers, body, kContentType, method);
    }

    // Any request; httplib adds Host as the client does unless `headers` name one.
    Answer request(const std::string &path, const httplib::Headers &headers, const std::string &body,
                   const char *contentType, const char *method = "POST")
    {
        httplib::Client cli("127.0.0.1", m_port);
        cli.set_read_timeout(60, 0);
        auto res = std::string(method) == "POST" ? cli.Post(path, headers, body, contentType)
                                                 : cli.Get(path, headers);
        Answer a;
        if (!res) {
            ADD_FAILURE() << path << ": no reply";
            return a;
        }
        a.http = res->status;
        EXPECT_EQ(res->get_header_value("Content-Type"), kContentType) << path;
        a.body = Json::parse(res->body, nullptr, false);
        EXPECT_TRUE(a.body.is_object()) << path << ": " << res->body;
        if (a.body.is_object()) {
            EXPECT_TRUE(a.body.value("status", Json()).is_string()) << res->body;
            EXPECT_FALSE(a.body.value("mensaje", std::string()).empty()) << res->body;
        }
        return a;
    }
    Answer post(const std::string &path, const Json &body, const std::string &token = {},
                const std::string &action = {})
    {
        return post(path, body.dump(), token, action);
    }

    static bool ok(const Answer &a) { return a.body.value("status", std::string()) == "success"; }

    // Every row of every table of the service's database, as text, in a stable order.
    std::string databaseRows(const QString &dbName = {}) const
    {
        sqlite3 *db = nullptr;
        const QByteArray path = m_dir.filePath(dbName.isEmpty() ? m_dbName : dbName).toUtf8();
        std::string out;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path.constData();
            sqlite3_close(db);
            return out;
        }
        sqlite3_busy_timeout(db, 5000);
        auto rows = [&](const std::string &sql, const std::function<void(sqlite3_stmt *)> &each) {
            sqlite3_stmt *st = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            while (st && sqlite3_step(st) == SQLITE_ROW)
                each(st);
            sqlite3_finalize(st);
        };
        std::vector<std::string> tables;
        rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", [&](sqlite3_stmt *st) {
            tables.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        });
        for (const std::string &table : tables) {
            out += table + ":\n";
            rows("SELECT * FROM " + table + " ORDER BY 1", [&](sqlite3_stmt *st) {
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const auto *v = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                    out += std::string(v ? v : "NULL") + "|";
                }
                out += "\n";
            });
        }
        sqlite3_close(db);
        return out;
    }

    // The text of an outbox PDF; none when pdftotext (poppler-utils) is missing.
    std::optional<QString> pdfText(const QString &pdfName) const
    {
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty())
            return std::nullopt;
        QProcess p;
        p.start(pdftotext, {QDir(outboxPath()).filePath(pdfName), "-"});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QStringList outboxFiles(const QString &pattern = "*") const
    {
        return QDir(outboxPath()).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The password in the newest mail to this address.
    std::string mailedPassword(const std::string &email)
    {
        QStringList mails = outboxFiles("*.txt");
        for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
            QFile f(QDir(outboxPath()).filePath(*it));
            f.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(f.readAll());
            if (!text.startsWith(QStringLiteral("To: %1\n").arg(toQString(email))))
                continue;
            const auto m = QRegularExpression(QStringLiteral("contraseña[^\n:]*: (\\S+)")).match(text);
            if (m.hasMatch()) {
                secret(m.captured(1).toStdString());
                return m.captured(1).toStdString();
            }
        }
        ADD_FAILURE() << "no password mail to " << email;
        return {};
    }

    Answer login(const std::string &email, const std::string &password)
    {
        Json body;
        body["email"] = email;
        body["password"] = password;
        return post("/login", body);
    }

    // Registers, reads the password from the outbox and signs in.
    Account signUp(const std::string &email, const std::string &nombre = "Ana Núñez")
    {
        Json body;
        body["email"] = email;
        body["nombre"] = nombre;
        body["tel"] = "600111222";
        const Answer reg = post("/registro", body);
        EXPECT_TRUE(ok(reg)) << reg.body.dump();
        Account acc{email, mailedPassword(email), {}, {}};
        const Answer in = login(email, acc.password);
        EXPECT_TRUE(ok(in)) << in.body.dump();
        acc.record = in.body["user"][0];
        acc.token = acc.record.value("token", std::string());
        secret(acc.token);
        return acc;
    }

    static Json barBody(const std::string &nombre)
    {
        Json bar = Json::parse(R"({"nombre":"","tel":"915550000","address":"Calle Mayor 1","cp":"28013",
                                   "provincia":"Madrid","municipio":"Madrid","iduser":null})");
        bar["nombre"] = nombre;
        return bar;
    }

    Json addBar(const Account &acc, const std::string &nombre)
    {
        const Answer a = post("/registrobar", barBody(nombre), acc.token);
        EXPECT_TRUE(ok(a)) << a.body.dump();
        return a.body["bares"][0];
    }

    Json barsOf(const Account &acc)
    {
        const Answer a = post("/misbares", acc.record, acc.token);
        EXPECT_TRUE(ok(a)) << a.body.dump();
        return a.body["bares"];
    }

    static Json menu(const std::string &fecha, const Json &idBar)
    {
        Json m = Json::parse(R"({"nombre":"Menú del día","tiposPlato":[
            {"nombre":"Primeros","platos":[{"nombre":"Ensalada de piñones","precio":"6,50"},
                                           {"nombre":"Gazpacho andaluz","precio":"5"}]},
            {"nombre":"Segundos","platos":[{"nombre":"Merluza a la plancha","precio":"12 €"}]}],
            "precio":"15"})");
        m["fecha"] = fecha;
        m["idBar"] = idBar;
        return m;
    }

    QTemporaryDir m_dir;
    QString m_dbName = QStringLiteral("bar.db");
    std::unique_ptr<QProcess> m_proc;
    int m_port = 0;
    std::string m_stdout;
    std::vector<std::string> m_secrets;
};

TEST_F(ServiceTest, HappyPathsAnswerTheRecordsTheClientReads)
{
    const std::string email = "ana@ejemplo.es";
    std::string password, token, barId, otherBarId;
    Json user, bar;

    struct Step
    {
        const char *name;
        const char *path;
        const char *action;
        std::function<Json()> body;
        std::function<std::string()> token;
        const char *payload; // nullptr: the envelope alone
        std::function<void(const Json &reply)> check;
    };
    auto none = [] { return std::string(); };
    auto session = [&] { return token; };
    const Step steps[] = {
        {"registro", "/registro", "",
         [&] {
             return Json::parse(
                 R"({"email":"ana@ejemplo.es","nombre":"Ana Núñez","tel":"600","zona":"centro"})");
         },
         none, "user",
         [&](const Json &r) {
             const Json &u = r["user"][0];
             EXPECT_EQ(keysOf(u), (std::vector<std::string>{"_id", "email", "nombre", "tel", "zona"}));
             EXPECT_TRUE(kHexId.match(toQString(u["_id"])).hasMatch());
             password = mailedPassword(email);
         }},
        {"login", "/login", "",
         [&] {
             return Json{{"email", email}, {"password", password}};
         },
         none, "user",
         [&](const Json &r) {
             user = r["user"][0];
             EXPECT_EQ(keysOf(user),
                       (std::vector<std::string>{"_id", "email", "nombre", "tel", "zona", "token"}));
             token = user["token"];
             secret(token);
             EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(toQString(token)).hasMatch());
             user["mensaje"] = r["mensaje"]; // the client stores the record with the message
         }},
        {"updateUser sends the whole stored record", "/updateUser", "",
         [&] {
             Json u = user;
             u["nombre"] = "Ana María Núñez";
             u["tel"] = "699";
             return u;
         },
         session, "user",
         [&](const Json &r) {
             const Json &u = r["user"][0];
             EXPECT_EQ(u["nombre"], "Ana María Núñez");
             EXPECT_EQ(u["tel"], "699");
             EXPECT_EQ(u["zona"], "centro");
             EXPECT_EQ(keysOf(u), (std::vector<std::string>{"_id", "email", "nombre", "tel", "zona"}))
                 << "token and mensaje are not user data";
         }},
        {"registrobar keeps every member in order", "/registrobar", "",
         [&] {
             Json b = barBody("Casa Pepe");
             b["iduser"] = user["_id"];
             b["terraza"] = Json{{"mesas", 4}};
             return b;
         },
         session, "bares",
         [&](const Json &r) {
             bar = r["bares"][0];
             barId = bar["_id"];
             EXPECT_TRUE(kHexId.match(toQString(barId)).hasMatch());
             EXPECT_EQ(keysOf(bar),
                       (std::vector<std::string>{"_id", "nombre", "tel", "address", "cp", "provincia",
                                                 "municipio", "iduser", "terraza"}));
             EXPECT_EQ(bar["iduser"], user["_id"]);
             EXPECT_EQ(bar["terraza"]["mesas"], 4);
         }},
        {"registrobar, a second bar", "/registrobar", "", [&] { return barBody("Bar Ñandú"); }, session,
         "bares",
         [&](const Json &r) {
             otherBarId = r["bares"][0]["_id"];
             EXPECT_NE(otherBarId, barId);
         }},
        {"misbares lists both in order", "/misbares", "", [&] { return user; }, session, "bares",
         [&](const Json &r) {
             ASSERT_EQ(r["bares"].size(), 2u);
             EXPECT_EQ(r["bares"][0], bar);
             EXPECT_EQ(r["bares"][1]["nombre"], "Bar Ñandú");
         }},
        {"updateMiBar", "/misbares", "updateMiBar",
         [&] {
             Json b = bar;
             b["nombre"] = "Casa Pepe y Pepa";
             b["mensaje"] = "Bar registrado"; // the client sends the message merged earlier
             return b;
         },
         session, "barupdated",
         [&](const Json &r) {
             Json expected = bar;
             expected["nombre"] = "Casa Pepe y Pepa";
             Json got = r["barupdated"][0];
             got.erase("mensaje");
             EXPECT_EQ(got, expected);
         }},
        {"deleteMiBar answers the envelope only", "/misbares", "deleteMiBar",
         [&] {
             return Json{{"_id", otherBarId}};
         },
         session, nullptr,
         [&](const Json &r) {
             EXPECT_EQ(keysOf(r), (std::vector<std::string>{"status", "mensaje"}));
         }},
        {"misbares after update and delete", "/misbares", "", [&] { return user; }, session, "bares",
         [&](const Json &r) {
             ASSERT_EQ(r["bares"].size(), 1u);
             EXPECT_EQ(r["bares"][0]["_id"], barId);
             EXPECT_EQ(r["bares"][0]["nombre"], "Casa Pepe y Pepa");
         }},
        {"getPdf for the bar", "/getPdf", "", [&] { return menu("", barId); }, session, nullptr,
         [&](const Json &) { EXPECT_EQ(outboxFiles("*.pdf").size(), 1); }},
        {"getPdf without a bar", "/getPdf", "", [&] { return menu("", nullptr); }, session, nullptr,
         [&](const Json &) { EXPECT_EQ(outboxFiles("*.pdf").size(), 2); }},
        {"resetPas mails a new password", "/resetPas", "",
         [&] {
             return Json{{"email", email}};
         },
         none, nullptr,
         [&](const Json &r) {
             EXPECT_EQ(keysOf(r), (std::vector<std::string>{"status", "mensaje"}));
             const std::string fresh = mailedPassword(email);
             EXPECT_NE(fresh, password);
             const Answer again = login(email, fresh);
             ASSERT_TRUE(ok(again));
             EXPECT_EQ(again.body["user"][0]["nombre"], "Ana María Núñez");
             secret(again.body["user"][0]["token"]);
             EXPECT_FALSE(ok(login(email, password)))
                 << "the old password still works after the new one was used";
         }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const Answer a = post(s.path, s.body(), s.token(), s.action);
        ASSERT_EQ(a.body.value("status", std::string()), "success") << a.body.dump();
        if (s.payload) {
            ASSERT_TRUE(a.body[s.payload].is_array());
            for (const Json &e : a.body[s.payload])
                ASSERT_TRUE(e.is_object());
        }
        s.check(a.body);
    }
}

TEST_F(ServiceTest, NoCallReachesAnotherUsersDataOrRunsWithoutItsToken)
{
    const Account ana = signUp("ana@ejemplo.es");
    const Account berto = signUp("berto@ejemplo.es", "Berto");
    const Json bar = addBar(ana, "Casa Ana");
    const Json anaBars = barsOf(ana);

    Json renamed = bar;
    renamed["nombre"] = "Tomado";
    Json anaRenamed = ana.record;
    anaRenamed["nombre"] = "Tomado";
    struct Call
    {
        const char *name;
        const char *path;
        const char *action;
        Json body;
    };
    const Call calls[] = {
        {"updateUser", "/updateUser", "", anaRenamed},
        {"registrobar", "/registrobar", "", barBody("Intruso")},
        {"bar list", "/misbares", "", ana.record},
        {"bar update", "/misbares", "updateMiBar", renamed},
        {"bar delete", "/misbares", "deleteMiBar", bar},
        {"menu PDF and publication", "/getPdf", "", menu("2025-06-01", bar["_id"])},
    };
    const std::string forged(64, 'a');
    const std::pair<const char *, std::string> intruders[] = {
        {"another user's token", berto.token}, {"no token", ""}, {"a forged token", forged}};

    for (const Call &c : calls) {
        for (const auto &[who, token] : intruders) {
            if (std::string(c.path) == "/registrobar" && token == berto.token)
                continue; // registering a bar of one's own is no intrusion; checked below
            SCOPED_TRACE(std::string(c.name) + " with " + who);
            const Answer a = post(c.path, c.body, token, c.action);
            EXPECT_FALSE(ok(a)) << a.body.dump();
            EXPECT_FALSE(a.body.contains("bares") || a.body.contains("barupdated") ||
                         a.body.contains("user"));
        }
    }

    // A bar that names Ana as its owner, sent with Berto's token, is Berto's.
    Json claimed = barBody("Bar de Berto");
    claimed["iduser"] = ana.id();
    const Answer own = post("/registrobar", claimed, berto.token);
    ASSERT_TRUE(ok(own));
    EXPECT_EQ(own.body["bares"][0]["iduser"], berto.id());
    const Json bertoBars = barsOf(berto);
    ASSERT_EQ(bertoBars.size(), 1u);
    EXPECT_EQ(bertoBars[0]["nombre"], "Bar de Berto");

    EXPECT_EQ(barsOf(ana), anaBars);
    const Answer anaAgain = login(ana.email, ana.password);
    EXPECT_EQ(anaAgain.body["user"][0]["nombre"], "Ana Núñez");
    secret(anaAgain.body["user"][0]["token"]);
    EXPECT_TRUE(outboxFiles("*.pdf").isEmpty()) << "a refused menu was mailed";
    // nothing was published for that date either: Ana's first publication is a new one
    const Answer first = post("/getPdf", menu("2025-06-01", bar["_id"]), ana.token);
    const Answer second = post("/getPdf", menu("2025-06-01", bar["_id"]), ana.token);
    ASSERT_TRUE(ok(first) && ok(second));
    EXPECT_NE(first.body["mensaje"], second.body["mensaje"])
        << "publishing again must say it replaced the menu";
}

TEST_F(ServiceTest, BadRequestsGetAnErrorEnvelopeAndChangeNothing)
{
    const Account ana = signUp("ana@ejemplo.es");
    const Json bar = addBar(ana, "Casa Ana");
    const Json barsBefore = barsOf(ana);
    const QStringList outboxBefore = outboxFiles();

    auto barWith = [&](const char *key, Json value) {
        Json b = bar;
        b[key] = std::move(value);
        return b.dump();
    };
    std::string deep = R"({"nombre":"x","tel":"1","address":"a","cp":"1","extra":)";
    deep += std::string(300000, '[') + std::string(300000, ']') + "}"; // deep enough to exhaust a stack
    const std::string huge = Json{{"email", std::string(1100 * 1024, 'a')}, {"password", "x"}}.dump();
    Json badDish = menu("", bar["_id"]);
    badDish["tiposPlato"][0]["platos"][0]["precio"] = 6.5;
    Json otherDate = menu("01/06/2025", bar["_id"]);
    Json numericBar = menu("", 7);

    struct Case
    {
        const char *name;
        const char *path;
        const char *action;
        std::string body;
        const char *method = "POST";
    };
    const Case cases[] = {
        {"not JSON", "/registrobar", "", "{\"nombre\":"},
        {"a list, not an object", "/registrobar", "", "[1,2]"},
        {"a text, not an object", "/misbares", "", "\"hola\""},
        {"empty body", "/updateUser", "", ""},
        {"missing member", "/registrobar", "", R"({"nombre":"x","tel":"1","address":"a"})"},
        {"member not a text", "/registrobar", "", barWith("cp", 28013)},
        {"update without _id", "/misbares", "updateMiBar",
         R"({"nombre":"x","tel":"1","address":"a","cp":"1"})"},
        {"update of an unknown _id", "/misbares", "updateMiBar", barWith("_id", std::string(24, '0'))},
        {"update with a changed cp that is not a text", "/misbares", "updateMiBar", barWith("cp", nullptr)},
        {"delete with _id not a text", "/misbares", "deleteMiBar", R"({"_id":5})"},
        {"unknown action", "/misbares", "borrarTodo", bar.dump()},
        {"dish price not a text", "/getPdf", "", badDish.dump()},
        {"date not as AAAA-MM-DD", "/getPdf", "", otherDate.dump()},
        {"idBar not a text", "/getPdf", "", numericBar.dump()},
        {"nested too deep", "/registrobar", "", deep},
        {"body over 1 MiB", "/registrobar", "", huge},
        {"unknown path", "/borrarTodo", "", "{}"},
        {"GET instead of POST", "/misbares", "", "", "GET"},
        {"updateUser without tel", "/updateUser", "", R"({"nombre":"Ana"})"},
        {"registro with a taken address", "/registro", "",
         R"({"email":"ANA@ejemplo.es","nombre":"x","tel":"1"})"},
        {"registro without an address", "/registro", "", R"({"email":"ana","nombre":"x","tel":"1"})"},
        {"login with a wrong password", "/login", "", R"({"email":"ana@ejemplo.es","password":"no"})"},
        {"login without password", "/login", "", R"({"email":"ana@ejemplo.es"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = post(c.path, c.body, ana.token, c.action, c.method);
        EXPECT_EQ(a.body.value("status", std::string()), "error") << a.body.dump();
        EXPECT_GE(a.http, 400);
    }
    EXPECT_EQ(barsOf(ana), barsBefore);
    EXPECT_EQ(outboxFiles(), outboxBefore);
    const Answer again = login(ana.email, ana.password);
    ASSERT_TRUE(ok(again)) << "the account changed";
    EXPECT_EQ(again.body["user"][0]["tel"], "600111222");
    secret(again.body["user"][0]["token"]);
}

TEST_F(ServiceTest, ARestartKeepsAccountsSessionsBarsAndMenus)
{
    const Account ana = signUp("ana@ejemplo.es");
    const Json bar = addBar(ana, "Casa Ana");
    const Answer published = post("/getPdf", menu("2025-06-01", bar["_id"]), ana.token);
    ASSERT_TRUE(ok(published));

    stop();
    start();

    const Json bars = post("/misbares", ana.record, ana.token).body["bares"];
    ASSERT_EQ(bars.size(), 1u) << "the session or the bar was lost";
    EXPECT_EQ(bars[0], bar);
    const Answer again = login(ana.email, ana.password);
    ASSERT_TRUE(ok(again)) << "the account was lost";
    secret(again.body["user"][0]["token"]);
    const Answer republished = post("/getPdf", menu("2025-06-01", bar["_id"]), ana.token);
    ASSERT_TRUE(ok(republished));
    EXPECT_NE(republished.body["mensaje"], published.body["mensaje"]) << "the published menu was lost";
}

TEST_F(ServiceTest, ASecondServiceCannotTakeThePortInUse)
{
    QProcess second;
    second.start(QStringLiteral(BAR_SERVICE_BIN),
                 {"--port", QString::number(m_port), "--db", m_dir.filePath("other.db"), "--outbox",
                  m_dir.filePath("other"), "--cheap-hashes"});
    ASSERT_TRUE(second.waitForFinished(10000)) << "a second service listens on the same port";
    EXPECT_NE(second.exitCode(), 0);
}

TEST_F(ServiceTest, OutboxMailStaysInsideItsFolderAndThePdfHoldsTheDishes)
{
    // an address may hold '/' and '..'; the mail must still land inside the outbox
    const Account odd = signUp("../../fuera/x@ejemplo.es");
    ASSERT_FALSE(odd.token.empty());
    EXPECT_FALSE(QDir(m_dir.filePath("fuera")).exists());
    EXPECT_FALSE(QFileInfo::exists(QDir(m_dir.path()).filePath("../fuera")));

    const Answer a = post("/getPdf", menu("", nullptr), odd.token);
    ASSERT_TRUE(ok(a));
    const QStringList pdfs = outboxFiles("*.pdf");
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 3)
        << "only the database, the log and the outbox belong in the service's folder";

    const std::optional<QString> text = pdfText(pdfs[0]);
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (const char *expected : {"Menú del día", "Primeros", "Ensalada de piñones", "6,50",
                                 "Gazpacho andaluz", "Segundos", "Merluza a la plancha", "12 €"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << expected << " missing from:\n"
                                                                 << text->toStdString();
}

TEST_F(ServiceTest, RequestsAWebPageCouldForgeAreRefusedAndChangeNothing)
{
    const Account ana = signUp("ana@ejemplo.es");
    const std::string rowsBefore = databaseRows();
    const QStringList outboxBefore = outboxFiles();
    const std::string port = std::to_string(m_port);

    struct Forgery
    {
        const char *name;
        const char *contentType;
        httplib::Headers headers;
        int http;
    };
    const Forgery forgeries[] = {
        {"text/plain", "text/plain", {}, 415},
        {"a form", "application/x-www-form-urlencoded", {}, 415},
        {"a multipart form", "multipart/form-data; boundary=x", {}, 415},
        {"a type that merely starts like JSON", "application/jsonp", {}, 415},
        {"a foreign Origin", kContentType, {{"Origin", "https://pagina.example"}}, 403},
        {"the Origin of a sandboxed page", kContentType, {{"Origin", "null"}}, 403},
        {"a foreign Host on the same port", kContentType, {{"Host", "bares.example:" + port}}, 403},
        {"a loopback Host with another port", kContentType, {{"Host", "127.0.0.1:1" + port}}, 403},
        {"a loopback Host without its port", kContentType, {{"Host", "localhost"}}, 403},
    };
    const std::pair<const char *, Json> calls[] = {
        {"/resetPas", {{"email", ana.email}}},
        {"/registro", {{"email", "nuevo@ejemplo.es"}, {"nombre", "Nuevo"}, {"tel", "600"}}},
        {"/login", {{"email", ana.email}, {"password", ana.password}}},
    };
    for (const auto &[path, body] : calls) {
        for (const Forgery &f : forgeries) {
            SCOPED_TRACE(std::string(path) + " with " + f.name);
            const Answer a = request(path, f.headers, body.dump(), f.contentType);
            EXPECT_EQ(a.http, f.http);
            EXPECT_EQ(a.body.value("status", std::string()), "error") << a.body.dump();
            EXPECT_FALSE(a.body.contains("user")) << a.body.dump();
        }
    }
    EXPECT_EQ(databaseRows(), rowsBefore);
    EXPECT_EQ(outboxFiles(), outboxBefore);

    // the client's own requests, by each name of loopback, are served
    for (const char *host : {"localhost", "LOCALHOST", "[::1]", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        const Answer in =
            request("/login", {{"Host", host + (":" + port)}}, calls[2].second.dump(), kContentType);
        ASSERT_TRUE(ok(in)) << in.body.dump();
        secret(in.body["user"][0]["token"]);
    }
}

TEST_F(ServiceTest, AResetKeepsTheOldPasswordUntilOneOfTheTwoSignsIn)
{
    const Account ana = signUp("ana@ejemplo.es");
    auto reset = [&] {
        EXPECT_TRUE(ok(post("/resetPas", Json{{"email", ana.email}})));
        return mailedPassword(ana.email);
    };
    auto signIn = [&](const std::string &password) {
        const Answer a = login(ana.email, password);
        if (!ok(a))
            return std::string();
        const std::string token = a.body["user"][0].value("token", std::string());
        secret(token);
        return token;
    };
    auto works = [&](const std::string &token) { return ok(post("/misbares", Json::object(), token)); };

    // the old password still signs in after a reset, and then the mailed one is dropped
    const std::string unused = reset();
    const std::string withOld = signIn(ana.password);
    ASSERT_FALSE(withOld.empty()) << "a reset locked the owner out";
    EXPECT_TRUE(signIn(unused).empty()) << "the mailed password outlived a sign-in with the old one";
    EXPECT_TRUE(works(ana.token) && works(withOld));

    // the mailed password of a second reset signs in, replaces the old one and ends the older sessions
    const std::string mailed = reset();
    const std::string withReset = signIn(mailed);
    ASSERT_FALSE(withReset.empty());
    EXPECT_TRUE(works(withReset));
    EXPECT_FALSE(works(ana.token)) << "a session from before the reset still works";
    EXPECT_FALSE(works(withOld)) << "a session from before the reset still works";
    EXPECT_TRUE(signIn(ana.password).empty()) << "the old password outlived a sign-in with the mailed one";
    // from then on it is the password: signing in again ends nothing
    EXPECT_FALSE(signIn(mailed).empty());
    EXPECT_TRUE(works(withReset));
}

TEST_F(ServiceTest, ASessionEndsWhenUnusedForItsLifeAndEachUseRenewsIt)
{
    stop();
    start({"--session-life", "4s"});
    const Account ana = signUp("ana@ejemplo.es");
    // used every 2 s, it outlives its life of 4 s (2 s to spare for a slow request)
    for (int i = 0; i < 3; ++i) {
        QThread::msleep(2000);
        ASSERT_TRUE(ok(post("/misbares", Json::object(), ana.token))) << "use " << i;
    }
    QThread::msleep(4500);
    const Answer late = post("/misbares", Json::object(), ana.token);
    EXPECT_EQ(late.http, 401);
    EXPECT_FALSE(late.body.contains("bares")) << late.body.dump();
    // a restart does not bring it back either
    stop();
    start({"--session-life", "4s"});
    EXPECT_EQ(post("/misbares", Json::object(), ana.token).http, 401);
}

TEST_F(ServiceTest, ASessionLifeThatIsNoDurationIsRefusedAtStart)
{
    for (const char *life : {"0", "-5", "3x", "s", "", "1.5h", "99999999999d"}) {
        SCOPED_TRACE(life);
        QProcess bad;
        bad.start(QStringLiteral(BAR_SERVICE_BIN),
                  {"--port", "0", "--db", m_dir.filePath("other.db"), "--outbox", m_dir.filePath("other"),
                   "--session-life", life});
        ASSERT_TRUE(bad.waitForFinished(10000)) << "the service started";
        EXPECT_EQ(bad.exitCode(), 2);
    }
}

TEST_F(ServiceTest, OnlyRealDatesWrittenAsAAAAMMDDArePublished)
{
    const Account ana = signUp("ana@ejemplo.es");
    const Json bar = addBar(ana, "Casa Ana");
    for (const char *fecha :
         {"2026-01-01 extra", "2026-01-01/../x", " 2026-01-01", "2026-01-01\n", "2026-1-01", "2026-01-1",
          "20260101", "2026-01-01T00:00", "2026/01/01", "+202-01-01", "2026-02-29", "2026-02-30",
          "2026-04-31", "2026-13-01", "2026-00-10", "2026-01-00"}) {
        SCOPED_TRACE(fecha);
        const Answer a = post("/getPdf", menu(fecha, bar["_id"]), ana.token);
        EXPECT_EQ(a.http, 400);
        EXPECT_EQ(a.body.value("status", std::string()), "error");
    }
    EXPECT_TRUE(outboxFiles("*.pdf").isEmpty());
    EXPECT_EQ(databaseRows().find("2026-"), std::string::npos) << "a refused date was stored";

    const Answer leapDay = post("/getPdf", menu("2028-02-29", bar["_id"]), ana.token);
    ASSERT_TRUE(ok(leapDay)) << leapDay.body.dump();
    EXPECT_TRUE(leapDay.body["mensaje"].get<std::string>().starts_with("Menú publicado para el 2028-02-29."));
}

TEST_F(ServiceTest, AMenuTallerThanAPageContinuesOnTheNextPagesWithNothingLost)
{
    const Account ana = signUp("ana@ejemplo.es");
    std::string longName;
    for (int i = 0; i < 5000; ++i)
        longName += (i ? " c" : "c") + std::to_string(i);
    // one word wider than the page, too
    const std::string longWord = std::string(2000, 'x') + "Fin";
    Json m = menu("", nullptr);
    m["tiposPlato"][0]["platos"][1]["nombre"] = longName;
    m["tiposPlato"][1]["nombre"] = longWord;
    ASSERT_TRUE(ok(post("/getPdf", m, ana.token)));
    const QStringList pdfs = outboxFiles("*.pdf");
    ASSERT_EQ(pdfs.size(), 1);

    const std::optional<QString> text = pdfText(pdfs[0]);
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // every word, in order, and what follows it
    std::vector<int> words;
    for (const auto &match : QRegularExpression(QStringLiteral("\\bc(\\d+)\\b")).globalMatch(*text))
        words.push_back(match.captured(1).toInt());
    ASSERT_EQ(words.size(), 5000u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(words[size_t(i)], i);
    const qsizetype last = text->indexOf(QStringLiteral("c4999"));
    EXPECT_GT(text->indexOf(QStringLiteral("5"), last), last) << "the dish's price was lost";
    QString joined = *text;
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(joined.contains(QString::fromStdString(longWord))) << "the long word was cut";
    EXPECT_GT(joined.indexOf(QStringLiteral("Merluzaalaplancha")), joined.indexOf(QStringLiteral("xFin")));
}

TEST_F(ServiceTest, SilentConnectionsNeitherHoldUpOthersNorStayOpen)
{
    // idle ones, and ones that stop halfway through their request
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 24; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
        ASSERT_TRUE(socket->waitForConnected(5000));
        if (i % 2) {
            socket->write("POST /login HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n");
            ASSERT_TRUE(socket->waitForBytesWritten(5000));
        }
        silent.push_back(std::move(socket));
    }
    // A loose bound: held up, the request waited many seconds.
    httplib::Client cli("127.0.0.1", m_port);
    cli.set_connection_timeout(6, 0);
    cli.set_read_timeout(6, 0);
    const auto res = cli.Post("/login", R"({"email":"nadie@ejemplo.es","password":"x"})", kContentType);
    ASSERT_TRUE(res) << "an ordinary request was held up by silent connections";
    EXPECT_EQ(res->status, 401);
    for (const auto &socket : silent)
        EXPECT_TRUE(socket->state() == QAbstractSocket::UnconnectedState ||
                    socket->waitForDisconnected(20000))
            << "a silent connection stays open";
}

TEST_F(ServiceTest, ADatabaseFromAnEarlierRunStillOpensWithItsAccountsSessionsAndBars)
{
    const Account ana = signUp("ana@ejemplo.es");
    const Json bar = addBar(ana, "Casa Ana");
    stop();

    // the same data in the first layout of the file, without the columns added since
    const QByteArray old = m_dir.filePath("old.db").toUtf8();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(old.constData(), &db), SQLITE_OK);
    const std::string sql = R"sql(
        CREATE TABLE users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE,
                            password_hash TEXT NOT NULL, record TEXT NOT NULL);
        CREATE TABLE sessions (token_hash TEXT PRIMARY KEY,
                               user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                               created INTEGER NOT NULL DEFAULT (unixepoch()));
        CREATE TABLE bars (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE,
                           user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, record TEXT NOT NULL);
        CREATE INDEX bars_by_user ON bars(user_id);
        CREATE TABLE menus (seq INTEGER PRIMARY KEY AUTOINCREMENT,
                            user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                            bar_id TEXT REFERENCES bars(id) ON DELETE CASCADE, fecha TEXT NOT NULL, record TEXT NOT NULL);
        CREATE INDEX menus_by_day ON menus(user_id, fecha);
        ATTACH ')sql" + m_dir.filePath(m_dbName).toStdString() +
                            R"sql(' AS now;
        INSERT INTO users SELECT id, email, password_hash, record FROM now.users;
        INSERT INTO sessions SELECT token_hash, user_id, created FROM now.sessions;
        INSERT INTO bars SELECT seq, id, user_id, record FROM now.bars;
    )sql";
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);

    m_dbName = QStringLiteral("old.db");
    start();
    EXPECT_EQ(barsOf(ana), Json::array({bar})) << "the session or the bar was lost";
    ASSERT_TRUE(ok(post("/resetPas", Json{{"email", ana.email}})));
    const Answer in = login(ana.email, mailedPassword(ana.email));
    ASSERT_TRUE(ok(in)) << in.body.dump();
    secret(in.body["user"][0]["token"]);
}

} // namespace
