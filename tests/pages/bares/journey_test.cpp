#include "my_app.h"
#include "pages/bares/bares.h"
#include "pages/bares/misbares.h"

#include "bares_support.h"
#include "utils/form_field.h"
#include "utils/icons.h"
#include "utils/menu.h"
#include "utils/screen_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using bares_test::Account;

namespace {

struct App
{
    std::unique_ptr<QWidget> window{MyAppState().build()};
    Navigator *nav = window->findChild<Navigator *>();

    template <class State> State *open(const QString &route)
    {
        nav->top()->frame()->openDrawer();
        PieceButton *entry = Menu::entry(nav->top()->frame()->drawer(), route);
        EXPECT_NE(entry, nullptr) << route.toStdString();
        if (entry)
            QTest::mouseClick(entry, Qt::LeftButton);
        return qobject_cast<State *>(nav->top());
    }
};

void registerBar(BaresState *s, const Json &bar)
{
    // the registration needs the stored user, which is read when the screen opens
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->user().contains("_id"); }, 10000));
    for (const char *key : {"nombre", "tel", "address", "cp"})
        QTest::keyClicks(s->field(key)->edit(), toQString(bar[key]));
    QTest::keyClicks(s->provinceList(), toQString(bar["provincia"]));
    QTest::keyClicks(s->municipioList(), toQString(bar["municipio"]));
    QTest::mouseClick(s->registroButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->messageLine()->text() == "Bar registrado "; }, 10000));
}

} // namespace

TEST(BaresJourney, RegisterTwoEditOneDeleteTheOtherAndOpenTheMenuComposer)
{
    const Account account = Account::signedIn();
    App app;
    app.window->resize(480, 900);
    app.window->show();

    // typed as a person would, ASCII only; "Almaz" jumps to the first town that starts so
    const Json first = {{"nombre", "Casa Burgos"}, {"tel", "947000001"}, {"address", "Calle Lain Calvo 1"},
                        {"cp", "09003"},           {"provincia", "BURGOS"}, {"municipio", "Lerma"}};
    const Json second = {{"nombre", "Bar Numancia"}, {"tel", "975000002"}, {"address", "Plaza Mayor 3"},
                         {"cp", "42002"},            {"provincia", "SORIA"}, {"municipio", "Almaz"}};

    registerBar(app.open<BaresState>("bares"), first);
    registerBar(app.open<BaresState>("bares"), second);

    auto *mis = app.open<MisbaresState>("misbares");
    ASSERT_NE(mis, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mis->items().size() == 2; }, 10000));
    EXPECT_EQ(mis->items()[0].nombre->text(), " Casa Burgos");
    EXPECT_EQ(mis->items()[0].lines[4]->text(), "municipio: Lerma");
    EXPECT_EQ(mis->items()[1].lines[3]->text(), "provincia: SORIA");
    EXPECT_EQ(mis->items()[1].lines[4]->text(), "municipio: Almazán");

    QTest::mouseClick(mis->items()[0].editar, Qt::LeftButton);
    QTest::keyClicks(mis->editField("tel")->edit(), "9");
    QTest::mouseClick(mis->actualizarButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mis->messageLine()->text() == "Bar actualizado "; }, 10000));
    QTest::mouseClick(mis->items()[1].borrar, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mis->messageLine()->text() == "Bar borrado "; }, 10000));

    const Json stored = account.storedBars();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["nombre"], "Casa Burgos");
    EXPECT_EQ(stored[0]["tel"], "9470000019");
    EXPECT_EQ(stored[0]["provincia"], "BURGOS");

    QTest::mouseClick(mis->items()[0].crearMenu, Qt::LeftButton);
    EXPECT_EQ(app.nav->top()->objectName(), "menus");
    EXPECT_NE(app.nav->top(), mis);
}
