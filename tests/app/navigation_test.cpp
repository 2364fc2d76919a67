#include "my_app.h"
#include "pages/inicio/inicio.h"
#include "utils/menu.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct App
{
    std::unique_ptr<QWidget> window{MyAppState().build()};
    Navigator *nav = window->findChild<Navigator *>();

    PieceButton *drawerEntry(const QString &route) const
    {
        return Menu::entry(nav->top()->frame()->drawer(), route);
    }
};

TEST(Navigation, RouteTableInOrderAndHomeFirst)
{
    QStringList names;
    for (const auto &[name, builder] : routeTable())
        names << name;
    EXPECT_EQ(names, QStringList({"inicio", "registro", "login", "usuario", "bares", "misbares", "menus"}));

    App app;
    ASSERT_EQ(app.nav->count(), 1);
    auto *home = qobject_cast<InicioState *>(app.nav->top());
    ASSERT_NE(home, nullptr);
    for (int i = 1; i <= 9; ++i)
        EXPECT_TRUE(home->cellButton(i)->text().isEmpty());
    EXPECT_EQ(home->winnerText(), QString());
    // the open screen, in Spanish; the platform adds the application's name
    EXPECT_EQ(app.window->windowTitle(), QStringLiteral("3 en raya"));
}

TEST(Navigation, DrawerEntriesPushFreshScreens)
{
    App app;
    app.window->show();
    const std::pair<QString, QString> entries[] = {
        {"inicio", "INICIO"},   {"login", "LOGIN"},      {"registro", "REGISTRO"},
        {"usuario", "USUARIO"}, {"bares", "AÑADIR BAR"}, {"misbares", "MIS BARES"},
    };
    const QString titles[] = {"3 en raya", "LOGIN", "REGISTRO", "USUARIO", "Registro bar", "MIS BARES"};
    for (size_t at = 0; at < std::size(entries); ++at) {
        const auto &[route, label] = entries[at];
        SCOPED_TRACE(route.toStdString());
        const QPointer<ScreenState> below = app.nav->top();
        below->frame()->openDrawer();
        PieceButton *entry = app.drawerEntry(route);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), label);
        QTest::mouseClick(entry, Qt::LeftButton);
        EXPECT_EQ(app.nav->top()->objectName(), route);
        // the window is named by the screen it shows
        EXPECT_EQ(app.window->windowTitle(), titles[at]);
        EXPECT_EQ(app.window->accessibleName(), titles[at] + QStringLiteral(" — Bares"));
        EXPECT_NE(app.nav->top(), below);
        EXPECT_FALSE(app.nav->top()->frame()->isDrawerOpen());
        // nothing can bring the covered screen back: it is freed once its reading of the session is over
        EXPECT_TRUE(QTest::qWaitFor([&] { return below.isNull(); }, 5000));
        EXPECT_EQ(app.nav->count(), 1);
    }
    // the same entry twice pushes twice: a fresh screen each time
    for (int press = 0; press < 2; ++press) {
        ScreenState *before = app.nav->top();
        before->frame()->openDrawer();
        QTest::mouseClick(app.drawerEntry("login"), Qt::LeftButton);
        EXPECT_NE(app.nav->top(), before);
        EXPECT_EQ(app.nav->top()->objectName(), "login");
    }
}

TEST(Navigation, NewHomeOverPlayedBoardStartsEmpty)
{
    App app;
    app.window->show();
    auto *first = qobject_cast<InicioState *>(app.nav->top());
    for (int cell : {1, 4, 2, 5, 3})
        QTest::mouseClick(first->cellButton(cell), Qt::LeftButton);
    ASSERT_EQ(first->winnerText(), QStringLiteral("PLAYER1 is the winner !!"));

    QTest::mouseClick(first->findChild<QWidget *>(QStringLiteral("icono")), Qt::LeftButton);
    ASSERT_TRUE(first->frame()->isDrawerOpen());
    QTest::mouseClick(app.drawerEntry("inicio"), Qt::LeftButton);

    auto *second = qobject_cast<InicioState *>(app.nav->top());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->turno(), QStringLiteral("player1"));
    EXPECT_EQ(second->winnerText(), QString());
    for (int i = 1; i <= 9; ++i)
        EXPECT_TRUE(second->cellButton(i)->text().isEmpty());
}

TEST(Navigation, AppBarOpensDrawerAndEscapeClosesIt)
{
    App app;
    app.window->show();
    ScreenState *login = app.nav->pushNamed(QStringLiteral("login"));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->findChild<QLabel *>(QStringLiteral("appbarTitle"))->text(), QStringLiteral("LOGIN"));
    EXPECT_EQ(login->findChild<QWidget *>(QStringLiteral("appbar"))->height(), ScreenFrame::kAppBarHeight);
    QTest::mouseClick(login->findChild<QWidget *>(QStringLiteral("appbarLeading")), Qt::LeftButton);
    ASSERT_TRUE(login->frame()->isDrawerOpen());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.window.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(login->frame()->isDrawerOpen());
}

} // namespace
