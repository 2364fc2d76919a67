/*
 * Checks that the registration screen holds back incomplete forms and that a complete one creates
 * an account without changing who is signed in. Errors are read from the fields, while the
 * developer log shows whether a form went out and with which body. The second test stores a
 * session for a different user first, then waits for the service's message before it compares log,
 * mails and store.
 */
#include "account_fixture.h"
#include "pages/registro/registro.h"

using namespace account_test;

namespace {

TEST(RegistroScreen, InvalidFormMakesNoCall)
{
    const struct
    {
        // Three inputs, then the error each field must show, where an empty text means none. The
        // first row fails in the three fields at once; the others fail in one, so a wrong check
        // points to its field.
        const char *email, *nombre, *tel, *emailError, *nombreError, *telError;
    } cases[] = {
        {"", "", "", "Escribe un email válido", "Escribe tu nombre y apellidos", "Escribe tu teléfono"},
        {"ana@bar", "Ana", "600", "Escribe un email válido", "", ""},
        {"ana@bar.es", "", "600", "", "Escribe tu nombre y apellidos", ""},
        {"ana@bar.es", "Ana", "", "", "", "Escribe tu teléfono"},
    };
    Client client;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.email) + " / " + c.nombre + " / " + c.tel);
        auto *registro = client.open<RegistroState>(QStringLiteral("registro"));
        // Capture starts after the screen is open, so what it holds comes from filling in and
        // pressing.
        testsupport::LogCapture log;
        type(registro->emailField(), QString::fromUtf8(c.email));
        type(registro->nombreField(), QString::fromUtf8(c.nombre));
        type(registro->telField(), QString::fromUtf8(c.tel));
        press(registro->registroButton());
        EXPECT_EQ(registro->emailField()->errorText(), QString::fromUtf8(c.emailError));
        EXPECT_EQ(registro->nombreField()->errorText(), QString::fromUtf8(c.nombreError));
        EXPECT_EQ(registro->telField()->errorText(), QString::fromUtf8(c.telError));
        shot(&client.nav, QStringLiteral("registro_invalid"));
        EXPECT_EQ(snackBar(registro), QString());
        // A form that goes out writes its body to this log, as the next test shows, so an empty
        // log means nothing was sent.
        EXPECT_EQ(log.dev(), QStringList()) << "the form went out";
    }
}

TEST(RegistroScreen, RegistersWithoutTouchingTheSession)
{
    Client client;
    auto &service = testsupport::StandIn::shared();
    const Json signedIn{{"_id", "u9"}, {"nombre", "Otra"}, {"token", "tok-registro"}};
    // This session belongs to a user other than the one being registered, so any write to the
    // store by the registration would show in the checks at the end.
    store(QStringLiteral("tok-registro"), signedIn);

    const QString email = testsupport::uniqueEmail(QStringLiteral("registro"));
    auto *registro = client.open<RegistroState>(QStringLiteral("registro"));
    testsupport::LogCapture log;
    type(registro->emailField(), email);
    type(registro->nombreField(), QStringLiteral("   ")); // blanks are a name
    type(registro->telField(), QStringLiteral("tel. casa"));
    pressReturn(registro->telField());
    EXPECT_EQ(snackBar(registro), QStringLiteral("Enviando datos"));
    const QString mensaje = QStringLiteral("Usuario registrado. Te hemos enviado la contraseña a ") + email;
    // The service's result is the last thing logged, so the log can be counted only after this
    // message is there.
    ASSERT_TRUE(showsMessage(registro->messageLine(), mensaje));
    testsupport::registerSecret(service.lastPasswordFor(email));

    // the body was the three fields, never a password
    const QString body = QStringLiteral("{email: %1, nombre:    , tel: tel. casa}").arg(email);
    // `nombre` is sent untrimmed. In the logged text above, the four spaces after its colon are
    // the usual one plus the three typed.
    EXPECT_EQ(registro->form().dump(), Json({{"email", toStd(email)}, {"nombre", "   "}, {"tel", "tel. casa"}}).dump());
    // The three entries are the body, a fixed marker line and the service's reply, in that order.
    ASSERT_EQ(log.dev().size(), 3);
    EXPECT_EQ(log.dev()[0], body);
    EXPECT_EQ(log.dev()[1], QStringLiteral("registro 43"));
    EXPECT_TRUE(log.dev()[2].startsWith(QStringLiteral("{_id: "))) << log.dev()[2].toStdString();
    EXPECT_TRUE(log.dev()[2].endsWith(QStringLiteral("mensaje: ") + mensaje + u'}'));
    EXPECT_EQ(textMember(registro->lastResult(), "email"), email);
    EXPECT_EQ(service.mailsTo(email).size(), 1);

    EXPECT_EQ(storedToken(), QStringLiteral("tok-registro"));
    EXPECT_EQ(storedUser(), std::optional<Json>(signedIn));
    EXPECT_EQ(registro->emailField()->text(), email);
    EXPECT_EQ(registro->telField()->text(), QStringLiteral("tel. casa"));
    shot(&client.nav, QStringLiteral("registro_reply"));

    // the same address again: the service's refusal in the message line
    press(registro->registroButton());
    // The form kept its text after the first reply, so the second press sends the same address and
    // is refused.
    EXPECT_TRUE(showsMessage(registro->messageLine(), QStringLiteral("Ya existe una cuenta con ese correo")));
    signOut();
}

} // namespace
