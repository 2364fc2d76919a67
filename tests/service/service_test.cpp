// bar-service seen from outside: a real process on a free loopback port, spoken to over HTTP.
#include "support/log_capture.h"
#include "utils/json.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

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

    void start()
    {
        m_proc = std::make_unique<QProcess>();
        m_proc->setStandardErrorFile(m_dir.filePath("service.log"), QIODevice::Append);
        m_proc->start(QStringLiteral(BAR_SERVICE_BIN),
                      {"--port", "0", "--db", m_dir.filePath("bar.db"), "--outbox", outboxPath(), "--cheap-hashes"});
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
        httplib::Client cli("127.0.0.1", m_port);
        cli.set_read_timeout(60, 0);
        httplib::Headers headers{{"Authorization", token}};
        if (!action.empty())
            headers.emplace("action", action);
        auto res = std::string(method) == "POST" ? cli.Post(path, headers, body, kContentType)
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
         [&] { return Json::parse(R"({"email":"ana@ejemplo.es","nombre":"Ana Núñez","tel":"600","zona":"centro"})"); },
         none, "user",
         [&](const Json &r) {
             const Json &u = r["user"][0];
             EXPECT_EQ(keysOf(u), (std::vector<std::string>{"_id", "email", "nombre", "tel", "zona"}));
             EXPECT_TRUE(kHexId.match(toQString(u["_id"])).hasMatch());
             password = mailedPassword(email);
         }},
        {"login", "/login", "", [&] { return Json{{"email", email}, {"password", password}}; }, none, "user",
         [&](const Json &r) {
             user = r["user"][0];
             EXPECT_EQ(keysOf(user), (std::vector<std::string>{"_id", "email", "nombre", "tel", "zona", "token"}));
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
             EXPECT_EQ(keysOf(bar), (std::vector<std::string>{"_id", "nombre", "tel", "address", "cp", "provincia",
                                                              "municipio", "iduser", "terraza"}));
             EXPECT_EQ(bar["iduser"], user["_id"]);
             EXPECT_EQ(bar["terraza"]["mesas"], 4);
         }},
        {"registrobar, a second bar", "/registrobar", "", [&] { return barBody("Bar Ñandú"); }, session, "bares",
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
         [&] { return Json{{"_id", otherBarId}}; }, session, nullptr,
         [&](const Json &r) { EXPECT_EQ(keysOf(r), (std::vector<std::string>{"status", "mensaje"})); }},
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
        {"resetPas mails a new password", "/resetPas", "", [&] { return Json{{"email", email}}; }, none, nullptr,
         [&](const Json &r) {
             EXPECT_EQ(keysOf(r), (std::vector<std::string>{"status", "mensaje"}));
             const std::string fresh = mailedPassword(email);
             EXPECT_NE(fresh, password);
             EXPECT_FALSE(ok(login(email, password))) << "the old password still works";
             const Answer again = login(email, fresh);
             ASSERT_TRUE(ok(again));
             EXPECT_EQ(again.body["user"][0]["nombre"], "Ana María Núñez");
             secret(again.body["user"][0]["token"]);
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
            EXPECT_FALSE(a.body.contains("bares") || a.body.contains("barupdated") || a.body.contains("user"));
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
    EXPECT_NE(first.body["mensaje"], second.body["mensaje"]) << "publishing again must say it replaced the menu";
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
        {"update without _id", "/misbares", "updateMiBar", R"({"nombre":"x","tel":"1","address":"a","cp":"1"})"},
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
        {"registro with a taken address", "/registro", "", R"({"email":"ANA@ejemplo.es","nombre":"x","tel":"1"})"},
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
    second.start(QStringLiteral(BAR_SERVICE_BIN), {"--port", QString::number(m_port), "--db", m_dir.filePath("other.db"),
                                                   "--outbox", m_dir.filePath("other"), "--cheap-hashes"});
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

    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QProcess p;
    p.start(pdftotext, {QDir(outboxPath()).filePath(pdfs[0]), "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *expected : {"Menú del día", "Primeros", "Ensalada de piñones", "6,50", "Gazpacho andaluz",
                                 "Segundos", "Merluza a la plancha", "12 €"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " missing from:\n"
                                                                << text.toStdString();
}

} // namespace
