#include "pages/bares/bares.h"

#include "bares_support.h"
#include "support/log_capture.h"
#include "utils/form_field.h"
#include "utils/screen_frame.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using bares_test::Account;

namespace {

std::unique_ptr<BaresState> openScreen(ServiceClient client = ServiceClient())
{
    auto state = std::make_unique<BaresState>(std::move(client));
    state->resize(480, 860);
    state->show();
    return state;
}

void waitForUser(const BaresState &s, const Account &a)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.user().value("_id", Json()) == a.user["_id"]; }, 10000));
}

void fillForm(BaresState &s, const char *nombre)
{
    QTest::keyClicks(s.field("nombre")->edit(), QString::fromLatin1(nombre));
    QTest::keyClicks(s.field("tel")->edit(), QStringLiteral("947000111"));
    QTest::keyClicks(s.field("address")->edit(), QStringLiteral("Calle Mayor 1"));
    QTest::keyClicks(s.field("cp")->edit(), QStringLiteral("09001"));
}

QString accessibleName(QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }

QStringList choicesOf(const QComboBox *list)
{
    QStringList items;
    for (int row = BaresState::kHintRow + 1; row < list->count(); ++row)
        items << list->itemText(row);
    return items;
}

// A person's typing in a closed list: letters typed together jump to the first choice they begin,
// so a new word waits for the list to forget the last one.
void typeInto(QComboBox *list, const char *text)
{
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(list, QString::fromLatin1(text));
}

bool waitForMessage(const BaresState &s, const QString &mensaje)
{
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
    // the lists are named by their hint rows; the municipality list waits for a province
    EXPECT_EQ(accessibleName(s->provinceList()), "Selecciona una provincia");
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
    EXPECT_EQ(s->bar().value("tel", Json()), "");
    bares_test::screenshot(s.get(), "bares_errors");

    QTest::qWait(200);
    EXPECT_EQ(s->frame()->snackBarText(), QString());
    EXPECT_TRUE(log.dev().isEmpty());
    EXPECT_TRUE(account.storedBars().empty());
    EXPECT_TRUE(s->noMensajeLine()->isVisible());
}

TEST(Bares, RegistersWithoutProvinceAndShowsTheServiceMessage)
{
    const Account account = Account::signedIn();
    testsupport::LogCapture log;
    auto s = openScreen();
    bares_test::screenshot(s.get(), "bares_empty");
    waitForUser(*s, account);
    fillForm(*s, "Bar Sol");
    // Return in a field presses REGISTRO
    QTest::keyClick(s->field("cp")->edit(), Qt::Key_Return);
    EXPECT_EQ(s->frame()->snackBarText(), "Enviando datos");
    ASSERT_TRUE(waitForMessage(*s, "Bar registrado"));
    EXPECT_FALSE(s->noMensajeLine()->isVisible());

    EXPECT_EQ(log.dev(), QStringList({"{nombre: Bar Sol, tel: 947000111, address: Calle Mayor 1, cp: 09001}"}));
    const Json stored = account.storedBars();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["nombre"], "Bar Sol");
    EXPECT_EQ(stored[0]["cp"], "09001");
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
    EXPECT_EQ(s->provinceList()->currentText(), "BURGOS");
    EXPECT_EQ(s->bar()["provincia"], "BURGOS");
    EXPECT_EQ(s->bar()["municipio"], "");
    ASSERT_TRUE(s->municipioList()->isVisible());
    EXPECT_EQ(s->municipioList()->currentText(), "Selecciona Municipio");
    EXPECT_EQ(accessibleName(s->municipioList()), "Selecciona Municipio");
    EXPECT_EQ(choicesOf(s->municipioList()), townChoices(provinciaPorNombre("BURGOS")));

    QTest::keyClicks(s->municipioList(), "Lerma");
    EXPECT_EQ(s->bar()["municipio"], "Lerma");
    EXPECT_EQ(s->municipioLabel(), "Lerma");
    EXPECT_EQ(s->municipioList()->currentText(), "Lerma");
    bares_test::screenshot(s.get(), "bares_province");

    typeInto(s->provinceList(), "SORIA");
    EXPECT_EQ(s->bar()["provincia"], "SORIA");
    EXPECT_EQ(s->bar()["municipio"], "");
    EXPECT_EQ(s->municipioLabel(), "Selecciona Municipio");
    EXPECT_EQ(s->municipioList()->currentText(), "Selecciona Municipio");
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
    Account::signedIn();
    testsupport::LogCapture log;
    auto s = openScreen(ServiceClient(SessionStore::instance(), QStringLiteral("http://127.0.0.1:1")));
    fillForm(*s, "Bar Nadie");
    QTest::mouseClick(s->registroButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.console().isEmpty(); }, 10000));
    EXPECT_TRUE(log.console().first().contains("/registrobar")) << log.console().first().toStdString();
    EXPECT_TRUE(s->noMensajeLine()->isVisible());
    EXPECT_FALSE(s->messageLine()->isVisible());
    EXPECT_EQ(s->field("nombre")->text(), "Bar Nadie");
}
