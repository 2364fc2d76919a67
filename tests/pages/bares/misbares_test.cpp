#include "pages/bares/misbares.h"

#include "bares_support.h"
#include "providers/memory_stores.h"
#include "providers/scripted_server.h"
#include "support/log_capture.h"
#include "utils/form_field.h"
#include "utils/icons.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using bares_test::Account;

namespace {

const Json kBarA = {{"nombre", "Casa Pepe"}, {"tel", "947111222"},    {"address", "Plaza Mayor 2"},
                    {"cp", "09001"},         {"provincia", "BURGOS"}, {"municipio", "Lerma"}};
// no province chosen, so no provincia or municipio key
const Json kBarB = {
    {"nombre", "El Rincón"}, {"tel", "975333444"}, {"address", "Calle Real 5"}, {"cp", "42001"}};

std::unique_ptr<MisbaresState> openScreen(ServiceClient client = ServiceClient())
{
    auto state = std::make_unique<MisbaresState>(std::move(client));
    state->resize(480, 900);
    state->show();
    return state;
}

bool waitForItems(const MisbaresState &s, size_t count)
{
    return QTest::qWaitFor([&] { return s.items().size() == count; }, 10000);
}

bool waitForMessage(const MisbaresState &s, const QString &mensaje)
{
    return QTest::qWaitFor([&] { return s.messageLine()->text() == mensaje + " "; }, 10000);
}

QStringList shown(const MisbaresState::BarItem &item)
{
    QStringList texts{item.nombre->text()};
    for (const QLabel *line : item.lines)
        texts << line->text();
    return texts;
}

// Stands in for the menu composer: keeps the arguments it was opened with.
struct MenusRecorder : Screen
{
    static inline QVariantMap arguments;
    ScreenState *createState(const QVariantMap &args) override
    {
        arguments = args;
        return new ScreenState;
    }
};

} // namespace

TEST(Misbares, UserWithoutBarsSeesNoHayBares)
{
    Account::signedIn();
    auto s = openScreen();
    QTest::qWait(300);
    EXPECT_TRUE(s->noHayBares()->isVisible());
    EXPECT_EQ(s->noHayBares()->text(), "no hay bares");
    EXPECT_TRUE(s->messageLine()->isVisible());
    EXPECT_TRUE(s->messageLine()->text().trimmed().isEmpty());
    EXPECT_FALSE(s->editForm()->isVisible());
    EXPECT_TRUE(s->items().empty());
}

TEST(Misbares, RefusedListShowsItsMessageAndNoBar)
{
    const Account account = Account::signedIn();
    account.addBar(kBarA);
    account.saveSession(QStringLiteral("not-a-session-token"));
    auto s = openScreen();
    ASSERT_TRUE(waitForMessage(*s, "La sesión no es válida: inicia sesión de nuevo"));
    EXPECT_TRUE(s->items().empty());
    EXPECT_TRUE(s->bares().empty());
    EXPECT_TRUE(s->noHayBares()->isVisible());
}

TEST(Misbares, EditFollowsTheSecondBarAndTheListFollowsTheTyping)
{
    const Account account = Account::signedIn();
    const Json a = account.addBar(kBarA);
    const Json b = account.addBar(kBarB);
    testsupport::LogCapture log;
    auto s = openScreen();
    ASSERT_TRUE(waitForItems(*s, 2));
    EXPECT_EQ(shown(s->items()[0]), QStringList({" Casa Pepe", "tel: 947111222", "dirección: Plaza Mayor 2",
                                                 "CP: 09001", "provincia: BURGOS", "municipio: Lerma"}));
    // keys the record lacks show as nothing after their label
    EXPECT_EQ(shown(s->items()[1]).mid(4), QStringList({"provincia: ", "municipio: "}));
    // each button names its bar for a screen reader; what it shows stays
    EXPECT_EQ(s->items()[0].editar->accessibleName(), "Editar Casa Pepe");
    EXPECT_EQ(s->items()[0].editar->toolTip(), "Editar");
    EXPECT_EQ(s->items()[0].borrar->accessibleName(), "Borrar Casa Pepe");
    EXPECT_EQ(s->items()[0].borrar->toolTip(), "Borrar");
    EXPECT_EQ(s->items()[1].crearMenu->accessibleName(), "CREAR MENÚ para El Rincón");
    EXPECT_EQ(s->items()[0].crearMenu->text(), "CREAR MENÚ");
    bares_test::screenshot(s.get(), "misbares_list");

    QTest::mouseClick(s->items()[0].editar, Qt::LeftButton);
    ASSERT_TRUE(s->editForm()->isVisible());
    EXPECT_EQ(s->editField("nombre")->text(), "Casa Pepe");
    QTest::mouseClick(s->items()[1].editar, Qt::LeftButton);
    const std::pair<const char *, const char *> second[] = {
        {"nombre", "El Rincón"}, {"tel", "975333444"}, {"address", "Calle Real 5"}, {"cp", "42001"}};
    for (const auto &[key, text] : second)
        EXPECT_EQ(s->editField(key)->text(), QString::fromUtf8(text)) << key;

    QLineEdit *nombre = s->editField("nombre")->edit();
    nombre->setFocus();
    QTest::keyClicks(nombre, " II");
    // the list item shows the typing at once; the field keeps focus and cursor
    EXPECT_EQ(s->items()[1].nombre->text(), " El Rincón II");
    EXPECT_EQ(s->items()[0].nombre->text(), " Casa Pepe");
    EXPECT_EQ(s->items()[1].borrar->accessibleName(), "Borrar El Rincón II");
    // a name shared by two bars is told apart by the bars' places in the list
    QTest::keyClick(nombre, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(nombre, "Casa Pepe");
    EXPECT_EQ(s->items()[0].editar->accessibleName(), "Editar Casa Pepe (1)");
    EXPECT_EQ(s->items()[1].editar->accessibleName(), "Editar Casa Pepe (2)");
    QTest::keyClick(nombre, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(nombre, "El Rinc");
    QTest::sendKeyEvent(QTest::Click, nombre, Qt::Key_unknown, QStringLiteral("ó"), {});
    QTest::keyClicks(nombre, "n II");
    ASSERT_EQ(nombre->text(), "El Rincón II");
    EXPECT_TRUE(nombre->hasFocus());
    EXPECT_EQ(nombre->cursorPosition(), nombre->text().size());
    QTest::keyClicks(s->editField("cp")->edit(), "9");
    EXPECT_EQ(s->items()[1].lines[2]->text(), "CP: 420019");
    bares_test::screenshot(s.get(), "misbares_edit");

    QTest::mouseClick(s->actualizarButton(), Qt::LeftButton);
    // typed while the update travels: kept, as the field still shows it
    QTest::keyClicks(s->editField("address")->edit(), " bis");
    ASSERT_TRUE(waitForMessage(*s, "Bar actualizado"));
    ASSERT_FALSE(log.console().isEmpty());
    EXPECT_TRUE(
        log.console().first().startsWith("misbares 143: {_id: " + textMember(b, "_id") +
                                         ", nombre: El Rincón II, tel: 975333444, address: Calle Real 5, "
                                         "cp: 420019"))
        << log.console().first().toStdString();
    const Json stored = account.storedBars();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["nombre"], "Casa Pepe");
    EXPECT_EQ(stored[1]["nombre"], "El Rincón II");
    EXPECT_EQ(stored[1]["cp"], "420019");
    EXPECT_EQ(s->items()[1].lines[1]->text(), "dirección: Calle Real 5 bis");

    // the entry is now the service's record: the list still follows the typing, and a second
    // update sends the record with its mensaje
    EXPECT_EQ(s->barEdit(), &s->bares()[1]);
    QTest::keyClicks(nombre, "I");
    EXPECT_EQ(s->items()[1].nombre->text(), " El Rincón III");
    log.clear();
    QTest::mouseClick(s->actualizarButton(), Qt::LeftButton);
    ASSERT_FALSE(log.console().isEmpty());
    EXPECT_TRUE(
        log.console().first().contains("nombre: El Rincón III, tel: 975333444, address: Calle Real 5 bis"))
        << log.console().first().toStdString();
    EXPECT_TRUE(log.console().first().contains("mensaje: Bar actualizado"))
        << log.console().first().toStdString();
}

TEST(Misbares, RefusedUpdateKeepsTheBarAndDeleteLeavesItListed)
{
    const Account account = Account::signedIn();
    const Json a = account.addBar(kBarA);
    account.addBar(kBarB);
    auto s = openScreen();
    ASSERT_TRUE(waitForItems(*s, 2));

    // gone at the service behind the screen's back: the update is refused
    testsupport::StandIn::shared().post(QStringLiteral("/misbares"), a, account.token, "deleteMiBar");
    QTest::mouseClick(s->items()[0].editar, Qt::LeftButton);
    QTest::keyClicks(s->editField("tel")->edit(), "0");
    QTest::mouseClick(s->actualizarButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForMessage(*s, "No se encontró el bar entre los tuyos"));
    ASSERT_NE(s->barEdit(), nullptr);
    EXPECT_EQ(s->barEdit(), &s->bares()[0]);
    EXPECT_EQ(s->barEdit()->value("nombre", ""), "Casa Pepe");
    EXPECT_EQ(s->barEdit()->value("tel", ""), "9471112220");
    EXPECT_EQ(s->editField("tel")->text(), "9471112220");

    QTest::mouseClick(s->items()[1].borrar, Qt::LeftButton);
    ASSERT_TRUE(waitForMessage(*s, "Bar borrado"));
    EXPECT_TRUE(account.storedBars().empty());
    ASSERT_EQ(s->items().size(), 2u);
    EXPECT_EQ(s->items()[1].nombre->text(), " El Rincón");
    // still listed, so it can be deleted again: the service no longer knows it
    QTest::mouseClick(s->items()[1].borrar, Qt::LeftButton);
    EXPECT_TRUE(waitForMessage(*s, "No se encontró el bar entre los tuyos"));
}

TEST(Misbares, CrearMenuOpensMenusWithTheItemsId)
{
    const Account account = Account::signedIn();
    const Json a = account.addBar(kBarA);
    account.addBar(kBarB);
    Navigator nav({{QStringLiteral("misbares"), [] { return std::make_unique<Misbares>(); }},
                   {QStringLiteral("menus"), [] { return std::make_unique<MenusRecorder>(); }}});
    nav.resize(480, 900);
    nav.show();
    auto *s = qobject_cast<MisbaresState *>(nav.pushNamed(QStringLiteral("misbares")));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(waitForItems(*s, 2));
    // whatever bar is under edit
    QTest::mouseClick(s->items()[1].editar, Qt::LeftButton);
    QTest::mouseClick(s->items()[0].crearMenu, Qt::LeftButton);
    EXPECT_EQ(nav.top()->objectName(), "menus");
    // the composer is heard by the bar's name, and suggests a language for the printed menu from its
    // province; only the id is sent
    EXPECT_EQ(MenusRecorder::arguments, QVariantMap({{"idbar", textMember(a, "_id")},
                                                     {"bar", textMember(a, "nombre").trimmed()},
                                                     {"provincia", textMember(a, "provincia")}}));
    // covered, and its calls are over: the list screen is freed
    EXPECT_TRUE(QTest::qWaitFor([&] { return nav.count() == 1; }, 5000));
}

TEST(Misbares, UnreachableServiceWritesTheConsoleAndKeepsTheScreen)
{
    Account::signedIn();
    testsupport::LogCapture log;
    auto s = openScreen(ServiceClient(SessionStore::instance(), QStringLiteral("http://127.0.0.1:1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.console().isEmpty(); }, 10000));
    EXPECT_TRUE(log.console().first().contains("/misbares")) << log.console().first().toStdString();
    EXPECT_TRUE(s->noHayBares()->isVisible());
    EXPECT_TRUE(s->messageLine()->text().trimmed().isEmpty());
}

// A long list makes only the bars near the part in view, yet every bar is there for the scroll bar
// and the keyboard, in list order.
TEST(Misbares, LongListBuildsWhatIsInViewAndTabWalksEveryBarInOrder)
{
    constexpr int kBars = 300;
    Json bares = Json::array();
    for (int i = 0; i < kBars; ++i)
        bares.push_back(
            {{"_id", "b" + std::to_string(i)}, {"nombre", "Bar " + std::to_string(i)}, {"cp", "09001"}});
    ScriptedServer server;
    const Json reply{{"status", "success"}, {"mensaje", "ok"}, {"bares", bares}};
    server.script({{200, "application/json", QByteArray::fromStdString(reply.dump())}});
    MemorySession session;
    session.data->entries.insert(SessionStore::kUserKey, QStringLiteral(R"({"_id":"u1"})"));
    auto s = openScreen(ServiceClient(session.store, QString::fromLatin1(server.baseUrl())));
    s->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    ASSERT_TRUE(waitForItems(*s, kBars));
    QCoreApplication::processEvents();
    const auto built = [&] {
        return std::count_if(s->items().begin(), s->items().end(), [](const auto &item) { return item.box; });
    };
    EXPECT_GT(built(), 0);
    EXPECT_LT(built(), 20) << "only what is in view, and a little around it";

    // Tab from the first bar goes through each bar, heard whole, and its three buttons in turn, well past
    // the bars first built
    s->items()[0].box->setFocus(Qt::TabFocusReason);
    for (size_t bar = 0; bar < 40; ++bar) {
        const MisbaresState::BarItem &item = s->items()[bar];
        for (QWidget *expected :
             {item.box, static_cast<QWidget *>(item.editar), static_cast<QWidget *>(item.borrar),
              static_cast<QWidget *>(item.crearMenu)}) {
            ASSERT_NE(expected, nullptr) << "bar " << bar;
            ASSERT_EQ(QApplication::focusWidget(), expected) << "bar " << bar;
            EXPECT_FALSE(expected->visibleRegion().isEmpty()) << "scrolled into view, bar " << bar;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), s->items()[39].borrar);

    // the end of the list, reached with the scroll bar, shows its own bars
    QScrollBar *scroll = s->findChild<QScrollArea *>(QStringLiteral("misbaresScroll"))->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    QCoreApplication::processEvents();
    const MisbaresState::BarItem &last = s->items()[kBars - 1];
    ASSERT_NE(last.box, nullptr);
    EXPECT_EQ(last.nombre->text(), QStringLiteral(" Bar %1").arg(kBars - 1));
    EXPECT_EQ(last.lines[2]->text(), QStringLiteral("CP: 09001"));
    EXPECT_FALSE(last.nombre->visibleRegion().isEmpty());
    EXPECT_LT(built(), 100) << "not every bar on the way";
}

// A list of many bars through the real call: the first bars show, and the last one once scrolled to;
// bars of one name are told apart across the whole list, and the window answers a timer meanwhile.
TEST(Misbares, ManyBarsShowFirstAndLastWhileTheWindowAnswers)
{
    constexpr int kBars = 20000;
    Json bares = Json::array();
    for (int i = 0; i < kBars; ++i)
        bares.push_back({{"_id", "b" + std::to_string(i)},
                         {"nombre", "Bar " + std::to_string(i)},
                         {"tel", "947111222"},
                         {"cp", "09001"}});
    bares.front()["nombre"] = bares.back()["nombre"] = "Casa Pepe";
    ScriptedServer server;
    const Json reply{{"status", "success"}, {"mensaje", "ok"}, {"bares", bares}};
    server.script({{200, "application/json", QByteArray::fromStdString(reply.dump())}});
    MemorySession session;
    session.data->entries.insert(SessionStore::kUserKey, QStringLiteral(R"({"_id":"u1"})"));

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    auto s = openScreen(ServiceClient(session.store, QString::fromLatin1(server.baseUrl())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s->items().empty() && s->items()[0].box; }, 30000));
    EXPECT_GT(ticks, 0) << "the timer ran while the list came";
    EXPECT_EQ(s->items().size(), size_t(kBars));
    EXPECT_EQ(s->items()[0].nombre->text(), " Casa Pepe");
    EXPECT_EQ(s->items()[0].editar->accessibleName(), "Editar Casa Pepe (1)");
    EXPECT_FALSE(s->items()[0].nombre->visibleRegion().isEmpty());

    QScrollBar *scroll = s->findChild<QScrollArea *>(QStringLiteral("misbaresScroll"))->verticalScrollBar();
    const int ticksAtTheEnd = ticks;
    // to the end, again as long as the body's length is still being laid out
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            scroll->setValue(scroll->maximum());
            return s->items().back().box && ticks > ticksAtTheEnd;
        },
        10000));
    const MisbaresState::BarItem &last = s->items().back();
    EXPECT_EQ(shown(last), QStringList({" Casa Pepe", "tel: 947111222", "dirección: ", "CP: 09001",
                                        "provincia: ", "municipio: "}));
    EXPECT_EQ(last.borrar->accessibleName(), QStringLiteral("Borrar Casa Pepe (%1)").arg(kBars));
    EXPECT_FALSE(last.nombre->visibleRegion().isEmpty());
}
