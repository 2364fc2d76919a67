#include "account_fixture.h"
#include "pages/login/login.h"
#include "pages/registro/registro.h"
#include "pages/usuario/usuario.h"
#include "utils/menu.h"

#include <memory>

using namespace account_test;

namespace {

// Opens `route` from the drawer of the screen on top, as a person does.
template <class State> State *fromDrawer(Navigator *nav, const QString &route)
{
    nav->top()->frame()->openDrawer();
    PieceButton *entry = Menu::entry(nav->top()->frame()->drawer(), route);
    EXPECT_NE(entry, nullptr) << route.toStdString();
    // EXPECT_NE only records the failure, and ASSERT_NE cannot be used in a function that returns
    // a value, so the null entry is turned away here before the click.
    if (!entry)
        return nullptr;
    QTest::mouseClick(entry, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The top is read again because the click may have put another screen there; a screen of
    // another type gives null, which the caller asserts on.
    return qobject_cast<State *>(nav->top());
}

void retype(FormField *field, const QString &text)
{
    // type() adds to what the field holds, so the old text is selected first for the new text to
    // replace it.
    field->edit()->selectAll();
    type(field, text);
}

TEST(AccountJourney, RegisterSignInAndChangeNameAndTelephone)
{
    auto &service = testsupport::StandIn::shared();
    signOut();
    std::unique_ptr<QWidget> window(MyAppState().build());
    window->show();
    auto *nav = window->findChild<Navigator *>();
    const QString email = testsupport::uniqueEmail(QStringLiteral("journey"));

    auto *registro = fromDrawer<RegistroState>(nav, QStringLiteral("registro"));
    ASSERT_NE(registro, nullptr);
    type(registro->emailField(), email);
    type(registro->nombreField(), QStringLiteral("José Núñez"));
    type(registro->telField(), QStringLiteral("600111222"));
    press(registro->registroButton());
    ASSERT_TRUE(showsMessage(registro->messageLine(),
                             QStringLiteral("Usuario registrado. Te hemos enviado la contraseña a ") + email));

    const QString password = service.lastPasswordFor(email);
    ASSERT_FALSE(password.isEmpty());
    testsupport::registerSecret(password);

    auto *login = fromDrawer<LoginState>(nav, QStringLiteral("login"));
    ASSERT_NE(login, nullptr);
    type(login->emailField(), email);
    type(login->passwordField(), password);
    press(login->entrarButton());
    ASSERT_TRUE(showsMessage(login->messageLine(), QStringLiteral("Sesión iniciada")));
    testsupport::registerSecret(storedToken());

    auto *usuario = fromDrawer<UsuarioState>(nav, QStringLiteral("usuario"));
    ASSERT_NE(usuario, nullptr);
    // The fields stay hidden until the stored record is loaded; their text means nothing before
    // that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return usuario->fieldsArea()->isVisible(); }, 10000));
    EXPECT_EQ(usuario->nombreField()->text(), QStringLiteral("José Núñez"));
    retype(usuario->nombreField(), QStringLiteral("José Núñez Ruiz"));
    retype(usuario->telField(), QStringLiteral("699000111"));
    press(usuario->actualizarButton());
    ASSERT_TRUE(showsMessage(usuario->messageLine(), QStringLiteral("Datos actualizados")));

    // the service keeps the change
    const Json again = service.signIn(email, password);
    EXPECT_EQ(textMember(again, "nombre"), QStringLiteral("José Núñez Ruiz"));
    EXPECT_EQ(textMember(again, "tel"), QStringLiteral("699000111"));
    signOut();
}

} // namespace
