// Screens covered by the drawer's pushes: freed once nothing they started is pending, while what their
// calls do on the reply (the session stored, the console lines) still happens.
#include "held_server.h"

#include "my_app.h"
#include "pages/bares/misbares.h"
#include "pages/login/login.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menus.h"
#include "pages/usuario/usuario.h"
#include "providers/memory_stores.h"
#include "providers/settle.h"
#include "support/log_capture.h"
#include "support/typing.h"
#include "utils/form_field.h"
#include "utils/icons.h"
#include "utils/menu.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A screen of the route table whose calls go to the test's server and session.
struct Routed : Screen
{
    explicit Routed(std::function<ScreenState *(const QVariantMap &)> make) : make(std::move(make)) {}
    ScreenState *createState(const QVariantMap &arguments) override { return make(arguments); }
    std::function<ScreenState *(const QVariantMap &)> make;
};

// A held service and a session of the test's own, and the client's routes pointed at them.
struct HeldClient
{
    HeldServer server;
    MemorySession session;
    ServiceClient client() { return ServiceClient(session.store, server.baseUrl()); }

    // The client's own routes, with the screens that call the service pointed at the test's server.
    RouteTable routes()
    {
        const std::map<QString, std::function<ScreenState *(const QVariantMap &)>> calling{
            {QStringLiteral("login"), [this](const QVariantMap &) { return new LoginState({}, client()); }},
            {QStringLiteral("misbares"), [this](const QVariantMap &) { return new MisbaresState(client()); }},
            {QStringLiteral("menus"),
             [this](const QVariantMap &args) { return new MenusState(args, client()); }},
            {QStringLiteral("usuario"), [this](const QVariantMap &) { return new UsuarioState(client()); }},
        };
        RouteTable table = routeTable();
        for (auto &[name, builder] : table)
            if (const auto it = calling.find(name); it != calling.end())
                builder = [make = it->second] { return std::make_unique<Routed>(make); };
        return table;
    }
};

class CoveredScreensTest : public ::testing::Test, public HeldClient
{
public:
    // Opens the drawer of the screen on top and presses the entry of `route`, as a person does.
    static void pressDrawer(Navigator &nav, const QString &route)
    {
        ScreenFrame *frame = nav.top()->frame();
        frame->openDrawer();
        PieceButton *entry = Menu::entry(frame->drawer(), route);
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(entry, Qt::LeftButton);
    }

    static QList<ScreenState *> liveScreens(const Navigator &nav)
    {
        return nav.findChildren<ScreenState *>(Qt::FindDirectChildrenOnly);
    }
};

TEST_F(CoveredScreensTest, TwoHundredPushesKeepAHandfulAndALateSignInWithNothingNewerStoresTheSession)
{
    const QString token = QStringLiteral("tok-covered-1");
    testsupport::registerSecret(token);
    testsupport::registerSecret(QStringLiteral("pw-covered-1"));
    Navigator nav(routes());
    nav.resize(560, 700);
    nav.pushNamed(QStringLiteral("inicio"));
    nav.show();

    pressDrawer(nav, QStringLiteral("login"));
    const QPointer<LoginState> login = qobject_cast<LoginState *>(nav.top());
    ASSERT_NE(login, nullptr);
    QTest::keyClicks(login->emailField()->edit(), QStringLiteral("ana@bar.es"));
    QTest::keyClicks(login->passwordField()->edit(), QStringLiteral("pw-covered-1"));
    login->entrarButton()->click();
    ASSERT_TRUE(server.waitForHeld(1));

    // no other sign-in or sign-out meanwhile (opening LOGIN would be one)
    const QString cycle[] = {"inicio", "registro", "usuario", "bares", "misbares"};
    for (int push = 0; push < 200; ++push) {
        const QString route = cycle[push % 5];
        ASSERT_NO_FATAL_FAILURE(pressDrawer(nav, route));
        QTest::qWait(0); // frees what was let go
        ASSERT_EQ(nav.top()->objectName(), route);
        // under the top, only screens still waiting for a call of theirs; one let go lingers out of
        // the stack a moment, for the screen reader, and is counted below once that is over
        for (ScreenState *s : liveScreens(nav))
            ASSERT_TRUE(s == nav.top() || s->hasPendingCalls() || nav.indexOf(s) < 0)
                << push << ": " << s->objectName().toStdString();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return liveScreens(nav).size() == 2; }, 5000))
        << liveScreens(nav).size() << " screens alive";
    EXPECT_EQ(nav.count(), 2);
    ASSERT_FALSE(login.isNull()) << "its sign-in is still pending";

    server.answer(HeldServer::reply(
        R"({"status":"success","mensaje":"Hola","user":[{"_id":"u1","nombre":"Ana","token":"tok-covered-1"}]})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return login.isNull(); }, 5000)) << "freed once the sign-in is over";
    EXPECT_EQ(valueOf(session.store.readToken()), token);
    const std::optional<Json> user = valueOf(session.store.readUser());
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(textMember(*user, "_id"), QStringLiteral("u1"));
    EXPECT_EQ(liveScreens(nav).size(), 1);
    EXPECT_EQ(nav.top()->objectName(), cycle[199 % 5]);
}

TEST_F(CoveredScreensTest, CoveredComposerStaysUntilItsReplyAndStillWritesItsLines)
{
    Navigator nav(routes());
    nav.resize(560, 700);
    nav.pushNamed(QStringLiteral("menus"), {{QStringLiteral("idbar"), QStringLiteral("b1")}});
    nav.show();
    const QPointer<MenusState> composer = qobject_cast<MenusState *>(nav.top());
    ASSERT_NE(composer, nullptr);
    QTest::keyClicks(composer->nombreField(), QStringLiteral("Del dia"));
    composer->sendButton()->click();
    ASSERT_TRUE(server.waitForHeld(1));

    testsupport::LogCapture log;
    pressDrawer(nav, QStringLiteral("inicio"));
    QTest::qWait(0);
    ASSERT_FALSE(composer.isNull()) << "its call is pending";
    EXPECT_NE(nav.top(), composer.data());
    EXPECT_EQ(nav.count(), 2);

    server.answer(HeldServer::reply(R"({"status":"success","mensaje":"PDF enviado"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return composer.isNull(); }, 5000)) << "freed after the reply";
    EXPECT_EQ(log.console(),
              QStringList({"controller: ", "{nombre: Del dia, tiposPlato: [], fecha: , idBar: b1}"}));
    EXPECT_EQ(nav.count(), 1);
    EXPECT_EQ(nav.top()->objectName(), QStringLiteral("inicio"));
}

// Its library read still runs on the library's thread: the composer stays until that read is in.
TEST_F(CoveredScreensTest, ComposerCoveredAsItOpensIsFreedOnceItsLibraryReadIsIn)
{
    Navigator nav(routes());
    nav.resize(560, 700);
    nav.pushNamed(QStringLiteral("menus"), {{QStringLiteral("idbar"), QStringLiteral("b-cubierto")}});
    nav.show();
    const QPointer<MenusState> composer = qobject_cast<MenusState *>(nav.top());
    ASSERT_NE(composer, nullptr);
    pressDrawer(nav, QStringLiteral("inicio"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return composer.isNull(); }, 5000));
    EXPECT_EQ(nav.count(), 1);
}

struct HeldReplyCase
{
    const char *name;
    bool heldUpdate;    // else a held sign-in
    bool anaSignsIn;    // after the owner opens LOGIN
    const char *token;  // in the store once every reply has arrived
    const char *nombre; // in the stored record and USUARIO's field; nullptr: no record
};

QByteArray signInReply(const char *id, const char *nombre, const char *token)
{
    return HeldServer::reply(
        QStringLiteral(
            R"({"status":"success","mensaje":"Hola","user":[{"_id":"%1","nombre":"%2","tel":"611","token":"%3"}]})")
            .arg(id, nombre, token)
            .toUtf8());
}

// A reply held while the owner signs out, or another person signs in, never writes the earlier session
// back: the store and USUARIO show what the newest action left.
TEST_F(CoveredScreensTest, AHeldReplyNeverBringsBackAnEarlierSession)
{
    const HeldReplyCase cases[] = {
        {"held update, then sign-out", true, false, "", nullptr},
        {"held update, then another person's sign-in", true, true, "tok-ana-2", "Ana"},
        {"held sign-in, then sign-out", false, false, "", nullptr},
    };
    for (const HeldReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *secret : {"tok-eva-2", "tok-ana-2", "pw-held-2"})
            testsupport::registerSecret(secret);
        HeldClient h;
        Navigator nav(h.routes());
        nav.resize(560, 700);
        nav.pushNamed(QStringLiteral("inicio"));
        nav.show();
        auto signIn = [&](const QString &email) {
            const auto *login = qobject_cast<LoginState *>(nav.top());
            ASSERT_NE(login, nullptr);
            QTest::keyClicks(login->emailField()->edit(), email);
            QTest::keyClicks(login->passwordField()->edit(), QStringLiteral("pw-held-2"));
            login->entrarButton()->click();
        };

        QPointer<ScreenState> asked;
        if (c.heldUpdate) {
            settled(h.session.store.saveLogin("tok-eva-2",
                                              Json::parse(R"({"_id":"u-eva","nombre":"Eva","tel":"611"})"),
                                              h.session.store.generation()));
            ASSERT_NO_FATAL_FAILURE(pressDrawer(nav, QStringLiteral("usuario")));
            auto *usuario = qobject_cast<UsuarioState *>(nav.top());
            ASSERT_TRUE(QTest::qWaitFor([&] { return usuario->fieldsArea()->isVisible(); }, 5000));
            QTest::keyClicks(usuario->telField()->edit(), QStringLiteral("7"));
            usuario->actualizarButton()->click();
            asked = usuario;
        } else {
            ASSERT_NO_FATAL_FAILURE(pressDrawer(nav, QStringLiteral("login")));
            ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("eva@bar.es")));
            asked = nav.top();
        }
        ASSERT_TRUE(h.server.waitForHeld(1));
        QTcpSocket *held = h.server.takeHeld();

        testsupport::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(pressDrawer(nav, QStringLiteral("login"))); // signs out
        if (c.anaSignsIn) {
            ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("ana@bar.es")));
            ASSERT_TRUE(h.server.waitForHeld(1));
            h.server.answer(signInReply("u-ana", "Ana", "tok-ana-2"));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return valueOf(h.session.store.readToken()) == "tok-ana-2"; }, 5000));
        }
        held->write(
            c.heldUpdate
                ? HeldServer::reply(
                      R"({"status":"success","mensaje":"Datos actualizados","user":[{"_id":"u-eva","nombre":"Eva","tel":"6117"}]})")
                : signInReply("u-eva", "Eva", "tok-eva-2"));
        held->disconnectFromHost();
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.isNull(); }, 5000)) << "freed once its reply is in";

        EXPECT_EQ(valueOf(h.session.store.readToken()), c.token);
        const std::optional<Json> stored = valueOf(h.session.store.readUser());
        EXPECT_EQ(stored ? textMember(*stored, "nombre") : QStringLiteral("none"),
                  c.nombre ? c.nombre : "none");
        EXPECT_EQ(log.console().filter("its reply is not stored").size(), 1)
            << log.console().join('\n').toStdString();

        ASSERT_NO_FATAL_FAILURE(pressDrawer(nav, QStringLiteral("usuario")));
        auto *usuario = qobject_cast<UsuarioState *>(nav.top());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !usuario->hasPendingCalls(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(usuario->fieldsArea()->isVisible(), c.nombre != nullptr);
        if (c.nombre) {
            EXPECT_EQ(usuario->nombreField()->text(), c.nombre);
        }
    }
}

struct SignInOrderCase
{
    const char *name;
    bool newestFirst;
    bool olderSignsIn, newerSignsIn; // else the service refuses that press
    const char *shown;               // in the message line once both replies are in
    const char *token;               // in the store then
    int notStored;                   // console lines for a sign-in reply that was not stored
};

// Entrar pressed for one address, then again for a corrected one before the first reply. The session
// kept is the newest press's, whichever reply comes first; the older reply is not stored. Once the
// newer press's sign-in is stored, the older reply changes nothing on the screen; until then the
// message line shows the replies as they arrive.
TEST_F(CoveredScreensTest, TheNewestSignInIsKeptWhateverOrderItsRepliesCome)
{
    const SignInOrderCase cases[] = {
        {"two sign-ins, oldest reply first", false, true, true, "Hola Eva", "tok-eva-3", 1},
        {"two sign-ins, newest reply first", true, true, true, "Hola Eva", "tok-eva-3", 1},
        {"older refused, newest reply first", true, false, true, "Hola Eva", "tok-eva-3", 0},
        {"older refused, oldest reply first", false, false, true, "Hola Eva", "tok-eva-3", 0},
        {"newer refused, newest reply first", true, true, false, "Hola Ana", "", 1},
        {"both refused, newest reply first", true, false, false, "Correo o contraseña incorrectos", "", 0},
        {"both refused, oldest reply first", false, false, false, "Cuenta bloqueada", "", 0},
    };
    for (const SignInOrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *secret : {"tok-ana-3", "tok-eva-3", "pw-both-3"})
            testsupport::registerSecret(secret);
        HeldClient h;
        Navigator nav(h.routes());
        nav.resize(560, 700);
        nav.pushNamed(QStringLiteral("inicio"));
        nav.show();
        ASSERT_NO_FATAL_FAILURE(pressDrawer(nav, QStringLiteral("login")));
        auto *login = qobject_cast<LoginState *>(nav.top());
        ASSERT_NE(login, nullptr);
        QTest::keyClicks(login->emailField()->edit(), QStringLiteral("ana@bar.es"));
        QTest::keyClicks(login->passwordField()->edit(), QStringLiteral("pw-both-3"));
        login->entrarButton()->click();
        ASSERT_TRUE(h.server.waitForHeld(1));
        QTcpSocket *older = h.server.takeHeld();
        testsupport::retype(login->emailField()->edit(), QStringLiteral("eva@bar.es"));
        login->entrarButton()->click();
        ASSERT_TRUE(h.server.waitForHeld(1));
        QTcpSocket *newer = h.server.takeHeld();

        testsupport::LogCapture log;
        const struct
        {
            QTcpSocket *socket;
            bool signsIn;
            const char *id, *nombre, *token, *refusal;
        } replies[] = {
            {older, c.olderSignsIn, "u-ana", "Ana", "tok-ana-3", "Correo o contraseña incorrectos"},
            {newer, c.newerSignsIn, "u-eva", "Eva", "tok-eva-3", "Cuenta bloqueada"}};
        const std::vector order = c.newestFirst ? std::vector{1, 0} : std::vector{0, 1};
        for (int i : order) {
            const auto &r = replies[i];
            const QString mensaje =
                r.signsIn ? QStringLiteral("Hola %1").arg(r.nombre) : QString::fromUtf8(r.refusal);
            r.socket->write(HeldServer::reply(
                (r.signsIn
                     ? QStringLiteral(
                           R"({"status":"success","mensaje":"%1","user":[{"_id":"%2","nombre":"%3","token":"%4"}]})")
                           .arg(mensaje, r.id, r.nombre, r.token)
                     : QStringLiteral(R"({"status":"error","mensaje":"%1"})").arg(mensaje))
                    .toUtf8()));
            r.socket->disconnectFromHost();
            if (i == order.front()) {
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return login->messageLine()->text().trimmed() == mensaje; }, 5000))
                    << login->messageLine()->text().toStdString();
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !login->hasPendingCalls(); }, 5000));
        QCoreApplication::processEvents();

        EXPECT_EQ(login->messageLine()->text().trimmed(), QString::fromUtf8(c.shown));
        EXPECT_EQ(valueOf(h.session.store.readToken()), QString::fromUtf8(c.token));
        const std::optional<Json> stored = valueOf(h.session.store.readUser());
        EXPECT_EQ(stored ? textMember(*stored, "_id") : QStringLiteral("none"),
                  *c.token ? QStringLiteral("u-eva") : QStringLiteral("none"));
        EXPECT_EQ(log.console().filter("its reply is not stored").size(), c.notStored)
            << log.console().join('\n').toStdString();
    }
}

} // namespace
