// Screens covered by the drawer's pushes: freed once nothing they started is pending, while what their
// calls do on the reply (the session stored, the console lines) still happens.
#include "held_server.h"

#include "my_app.h"
#include "pages/bares/misbares.h"
#include "pages/login/login.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menus.h"
#include "providers/memory_stores.h"
#include "providers/settle.h"
#include "support/log_capture.h"
#include "utils/form_field.h"
#include "utils/icons.h"
#include "utils/menu.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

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

class CoveredScreensTest : public ::testing::Test
{
public:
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
        };
        RouteTable table = routeTable();
        for (auto &[name, builder] : table)
            if (const auto it = calling.find(name); it != calling.end())
                builder = [make = it->second] { return std::make_unique<Routed>(make); };
        return table;
    }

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

TEST_F(CoveredScreensTest, TwoHundredPushesKeepAHandfulAndALateSignInStillStoresTheSession)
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

    const QString cycle[] = {"inicio", "login", "registro", "usuario", "bares", "misbares"};
    for (int push = 0; push < 200; ++push) {
        const QString route = cycle[push % 6];
        ASSERT_NO_FATAL_FAILURE(pressDrawer(nav, route));
        QTest::qWait(0); // frees what was let go
        ASSERT_EQ(nav.top()->objectName(), route);
        // under the top, only screens still waiting for a call of theirs
        for (ScreenState *s : liveScreens(nav))
            ASSERT_TRUE(s == nav.top() || s->hasPendingCalls())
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
    EXPECT_EQ(nav.top()->objectName(), cycle[199 % 6]);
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

} // namespace
