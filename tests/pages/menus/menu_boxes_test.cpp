// The composer's check boxes (what the price includes, the page's languages) changed every way a box
// can change: a screen reader's Toggle or Press action, code, and showing a kept choice, which is not
// the owner's change; and a box ticked before the bar's kept choice has been read.
#include "pages/menus/includes_row.h"
#include "pages/menus/language_choice.h"
#include "pages/menus/composer_fixture.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menu_translations.h"
#include "pages/menus/menus.h"
#include "providers/app_services.h"
#include "providers/menu_library.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

QString includesOf(const Json &menu)
{
    const auto it = menu.find("incluye");
    return it == menu.end() ? QStringLiteral("none") : QString::fromStdString(it->dump());
}

QStringList fieldNames(menus::TranslationFields *fields)
{
    QStringList names;
    if (!fields->isHidden())
        for (int k = 0; k < fields->fieldCount(); ++k)
            names << fields->field(k)->accessibleName();
    return names;
}

// One way of changing a box, which leaves it as `on`, or as it was when the change is refused.
struct Way
{
    const char *name;
    std::function<void(QCheckBox *, bool on)> change;
};

void act(QCheckBox *box, const QString &action)
{
    QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(box)->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(action);
    // Press is a click shown pressed for a moment, then made
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box->isDown(); }, 5000));
}

const Way kWays[] = {
    {"a screen reader's Toggle",
     [](QCheckBox *box, bool on) {
         if (box->isChecked() != on)
             act(box, QAccessibleActionInterface::toggleAction());
     }},
    {"a screen reader's Press",
     [](QCheckBox *box, bool on) {
         if (box->isChecked() != on)
             act(box, QAccessibleActionInterface::pressAction());
     }},
    {"setChecked", [](QCheckBox *box, bool on) { box->setChecked(on); }},
};

class MenuBoxes : public ComposerFixture
{
protected:
    // The composer of `idBar` in a bar of `provincia`; with `settled`, once the bar's kept menus and
    // languages have been read and shown.
    MenusState *open(const QString &idBar, const QString &provincia, bool settled = true)
    {
        ComposerFixture::open(idBar, {{QStringLiteral("provincia"), provincia}}, settled);
        m_state->resize(640, 760);
        return m_state.get();
    }
    static void settle(const QString &idBar) { settleLibrary(idBar); }
};

TEST_F(MenuBoxes, EveryWayOfChangingABoxActsAsAPress)
{
    const QString refusal = QStringLiteral("Dos idiomas como máximo: quita uno antes de añadir Català");
    int n = 0;
    for (const Way &way : kWays) {
        SCOPED_TRACE(way.name);
        const QString bar = QStringLiteral("bar-box-%1").arg(++n);
        MenusState *s = open(bar, QStringLiteral("GIRONA"));

        menus::IncludesRow *includes = s->includesRow();
        way.change(includes->box(0), true);
        way.change(includes->box(2), true);
        way.change(includes->box(3), true);
        way.change(includes->box(0), false);
        EXPECT_EQ(includesOf(s->menuRecord()), R"(["postre","café"])");

        menus::LanguageChoice *choice = s->languageChoice();
        way.change(choice->box("en"), true);
        EXPECT_EQ(fieldNames(s->nombreTranslations()), QStringList{"NOMBRE en English"});
        way.change(choice->box("fr"), true);
        EXPECT_EQ(fieldNames(s->nombreTranslations()),
                  QStringList({"NOMBRE en English", "NOMBRE en Français"}));
        // a third, the province's own, is refused: the box goes back, the owner hears why once, and the
        // suggestion is not taken as turned down
        way.change(choice->box("ca"), true);
        EXPECT_FALSE(choice->box("ca")->isChecked());
        EXPECT_EQ(saidLately(s->window()).count(refusal), 1);
        EXPECT_EQ(s->printLanguages(), QStringList({"en", "fr"}));
        EXPECT_EQ(shelfOf(bar).languages, PageLanguages({{"en", "fr"}, ""}));
        way.change(choice->box("en"), false);
        EXPECT_EQ(fieldNames(s->nombreTranslations()), QStringList{"NOMBRE en Français"});
        EXPECT_TRUE(choice->suggestionLine()->isVisible());
        EXPECT_EQ(shelfOf(bar).languages, PageLanguages({{"fr"}, ""}));
    }
}

// What the screen shows of a kept choice or a kept menu is not the owner's change: nothing is said
// to be changed and nothing is written back.
TEST_F(MenuBoxes, ShowingWhatWasKeptChangesNothing)
{
    const QString bar = QStringLiteral("bar-kept");
    const MenuLibrary library{Json(toStd(bar))};
    library.setLanguages({{"en", "fr"}, "ca"});
    AppServices::instance().settleLibrary();
    const quint64 orden = shelfOf(bar).orden;

    MenusState *s = open(bar, QStringLiteral("GIRONA"));
    EXPECT_TRUE(s->languageChoice()->box("en")->isChecked());
    EXPECT_TRUE(s->languageChoice()->box("fr")->isChecked());
    EXPECT_EQ(fieldNames(s->nombreTranslations()), QStringList({"NOMBRE en English", "NOMBRE en Français"}));
    EXPECT_TRUE(saidLately(s->window()).isEmpty());
    EXPECT_EQ(shelfOf(bar).orden, orden);

    QSignalSpy ticks(s->includesRow(), &menus::IncludesRow::tickedChanged);
    s->useMenu(Json::parse(R"({"nombre":"Lunes","tiposPlato":[],"incluye":["pan","café"]})"));
    EXPECT_EQ(s->includesRow()->ticked(), QStringList({"pan", "café"}));
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_EQ(includesOf(s->menuRecord()), R"(["pan","café"])");
}

// A box ticked while the bar's kept choice is still being read: the read, from before the tick, does
// not undo it, and the file ends with what the screen shows.
TEST_F(MenuBoxes, ABoxTickedBeforeTheKeptChoiceArrivesStaysTicked)
{
    const struct
    {
        const char *what;
        PageLanguages kept, shown;
        bool offered; // the province's suggestion stands
    } cases[] = {
        {"the suggestion turned down before", {{}, "ca"}, {{"en"}, "ca"}, false},
        {"another language kept", {{"fr"}, ""}, {{"en"}, ""}, true},
        {"nothing kept", {}, {{"en"}, ""}, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString bar = QStringLiteral("bar-early-%1").arg(++n);
        const MenuLibrary library{Json(toStd(bar))};
        library.setLanguages(c.kept);
        library.saveDraft(menuOf(Json{{"nombre", "x"}, {"tiposPlato", Json::array()}}),
                          QDateTime::currentDateTimeUtc());
        AppServices::instance().settleLibrary();
        // held, the library keeps the composer's read waiting
        QLockFile held(library.path() + QStringLiteral(".lock"));
        ASSERT_TRUE(held.lock());
        MenusState *s = open(bar, QStringLiteral("GIRONA"), false);
        QCheckBox *en = s->languageChoice()->box("en");
        kWays[0].change(en, true);
        EXPECT_EQ(fieldNames(s->nombreTranslations()), QStringList{"NOMBRE en English"});
        held.unlock();
        settle(bar);

        EXPECT_TRUE(en->isChecked());
        EXPECT_EQ(s->languageChoice()->languages(), c.shown);
        EXPECT_EQ(s->printLanguages(), c.shown.chosen);
        EXPECT_EQ(fieldNames(s->nombreTranslations()), QStringList{"NOMBRE en English"});
        EXPECT_EQ(s->languageChoice()->suggestionLine()->isVisible(), c.offered);
        AppServices::instance().settleLibrary();
        EXPECT_EQ(shelfOf(bar).languages, c.shown);
    }
}

} // namespace
