#include "account_fixture.h"
#include "pages/login/login.h"

#include <QApplication>

using namespace account_test;

namespace {

TEST(LoginScreen, OpeningSignsOutAndShowsTheNotice)
{
    Client client;
    // A session has to be stored before the screen opens; with an empty store the wait below would
    // pass at once and prove nothing about signing out.
    store(QStringLiteral("tok-before-login"), Json{{"_id", "u1"}, {"nombre", "Ana"}});
    auto *login = client.open<LoginState>(QStringLiteral("login"), {{QStringLiteral("aviso"), QStringLiteral("Inicia sesión primero")}});
    EXPECT_TRUE(QTest::qWaitFor([] { return storedToken().isEmpty() && !storedUser(); }, 10000));

    EXPECT_EQ(login->noticeLine()->text(), QStringLiteral("Inicia sesión primero"));
    shot(&client.nav, QStringLiteral("login_aviso"));
    EXPECT_TRUE(login->noticeLine()->isVisible());
    EXPECT_FALSE(login->messageLine()->isVisible());
    EXPECT_EQ(login->passwordField()->edit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(login->olvidoButton()->isVisible());
    EXPECT_FALSE(login->resetEmailField()->isVisible());

    // Tab follows the reading order
    client.nav.activateWindow();
    // Keyboard focus follows the active window, so the Tab checks need this one active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&client.nav));
    login->emailField()->edit()->setFocus();
    const QWidget *expected[] = {login->passwordField()->edit(), login->entrarButton(), login->olvidoButton()};
    for (const QWidget *w : expected) {
        // The key goes to whichever widget has the focus now, so each Tab starts where the last
        // one ended, beginning at the email field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w);
    }
}

TEST(LoginScreen, InvalidFormMakesNoCall)
{
    const struct
    {
        // An empty error text means that the field must show no error. `calls` marks the row that
        // passes the checks and goes out. The third and fifth rows differ in the address by one
        // capital in the domain, and just the capital one is refused.
        const char *email, *password, *emailError, *passwordError;
        bool calls;
    } cases[] = {
        {"", "", "Escribe un email válido", "Escribe la contraseña", false},
        {"ana en bar.es", "secreto", "Escribe un email válido", "", false},
        {"ana@Bar.es", "secreto", "Escribe un email válido", "", false},
        {"ana@bar.es", "", "", "Escribe la contraseña", false},
        {"ana@bar.es", "   ", "", "", true}, // blanks are a password
    };
    Client client;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.email) + " / " + c.password);
        // Opening the screen again for each row keeps the text and errors of the row before out of
        // this one.
        auto *login = client.open<LoginState>(QStringLiteral("login"));
        type(login->emailField(), QString::fromUtf8(c.email));
        type(login->passwordField(), QString::fromUtf8(c.password));
        press(login->entrarButton());
        EXPECT_EQ(login->emailField()->errorText(), QString::fromUtf8(c.emailError));
        EXPECT_EQ(login->passwordField()->errorText(), QString::fromUtf8(c.passwordError));
        // The transient message stands for the call: it appears when the form is sent, so an empty
        // one means the form was held back.
        EXPECT_EQ(snackBar(login), c.calls ? QStringLiteral("Enviando datos") : QString());
        if (c.calls) {
            // No account matches this row, so the service refuses it. Waiting for the refusal also
            // sees the request finished before the test ends.
            EXPECT_TRUE(showsMessage(login->messageLine(), QStringLiteral("Correo o contraseña incorrectos")));
        }
    }
}

TEST(LoginScreen, SignInStoresTheSessionAndShowsTheMessage)
{
    Client client;
    auto &service = testsupport::StandIn::shared();
    const QString email = testsupport::uniqueEmail(QStringLiteral("login"));
    const QString password = service.registerAccount(email);
    auto *login = client.open<LoginState>(QStringLiteral("login"));

    // wrong password first: the message, and nothing stored
    type(login->emailField(), email);
    // The password is wrong by one added letter, so a single Backspace further down makes it
    // right.
    type(login->passwordField(), password + u'x');
    pressReturn(login->passwordField());
    EXPECT_EQ(snackBar(login), QStringLiteral("Enviando datos"));
    ASSERT_TRUE(showsMessage(login->messageLine(), QStringLiteral("Correo o contraseña incorrectos")));
    EXPECT_EQ(storedToken(), QString());
    EXPECT_FALSE(storedUser());

    QTest::keyClick(login->passwordField()->edit(), Qt::Key_Backspace);
    // Return is pressed in the password field for the first attempt and in the email field for
    // this one, which covers both ways to submit.
    pressReturn(login->emailField());
    ASSERT_TRUE(showsMessage(login->messageLine(), QStringLiteral("Sesión iniciada")));
    const QString token = storedToken();
    testsupport::registerSecret(token);
    EXPECT_FALSE(token.isEmpty());
    const std::optional<Json> user = storedUser();
    ASSERT_TRUE(user);
    // The stored user is the service's reply with its `token` and `mensaje` members still in it,
    // not a trimmed record.
    EXPECT_EQ(textMember(*user, "email"), email);
    EXPECT_EQ(textMember(*user, "token"), token);
    EXPECT_EQ(textMember(*user, "mensaje"), QStringLiteral("Sesión iniciada"));
    // the form stays filled in
    EXPECT_EQ(login->emailField()->text(), email);
    EXPECT_EQ(login->passwordField()->text(), password);
    shot(&client.nav, QStringLiteral("login_signed_in"));
}

TEST(LoginScreen, ResetModeSendsTheLastEditedAddress)
{
    Client client;
    auto &service = testsupport::StandIn::shared();
    const QString email = testsupport::uniqueEmail(QStringLiteral("reset"));
    // Both addresses are registered, so each starts with one mail and a reset to either would be
    // seen in its count.
    const QString other = testsupport::uniqueEmail(QStringLiteral("other"));
    service.registerAccount(email);
    service.registerAccount(other);
    auto *login = client.open<LoginState>(QStringLiteral("login"));

    press(login->olvidoButton());
    EXPECT_EQ(login->resetMode(), QStringLiteral("yes"));
    EXPECT_FALSE(login->olvidoButton()->isVisible());
    ASSERT_TRUE(login->resetEmailField()->isVisible());

    type(login->resetEmailField(), other);
    // The sign-in field is typed into after the reset field, so its address is the one the reset
    // must use, although the button belongs to the other field.
    type(login->emailField(), email);
    press(login->resetButton());
    EXPECT_EQ(snackBar(login), QString()) << "no transient message for a reset";
    ASSERT_TRUE(showsMessage(login->messageLine(),
                             QStringLiteral("Si el correo está registrado, te hemos enviado una contraseña nueva")));
    // One mail came from registering and one from the reset, hence two; the other address still
    // has just the first.
    EXPECT_EQ(service.mailsTo(email).size(), 2);
    EXPECT_EQ(service.mailsTo(other).size(), 1);
    testsupport::registerSecret(service.lastPasswordFor(email));
    EXPECT_FALSE(login->olvidoButton()->isVisible()) << "reset mode goes one way";
    shot(&client.nav, QStringLiteral("login_reset"));

    // Return in the reset area's field asks for the reset again
    login->resetEmailField()->edit()->clear();
    // Typing here makes `other` the last edited address again, so this reset takes its count from
    // one to two.
    type(login->resetEmailField(), other);
    pressReturn(login->resetEmailField());
    // The message line already shows the reset text from the first request, so waiting for it
    // would pass at once; the mail count does change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.mailsTo(other).size() == 2; }, 10000));
    testsupport::registerSecret(service.lastPasswordFor(other));
}

TEST(LoginScreen, ResetBeforeTypingSendsAnEmptyObject)
{
    Client client;
    auto *login = client.open<LoginState>(QStringLiteral("login"));
    press(login->olvidoButton());
    // Members enter the form as fields are typed into, so an untouched screen holds an empty
    // object and not an empty `email`.
    EXPECT_EQ(login->form().dump(), "{}");
    press(login->resetButton());
    // the stand-in names the member it missed: the body had no `email`
    EXPECT_TRUE(showsMessage(login->messageLine(), QStringLiteral("Falta el campo «email» o no es un texto")));
}

} // namespace
