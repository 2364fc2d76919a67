#include "pages/bares/bares.h"

#include "bares_support.h"
#include "support/log_capture.h"
#include "utils/form_field.h"
#include "utils/screen_frame.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>

using bares_test::Account;

namespace {

// The caller owns the returned screen, which goes away with the pointer at the end of the test.
// The client is a parameter so that a test can point the screen at a service that does not answer.
std::unique_ptr<BaresState> openScreen(ServiceClient client = ServiceClient())
{
    auto state = std::make_unique<BaresState>(std::move(client));
    state->resize(480, 860);
    state->show();
    return state;
}

void waitForUser(const BaresState &s, const Account &a)
{
    // Until the user is loaded, the lookup falls back to null and the comparison fails, so the
    // wait goes on. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.user().value("_id", Json()) == a.user["_id"]; }, 10000));
}

void fillForm(BaresState &s, const char *nombre)
{
    // Fills the four required fields and leaves both lists alone. The keys add to what a field
    // holds, so this expects a fresh form.
    QTest::keyClicks(s.field("nombre")->edit(), QString::fromLatin1(nombre));
    QTest::keyClicks(s.field("tel")->edit(), QStringLiteral("947000111"));
    QTest::keyClicks(s.field("address")->edit(), QStringLiteral("Calle Mayor 1"));
    QTest::keyClicks(s.field("cp")->edit(), QStringLiteral("09001"));
}

QString accessibleText(QWidget *w, QAccessible::Text t = QAccessible::Name)
{
    // Asks for what a screen reader would be told: the name by default, or the value when the
    // caller passes that role.
    return QAccessible::queryAccessibleInterface(w)->text(t);
}

QStringList choicesOf(const QComboBox *list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->itemText(row);
    return items;
}

// A person's typing in a closed list: letters typed together jump to the first choice they begin,
// so a new word waits for the list to forget the last one.
void typeInto(QComboBox *list, const char *text)
{
    // The list joins letters typed within this interval into one search text. The extra 50 ms
    // makes sure the interval has run out.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(list, QString::fromLatin1(text));
}

bool waitForMessage(const BaresState &s, const QString &mensaje)
{
    // The screen shows the service's message with one blank after it, so the comparison adds the
    // same blank.
    return QTest::qWaitFor([&] { return s.messageLine()->isVisible() && s.messageLine()->text() == mensaje + " "; },
                           10000);
}

} // namespace

TEST(Bares, EmptyFormShowsTheFourMessagesAndSendsNothing)
{
    const Account account = Account::signedIn();
    testsupport::LogCapture log;
    auto s = openScreen();
    EXPECT_TRUE(s->noMensajeLine()->isVisible());
    EXPECT_EQ(s->noMensajeLine()->text(), "no mensaje");
    EXPECT_FALSE(s->messageLine()->isVisible());
    // a screen reader hears each list by its field and what it shows; the municipality list waits
    EXPECT_EQ(accessibleText(s->provinceList()), "Provincia");
    EXPECT_EQ(accessibleText(s->provinceList(), QAccessible::Value), "Selecciona una provincia");
    EXPECT_FALSE(s->municipioList()->isVisible());

    // a field typed into and emptied again fails like an untouched one
    QTest::keyClicks(s->field("tel")->edit(), "9");
    QTest::keyClick(s->field("tel")->edit(), Qt::Key_Backspace);
    QTest::mouseClick(s->registroButton(), Qt::LeftButton);
    const std::pair<const char *, const char *> expected[] = {
        {"nombre", "Escribe el nombre"},
        {"tel", "Escribe tu teléfono"},
        {"address", "Escribe tu dirección"},
        {"cp", "Escribe tu código postal"},
    };
    for (const auto &[key, message] : expected)
        EXPECT_EQ(s->field(key)->errorText(), QString::fromUtf8(message)) << key;
    // Emptying the field leaves an empty `tel` in the record instead of removing the member, and
    // it must still count as missing.
    EXPECT_EQ(s->bar().value("tel", Json()), "");
    bares_test::screenshot(s.get(), "bares_errors");

    // Nothing can be waited for when nothing should happen, so a stray request gets 200 ms to show
    // before the checks below.
    QTest::qWait(200);
    EXPECT_EQ(s->frame()->snackBarText(), QString());
    EXPECT_TRUE(log.dev().isEmpty());
    // Asks the service itself, so this holds whatever the screen shows.
    EXPECT_TRUE(account.storedBars().empty());
    EXPECT_TRUE(s->noMensajeLine()->isVisible());
}

TEST(Bares, RegistersWithoutProvinceAndShowsTheServiceMessage)
{
    const Account account = Account::signedIn();
    testsupport::LogCapture log;
    auto s = openScreen();
    bares_test::screenshot(s.get(), "bares_empty");
    // The user's `_id` becomes the `iduser` of the bar, so the user has to be loaded before the
    // form is sent.
    waitForUser(*s, account);
    fillForm(*s, "Bar Sol");
    // Return in a field presses REGISTRO
    QTest::keyClick(s->field("cp")->edit(), Qt::Key_Return);
    EXPECT_EQ(s->frame()->snackBarText(), "Enviando datos");
    ASSERT_TRUE(waitForMessage(*s, "Bar registrado"));
    EXPECT_FALSE(s->noMensajeLine()->isVisible());

    // The logged form has just the four typed members; `iduser` is not among them, although the
    // screen's record has it, as checked below.
    EXPECT_EQ(log.dev(), QStringList({"{nombre: Bar Sol, tel: 947000111, address: Calle Mayor 1, cp: 09001}"}));
    const Json stored = account.storedBars();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["nombre"], "Bar Sol");
    // The postal code travels as text; as a number, 09001 would lose its leading zero.
    EXPECT_EQ(stored[0]["cp"], "09001");
    // With no province chosen, both members are absent. That differs from the next test, where a
    // chosen province sends `municipio` as an empty text.
    EXPECT_FALSE(stored[0].contains("provincia"));
    EXPECT_FALSE(stored[0].contains("municipio"));
    // the form keeps its text and the record keeps iduser
    EXPECT_EQ(s->bar()["iduser"], account.user["_id"]);
    EXPECT_EQ(s->field("nombre")->text(), "Bar Sol");
}

TEST(Bares, ChangingProvinceResetsTheMunicipioAndSendsItEmpty)
{
    const Account account = Account::signedIn();
    auto s = openScreen();
    waitForUser(*s, account);
    fillForm(*s, "Bar Castilla");

    // typed letters jump through the lists
    QTest::keyClicks(s->provinceList(), "BURGOS");
    // The first letters may pass through other provinces, so the checks look at the state after
    // the whole word is typed.
    EXPECT_EQ(s->provinceList()->currentText(), "BURGOS");
    EXPECT_EQ(s->bar()["provincia"], "BURGOS");
    // Choosing a province sets `municipio` to an empty text at once, before any town is picked.
    EXPECT_EQ(s->bar()["municipio"], "");
    ASSERT_TRUE(s->municipioList()->isVisible());
    EXPECT_EQ(s->municipioList()->shownText(), "Selecciona Municipio");
    EXPECT_EQ(accessibleText(s->municipioList()), "Municipio");
    EXPECT_EQ(accessibleText(s->municipioList(), QAccessible::Value), "Selecciona Municipio");
    // The town choices must be those of the province just chosen, in the same order.
    EXPECT_EQ(choicesOf(s->municipioList()), townChoices(provinciaPorNombre("BURGOS")));

    QTest::keyClicks(s->municipioList(), "Lerma");
    EXPECT_EQ(s->bar()["municipio"], "Lerma");
    EXPECT_EQ(s->municipioLabel(), "Lerma");
    EXPECT_EQ(s->municipioList()->currentText(), "Lerma");
    // after a choice the list is still heard as the town, with the town chosen
    EXPECT_EQ(accessibleText(s->municipioList()), "Municipio");
    EXPECT_EQ(accessibleText(s->municipioList(), QAccessible::Value), "Lerma");
    bares_test::screenshot(s.get(), "bares_province");

    // This list was typed into before. Without the pause in typeInto the search text could run on
    // as BURGOSSORIA and match nothing.
    typeInto(s->provinceList(), "SORIA");
    EXPECT_EQ(s->bar()["provincia"], "SORIA");
    // Lerma belongs to the old province, so the change must clear it from the record, the label
    // and the list alike.
    EXPECT_EQ(s->bar()["municipio"], "");
    EXPECT_EQ(s->municipioLabel(), "Selecciona Municipio");
    EXPECT_EQ(s->municipioList()->shownText(), "Selecciona Municipio");
    EXPECT_EQ(choicesOf(s->municipioList()), townChoices(provinciaPorNombre("SORIA")));

    QTest::mouseClick(s->registroButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForMessage(*s, "Bar registrado"));
    const Json stored = account.storedBars();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["provincia"], "SORIA");
    EXPECT_EQ(stored[0]["municipio"], "");
}

TEST(Bares, UnreachableServiceWritesTheConsoleAndKeepsTheScreen)
{
    // Called for the session it stores; the account itself is not needed here.
    Account::signedIn();
    testsupport::LogCapture log;
    auto s = openScreen(ServiceClient(SessionStore::instance(), QStringLiteral("http://127.0.0.1:1")));
    fillForm(*s, "Bar Nadie");
    QTest::mouseClick(s->registroButton(), Qt::LeftButton);
    // A failed connection shows no message on the screen, so the console line is the sign that the
    // attempt is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.console().isEmpty(); }, 10000));
    EXPECT_TRUE(log.console().first().contains("/registrobar")) << log.console().first().toStdString();
    EXPECT_TRUE(s->noMensajeLine()->isVisible());
    EXPECT_FALSE(s->messageLine()->isVisible());
    EXPECT_EQ(s->field("nombre")->text(), "Bar Nadie");
}

namespace {

// The wheel over a list that has no focus, as a person's wheel arrives: what the list leaves goes on to
// the form underneath. Gives how far the form scrolled.
int wheelOver(QWidget *list, QScrollArea *scroll)
{
    QScrollBar *bar = scroll->verticalScrollBar();
    const int before = bar->value();
    const QPoint at = list->rect().center();
    // Turns the wheel in a direction that has room to move. At 0 the delta is -120, which scrolls
    // down and gives a positive result; from any other position it is 120, which scrolls up and
    // gives a negative one.
    QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, before > 0 ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Qt passes a wheel event on to parent widgets only when it is marked as coming from the
    // window system. Unmarked, it would stop at the list and the form would not move.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Goes through notify because sendEvent would clear the mark set above.
    QApplication::instance()->notify(list, &wheel);
    return bar->value() - before;
}

} // namespace

TEST(Bares, TheWheelOverAListWithoutFocusScrollsTheFormAndChoosesNothing)
{
    const Account account = Account::signedIn();
    auto s = openScreen();
    s->resize(480, 320); // the form is taller than the screen
    waitForUser(*s, account);
    auto *scroll = s->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);

    struct Case
    {
        const char *what;
        // Brings the screen into the state for its case and returns the list to test. The cases
        // share one screen and run in order: the third relies on the town chosen by the second.
        std::function<DropDown *()> prepare;
    };
    const Case cases[] = {
        {"province list, nothing chosen", [&] { return s->provinceList(); }},
        {"town list with a town chosen",
         [&] {
             typeInto(s->provinceList(), "BURGOS");
             typeInto(s->municipioList(), "Lerma");
             return s->municipioList();
         }},
        {"province list with a town chosen", [&] { return s->provinceList(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DropDown *list = c.prepare();
        // Gives the focus to a text field, so the list under the wheel is without it.
        s->field("cp")->edit()->setFocus();
        // This may leave the form at the top or further down, which is why wheelOver picks its
        // direction from the current position.
        scroll->ensureWidgetVisible(list);
        QApplication::processEvents();
        const QString shownBefore = list->shownText();
        const Json barBefore = s->bar();
        // Any movement will do, up or down; zero would mean that the list kept the wheel for
        // itself.
        EXPECT_NE(wheelOver(list, scroll), 0);
        EXPECT_EQ(list->shownText(), shownBefore);
        EXPECT_EQ(s->bar(), barBefore);
        EXPECT_FALSE(list->hasFocus());
        // Applies to the first case, where no province is chosen: the member must be absent, not
        // merely empty.
        if (list->shownText() == "Selecciona una provincia") {
            EXPECT_FALSE(s->bar().contains("provincia"));
        }
    }
    // A province change would have reset the town to an empty text, so Lerma shows that the wheel
    // over the province list changed nothing.
    EXPECT_EQ(s->bar()["municipio"], "Lerma");
}
