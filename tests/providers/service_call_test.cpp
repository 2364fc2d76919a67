// The common call against a scripted loopback server: reply shapes, decoding, faults below the
// envelope, and the request exactly as it reaches the wire.
#include "memory_stores.h"
#include "scripted_server.h"
#include "settle.h"

#include "pages/bares/bares_controller.h"
#include "pages/menus/menus_controller.h"
#include "providers/user_provider.h"
#include "support/log_capture.h"
#include "utils/live_context.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <QThread>

#include <functional>
#include <optional>

namespace {

using Reply = ScriptedServer::Reply;

class CallTest : public ::testing::Test
{
public:
    ScriptedServer server;
    MemorySession session;
    ServiceClient client{session.store, QString::fromLatin1(server.baseUrl())};
    UserProvider users{client};
    BaresController bares{client};
    MenusController menus{client};
};

Json parse(const char *text)
{
    return Json::parse(text);
}

struct ReplyCase
{
    const char *name;
    std::function<QFuture<Json>(CallTest &)> call;
    Reply reply;
    const char *result; // the expected result as compact JSON, or nullptr when an error is expected
    const char *error;  // text the error message holds
    QStringList console;
};

auto login = [](CallTest &t) {
    return t.users.loginMap(parse(R"({"email":"a@b.es","password":"pw-table-1"})"));
};
auto registro = [](CallTest &t) { return t.users.registroMap(parse(R"({"email":"a@b.es"})")); };
auto resetPas = [](CallTest &t) { return t.users.resetPas(parse(R"({"email":"a@b.es"})")); };
auto updateUser = [](CallTest &t) { return t.users.updateUser(parse(R"({"_id":"u1"})")); };
auto barRegistro = [](CallTest &t) { return t.bares.baresRes(parse(R"({"nombre":"Bar"})")); };
auto misbares = [](CallTest &t) { return t.bares.misbares(parse(R"({"_id":"u1"})")); };
auto updateMiBar = [](CallTest &t) { return t.bares.updateMiBar(parse(R"({"_id":"b1"})")); };
auto deleteMiBar = [](CallTest &t) { return t.bares.deleteMiBar(parse(R"({"_id":"b1"})")); };
auto getPdf = [](CallTest &t) {
    static const model::MenuModel menu; // {nombre: , tiposPlato: []}
    return t.menus.getmenuPdf(menu);
};

const QStringList status200{"Status code: 200"};
const QStringList menuLines{"controller: ", "{nombre: , tiposPlato: []}"};

Reply json(const char *body, int status = 200)
{
    return {status, "application/json; charset=utf-8", body};
}
Reply raw(const QByteArray &contentType, const QByteArray &body)
{
    return {200, contentType, body};
}

const ReplyCase replyCases[] = {
    // Success and failure of every shape.
    {"login, two users: the first with the reply's mensaje in place", login,
     json(
         R"({"status":"success","mensaje":"Hola","user":[{"_id":"u1","mensaje":"viejo","token":"tok-table-1"},{"_id":"u2"}]})"),
     R"({"_id":"u1","mensaje":"Hola","token":"tok-table-1"})", nullptr, status200},
    {"login failure keeps only mensaje", login,
     json(R"({"status":"error","mensaje":"No existe","user":[{"_id":"u1"}]})"), R"({"mensaje":"No existe"})",
     nullptr, status200},
    {"no status is a failure", login, json(R"({"mensaje":"Sin estado","user":[{"_id":"u1"}]})"),
     R"({"mensaje":"Sin estado"})", nullptr, status200},
    {"HTTP 500 with a success envelope is a success",
     updateUser,
     json(R"({"status":"success","mensaje":"ok","user":[{"_id":"u1"}]})", 500),
     R"({"_id":"u1","mensaje":"ok"})",
     nullptr,
     {"Status code: 500"}},
    {"registro success, no status line",
     registro,
     json(R"({"status":"success","mensaje":"Creado","user":[{"_id":"u9"}]})"),
     R"({"_id":"u9","mensaje":"Creado"})",
     nullptr,
     {}},
    {"resetPas success is a message result", resetPas,
     json(R"({"status":"success","mensaje":"Enviado","extra":1})"), R"({"mensaje":"Enviado"})", nullptr,
     status200},
    {"resetPas failure", resetPas, json(R"({"status":"fail","mensaje":"No"})"), R"({"mensaje":"No"})",
     nullptr, status200},
    {"bar registration: first of bares",
     barRegistro,
     json(R"({"status":"success","mensaje":"Bar creado","bares":[{"_id":"b1","nombre":"A"},{"_id":"b2"}]})"),
     R"({"_id":"b1","nombre":"A","mensaje":"Bar creado"})",
     nullptr,
     {}},
    {"bar list: every record in order",
     misbares,
     json(R"({"status":"success","mensaje":"ok","bares":[{"_id":"b2"},{"_id":"b1","x":[1]}]})"),
     R"([{"_id":"b2"},{"_id":"b1","x":[1]}])",
     nullptr,
     {}},
    {"bar list failure: a list of one failure result",
     misbares,
     json(R"({"status":"error","mensaje":"Token"})"),
     R"([{"mensaje":"Token"}])",
     nullptr,
     {}},
    {"bar list with no bars is an empty list",
     misbares,
     json(R"({"status":"success","mensaje":"ok","bares":[]})"),
     "[]",
     nullptr,
     {}},
    {"bar update: first of barupdated",
     updateMiBar,
     json(R"({"status":"success","mensaje":"Actualizado","barupdated":[{"_id":"b1","cp":"28001"}]})"),
     R"({"_id":"b1","cp":"28001","mensaje":"Actualizado"})",
     nullptr,
     {}},
    {"bar update failure",
     updateMiBar,
     json(R"({"status":"error","mensaje":"No"})"),
     R"({"mensaje":"No"})",
     nullptr,
     {}},
    {"bar delete: the whole reply",
     deleteMiBar,
     json(R"({"status":"success","mensaje":"Borrado","n":1})"),
     R"({"status":"success","mensaje":"Borrado","n":1})",
     nullptr,
     {}},
    {"bar delete failure: only mensaje",
     deleteMiBar,
     json(R"({"status":"error","mensaje":"No","n":0})"),
     R"({"mensaje":"No"})",
     nullptr,
     {}},
    {"getPdf: the whole reply, then the record on the console", getPdf,
     json(R"({"status":"success","mensaje":"PDF"})"), R"({"status":"success","mensaje":"PDF"})", nullptr,
     menuLines},
    {"getPdf failure", getPdf, json(R"({"status":"error","mensaje":"Sin bar","x":1})"),
     R"({"mensaje":"Sin bar"})", nullptr, menuLines},

    // Decoding of the body.
    {"Latin-1 byte without charset", resetPas,
     raw("application/json", "{\"status\":\"x\",\"mensaje\":\"Jos\xe9 \xe1\"}"),
     "{\"mensaje\":\"Jos\xc3\xa9 \xc3\xa1\"}", nullptr, status200},
    {"UTF-8 without charset", resetPas,
     raw("application/json", "{\"status\":\"x\",\"mensaje\":\"Jos\xc3\xa9\"}"),
     "{\"mensaje\":\"Jos\xc3\xa9\"}", nullptr, status200},
    {"UTF-8 without any Content-Type", resetPas, raw("", "{\"status\":\"x\",\"mensaje\":\"\xc3\xb1\"}"),
     "{\"mensaje\":\"\xc3\xb1\"}", nullptr, status200},
    {"charset=iso-8859-15 is honoured", resetPas,
     raw("application/json; charset=iso-8859-15", "{\"status\":\"x\",\"mensaje\":\"\xa4\xe1\"}"),
     "{\"mensaje\":\"\xe2\x82\xac\xc3\xa1\"}", nullptr, status200},
    {"unknown charset, UTF-8 bytes", resetPas,
     raw("application/json; charset=x-nada", "{\"status\":\"x\",\"mensaje\":\"\xc3\xa1\"}"),
     "{\"mensaje\":\"\xc3\xa1\"}", nullptr, status200},
    {"unknown charset, Latin-1 byte", resetPas,
     raw("application/json; charset=x-nada", "{\"status\":\"x\",\"mensaje\":\"\xe1\"}"),
     "{\"mensaje\":\"\xc3\xa1\"}", nullptr, status200},

    // Faults below the envelope: an error naming path and cause, never a result.
    {"body not JSON, status line still written",
     login,
     json("<html>Bad gateway</html>", 502),
     nullptr,
     "/login failed: the reply is not JSON",
     {"Status code: 502"}},
    {"a JSON list",
     misbares,
     json(R"([{"status":"success","mensaje":"x"}])"),
     nullptr,
     "/misbares failed: the reply is JSON but not an object",
     {}},
    {"no mensaje",
     deleteMiBar,
     json(R"({"status":"success"})"),
     nullptr,
     "/misbares failed: the reply has no text mensaje",
     {}},
    {"mensaje not a text",
     getPdf,
     json(R"({"status":"success","mensaje":7})"),
     nullptr,
     "/getPdf failed: the reply has no text mensaje",
     {}},
    {"empty payload list",
     registro,
     json(R"({"status":"success","mensaje":"ok","user":[]})"),
     nullptr,
     "/registro failed: the user list is empty",
     {}},
    {"missing payload list",
     barRegistro,
     json(R"({"status":"success","mensaje":"ok"})"),
     nullptr,
     "/registrobar failed: the success reply has no bares list",
     {}},
    {"payload of non-objects",
     misbares,
     json(R"({"status":"success","mensaje":"ok","bares":["b1"]})"),
     nullptr,
     "/misbares failed: the bares list holds something that is not an object",
     {}},
};

TEST(AppConfigTest, BaseUrlIsSchemeHostAndPortOnly)
{
    for (const char *good : {"http://127.0.0.1:8080", "https://bares.example.es", "http://[::1]:9000"})
        EXPECT_TRUE(AppConfig::isServiceBaseUrl(good)) << good;
    for (const char *bad : {"http://127.0.0.1:8080/", "http://h/api", "ftp://h", "http://h?x=1", "http://h#f",
                            "http://u:p@h", "127.0.0.1:8080", "http://", ""})
        EXPECT_FALSE(AppConfig::isServiceBaseUrl(bad)) << bad;
}

// The password and the token go in clear only to this computer, unless the owner allows it.
TEST(AppConfigTest, PlainHttpGoesOnlyToThisComputer)
{
    const struct
    {
        const char *url;
        bool allowPlainHttp;
        bool safe;
    } cases[] = {
        {"http://localhost:8080", false, true},
        {"http://LocalHost", false, true},
        {"http://127.0.0.1:8080", false, true},
        {"http://127.45.3.200", false, true},
        {"http://[::1]:8080", false, true},
        {"http://[0:0:0:0:0:0:0:1]", false, true},
        {"http://bares.example.es", false, false},
        {"http://128.0.0.1", false, false},
        {"http://127.0.0.1.example.es", false, false},
        {"http://localhost.example.es", false, false},
        {"http://[::2]", false, false},
        {"https://bares.example.es", false, true},
        {"https://localhost", false, true},
        {"http://bares.example.es", true, true},
        {"ftp://localhost", true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppConfig::isSafeToSend(QUrl(c.url), c.allowPlainHttp), c.safe)
            << c.url << (c.allowPlainHttp ? " with allowPlainHttp" : "");
}

TEST_F(CallTest, PlainHttpToAnotherHostFailsBeforeSending)
{
    testsupport::registerSecret("tok-clear-1");
    settled(
        session.store.saveLogin("tok-clear-1", Json::parse(R"({"_id":"u1"})"), session.store.generation()));
    // .invalid never resolves: a call that went out anyway would still reach nobody
    const ServiceClient client(session.store, QStringLiteral("http://bares.invalid"));
    const QFuture<Json> call = client.call({"/login", ResultShape::Message}, Json::object());
    ASSERT_TRUE(settled(call));
    try {
        call.result();
        ADD_FAILURE() << "a result";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.kind(), ServiceError::Kind::Insecure);
        EXPECT_EQ(e.sentence(), QStringLiteral("La dirección del servicio no es segura"));
        EXPECT_TRUE(e.message().contains("serviceBaseUrl is plain http to bares.invalid"))
            << e.message().toStdString();
    }
}

TEST_F(CallTest, RepliesBecomeResultsOrErrors)
{
    testsupport::registerSecret("pw-table-1");
    for (const ReplyCase &c : replyCases) {
        SCOPED_TRACE(c.name);
        server.script({c.reply});
        testsupport::LogCapture log;
        const Outcome out = outcomeOf(c.call(*this));
        if (c.result) {
            EXPECT_EQ(out.error, QString());
            EXPECT_EQ(out.result.dump(), std::string(c.result));
        } else {
            EXPECT_TRUE(out.error.contains(QString::fromLatin1(c.error))) << out.error.toStdString();
        }
        EXPECT_EQ(log.console(), c.console);
    }
}

TEST_F(CallTest, RequestOnTheWire)
{
    server.script(
        {json(R"({"status":"success","mensaje":"ok","user":[{"_id":"u1"}],"barupdated":[{"_id":"b1"}]})")});
    // Member order is the order of first setting, not alphabetical; non-ASCII goes as UTF-8.
    Json bar = Json::object();
    bar["nombre"] = "Café Ñandú";
    bar["address"] = "Calle Mayor 1";
    bar["iduser"] = nullptr;
    const QByteArray barBytes =
        "{\"nombre\":\"Caf\xc3\xa9 \xc3\x91\x61nd\xc3\xba\",\"address\":\"Calle Mayor 1\",\"iduser\":null}";

    // Signed out: the header is there, empty.
    outcomeOf(users.updateUser(bar));
    session.data->entries.insert(SessionStore::kTokenKey, "tok-wire-7");
    testsupport::registerSecret("tok-wire-7");
    outcomeOf(bares.updateMiBar(bar));
    outcomeOf(bares.deleteMiBar(bar));
    outcomeOf(bares.misbares(bar));

    const auto got = server.received();
    ASSERT_EQ(got.size(), 4u);
    const QByteArray paths[] = {"/updateUser", "/misbares", "/misbares", "/misbares"};
    const QByteArray tokens[] = {"", "tok-wire-7", "tok-wire-7", "tok-wire-7"};
    const QByteArray actions[] = {"", "updateMiBar", "deleteMiBar", ""};
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &r = got[i];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, paths[i]);
        EXPECT_EQ(r.body, barBytes);
        EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_TRUE(r.hasHeader("Authorization"));
        EXPECT_EQ(r.header("Authorization"), tokens[i]);
        EXPECT_EQ(r.hasHeader("action"), !actions[i].isEmpty());
        EXPECT_EQ(r.header("action"), actions[i]);
        // Ours first (after Host), in order; after them only what Qt's engine adds to every request.
        QStringList names;
        for (const auto &h : r.headers)
            names << QString::fromLatin1(h.first).toLower();
        EXPECT_EQ(names.takeFirst(), "host");
        QStringList ours{"content-type", "authorization"};
        if (!actions[i].isEmpty())
            ours << "action";
        EXPECT_EQ(names.mid(0, ours.size()), ours);
        QStringList rest = names.mid(ours.size());
        rest.sort();
        EXPECT_EQ(rest, (QStringList{"accept-encoding", "accept-language", "connection", "content-length",
                                     "user-agent"}));
        // One connection per call: the server would have kept each one open for reuse.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(r.connection, got[j].connection);
    }
}

TEST_F(CallTest, NoServiceIsAnError)
{
    int closedPort;
    {
        ScriptedServer gone;
        closedPort = gone.port();
    }
    UserProvider nowhere(ServiceClient(session.store, QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
    testsupport::LogCapture log;
    const Outcome out = outcomeOf(nowhere.loginMap(parse(R"({"email":"a@b.es"})")));
    EXPECT_TRUE(out.error.startsWith("service call /login failed: no reply from the service"))
        << out.error.toStdString();
    EXPECT_TRUE(log.console().isEmpty()) << "no status line without a reply";
}

// The reply's bytes are read off the UI thread; the finished reply must come back to the caller's,
// where the screens and the store live.
TEST_F(CallTest, ReplyComesBackOnTheCallersThread)
{
    server.script({json(R"({"status":"success","mensaje":"ok"})")});
    std::optional<HttpReply> got;
    QThread *doneOn = nullptr;
    httpPost(QUrl(QString::fromLatin1(server.baseUrl() + "/login")), {}, "{}", {}, [&](const HttpReply &r) {
        doneOn = QThread::currentThread();
        got = r;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
    EXPECT_EQ(doneOn, QThread::currentThread());
    EXPECT_TRUE(got->ok()) << got->error.toStdString();
    EXPECT_EQ(got->status, 200);
}

TEST_F(CallTest, ResultForAGoneContextIsDropped)
{
    server.script({json(R"({"status":"success","mensaje":"tarde"})")});
    auto screen = std::make_unique<QObject>();
    QObject survivor;
    bool appliedToGone = false;
    bool failedOnGone = false;
    QString applied;
    QFuture<Json> call = menus.menusProvider.sendMenuToEmail(parse("{}"));
    // as the client attaches them (Qt's own then(context) asserts on a context freed first)
    live::onFailed<ServiceError>(live::then(call, screen.get(), [&](const Json &) { appliedToGone = true; }),
                                 screen.get(), [&](const ServiceError &) { failedOnGone = true; });
    call.then(&survivor, [&](const Json &r) { applied = textMember(r, "mensaje"); });
    screen.reset();
    ASSERT_TRUE(settled(call));
    QCoreApplication::processEvents();
    EXPECT_FALSE(appliedToGone);
    EXPECT_FALSE(failedOnGone);
    EXPECT_EQ(applied, "tarde");
}

} // namespace
