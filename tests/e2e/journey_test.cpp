// Whole journeys through the client's own window against a fresh stand-in service, opening every
// screen from the drawer or from another screen's buttons.
#include "e2e/driver.h"
#include "pages/bares/bares.h"
#include "pages/bares/misbares.h"
#include "pages/login/login.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menus.h"
#include "pages/registro/registro.h"
#include "pages/usuario/usuario.h"
#include "providers/platform_stores.h"
#include "support/log_capture.h"
#include "utils/form_field.h"
#include "utils/icons.h"

#include <QComboBox>
#include <QDir>

#include <optional>

using namespace e2e;

namespace {

const QString kSignedOutStore = QStringLiteral("El valor en el almacenamiento es nulo.");

QString storedToken()
{
    return settle(SessionStore::instance().readToken());
}

QStringList pdfsIn(const QString &outbox)
{
    return QDir(outbox).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

// Registers a bar through the "AÑADIR BAR" screen, choosing the places from the lists by keyboard.
void registerBar(Client &app, const Json &bar)
{
    auto *s = app.open<BaresState>(QStringLiteral("bares"));
    ASSERT_NE(s, nullptr);
    // the registration carries the stored user's _id, read when the screen opens
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->user().contains("_id"); }, kReplyMs));
    for (const char *key : {"nombre", "tel", "address", "cp"})
        type(s->field(key)->edit(), toQString(bar[key]));
    QTest::keyClicks(s->provinceList(), toQString(bar["provincia"]));
    QTest::keyClicks(s->municipioList(), toQString(bar["municipio"]));
    click(s->registroButton());
    ASSERT_TRUE(shows(s->messageLine(), QStringLiteral("Bar registrado ")));
}

MisbaresState *openMyBars(Client &app, size_t expected)
{
    auto *s = app.open<MisbaresState>(QStringLiteral("misbares"));
    EXPECT_NE(s, nullptr);
    if (s) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return s->items().size() == expected; }, kReplyMs))
            << "bars listed: " << s->items().size();
    }
    return s;
}

std::string snapshot(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(Journey, AccountBarsAndMenuThenSignOut)
{
    testsupport::StandIn &service = testsupport::StandIn::shared();
    testsupport::LogCapture log;
    // the protected store outlives every run: start signed out
    settle(SessionStore::instance().clear());
    Client app;
    const QString email = testsupport::uniqueEmail(QStringLiteral("e2e"));
    const Json sevilla = {{"nombre", "Casa Pedro"}, {"tel", "954000111"},     {"address", "Calle Carrera 2"},
                          {"cp", "41640"},          {"provincia", "SEVILLA"}, {"municipio", "Osuna"}};
    const Json lugo = {{"nombre", "O Recuncho"}, {"tel", "982000222"},  {"address", "Rúa Maior 5"},
                       {"cp", "27600"},          {"provincia", "LUGO"}, {"municipio", "Sarria"}};
    QString password;

    {
        SCOPED_TRACE("register an account; the password arrives by mail");
        auto *s = app.open<RegistroState>(QStringLiteral("registro"));
        ASSERT_NE(s, nullptr);
        type(s->emailField()->edit(), email);
        type(s->nombreField()->edit(), QStringLiteral("María Ibáñez"));
        type(s->telField()->edit(), QStringLiteral("600123456"));
        click(s->registroButton());
        ASSERT_TRUE(
            shows(s->messageLine(),
                  QStringLiteral("Usuario registrado. Te hemos enviado la contraseña a ") + email + u' '));
        password = service.lastPasswordFor(email);
        ASSERT_FALSE(password.isEmpty()) << snapshot(service.mailsTo(email));
        testsupport::registerSecret(password);
        // registering does not sign in
        EXPECT_EQ(storedToken(), QString());
    }
    {
        SCOPED_TRACE("sign in with the mailed password");
        auto *s = app.open<LoginState>(QStringLiteral("login"));
        ASSERT_NE(s, nullptr);
        type(s->emailField()->edit(), email);
        type(s->passwordField()->edit(), password);
        click(s->entrarButton());
        ASSERT_TRUE(shows(s->messageLine(), QStringLiteral("Sesión iniciada ")));
        const QString token = storedToken();
        ASSERT_FALSE(token.isEmpty());
        testsupport::registerSecret(token);
    }
    {
        SCOPED_TRACE("change the profile");
        auto *s = app.open<UsuarioState>(QStringLiteral("usuario"));
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s->fieldsArea()->isVisible(); }, kReplyMs));
        EXPECT_EQ(s->nombreField()->text(), QStringLiteral("María Ibáñez"));
        EXPECT_EQ(s->telField()->text(), QStringLiteral("600123456"));
        retype(s->nombreField()->edit(), QStringLiteral("María Ibáñez Soto"));
        retype(s->telField()->edit(), QStringLiteral("699111222"));
        click(s->actualizarButton());
        ASSERT_TRUE(shows(s->messageLine(), QStringLiteral("Datos actualizados ")));
        EXPECT_TRUE(s->summaryLine()->text().contains(QStringLiteral("nombre:María Ibáñez Soto ")));
        const std::optional<Json> stored = settle(SessionStore::instance().readUser());
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(textMember(*stored, "nombre"), QStringLiteral("María Ibáñez Soto"));
        EXPECT_EQ(textMember(*stored, "tel"), QStringLiteral("699111222"));
    }
    {
        SCOPED_TRACE("register two bars in two provinces");
        registerBar(app, sevilla);
        if (HasFatalFailure())
            return;
        registerBar(app, lugo);
        if (HasFatalFailure())
            return;
    }
    {
        SCOPED_TRACE("list, edit one bar and delete the other");
        MisbaresState *s = openMyBars(app, 2);
        ASSERT_TRUE(s && s->items().size() == 2);
        EXPECT_EQ(s->items()[0].nombre->text(), QStringLiteral(" Casa Pedro"));
        EXPECT_EQ(s->items()[0].lines[3]->text(), QStringLiteral("provincia: SEVILLA"));
        EXPECT_EQ(s->items()[0].lines[4]->text(), QStringLiteral("municipio: Osuna"));
        EXPECT_EQ(s->items()[1].lines[3]->text(), QStringLiteral("provincia: LUGO"));
        EXPECT_EQ(s->items()[1].lines[4]->text(), QStringLiteral("municipio: Sarria"));

        click(s->items()[0].editar);
        ASSERT_TRUE(s->editForm()->isVisible());
        EXPECT_EQ(s->editField("nombre")->text(), QStringLiteral("Casa Pedro"));
        retype(s->editField("nombre")->edit(), QStringLiteral("Casa Pedro e Hijos"));
        // the list follows the typing before anything is sent
        EXPECT_EQ(s->items()[0].nombre->text(), QStringLiteral(" Casa Pedro e Hijos"));
        click(s->actualizarButton());
        ASSERT_TRUE(shows(s->messageLine(), QStringLiteral("Bar actualizado ")));

        click(s->items()[1].borrar);
        ASSERT_TRUE(shows(s->messageLine(), QStringLiteral("Bar borrado ")));
        // the deleted bar stays listed until the screen is opened again
        EXPECT_EQ(s->items().size(), 2u);
    }
    QString idBar;
    {
        SCOPED_TRACE("a fresh list holds the edited bar only");
        MisbaresState *s = openMyBars(app, 1);
        ASSERT_TRUE(s && s->items().size() == 1);
        EXPECT_EQ(s->items()[0].nombre->text(), QStringLiteral(" Casa Pedro e Hijos"));
        EXPECT_EQ(s->items()[0].lines[0]->text(), QStringLiteral("tel: 954000111"));
        idBar = textMember(s->bares()[0], "_id");
        ASSERT_FALSE(idBar.isEmpty());
        click(s->items()[0].crearMenu);
    }
    {
        SCOPED_TRACE("compose the menu, send it for its PDF and publish it");
        auto *s = qobject_cast<MenusState *>(app.top());
        ASSERT_NE(s, nullptr) << app.top()->objectName().toStdString();
        type(s->nombreField(), QStringLiteral("Menú del día"));
        type(s->precioField(), QStringLiteral("14,50"));
        type(s->tipoPlatoField(), QStringLiteral("Primeros"));
        click(s->addTipoPlatoButton());
        menus::TipoPlatoItem *primeros = s->item(0);
        type(primeros->platoNombre(), QStringLiteral("Salmorejo"));
        type(primeros->platoPrecio(), QStringLiteral("5"));
        click(primeros->addPlatoButton());
        ASSERT_EQ(primeros->lineCount(), 1);
        EXPECT_EQ(s->titleLabel()->text(), QStringLiteral("Menú del día"));

        const qsizetype pdfsBefore = pdfsIn(service.outbox()).size();
        click(s->sendButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return s->messageLabel()->isVisible(); }, kReplyMs));
        EXPECT_EQ(s->messageLabel()->text(),
                  QStringLiteral("Te hemos enviado el menú en PDF a ") + email + u' ');
        EXPECT_EQ(pdfsIn(service.outbox()).size(), pdfsBefore + 1);
        EXPECT_TRUE(log.console().contains(
            QStringLiteral(
                "{nombre: Menú del día, tiposPlato: [{nombre: Primeros, platos: [{nombre: Salmorejo, "
                "precio: 5}]}], precio: 14,50, fecha: , idBar: ") +
            idBar + u'}'));

        ASSERT_TRUE(s->fechaField()->isVisible());
        type(s->fechaField(), QStringLiteral("2030-06-01"));
        click(s->publicarButton());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return s->messageLabel()->text().startsWith(
                    QStringLiteral("Menú publicado para el 2030-06-01."));
            },
            kReplyMs))
            << s->messageLabel()->text().toStdString();
    }
    {
        SCOPED_TRACE("opening the login screen signs out");
        ASSERT_NE(app.open<LoginState>(QStringLiteral("login")), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return storedToken().isEmpty(); }, kReplyMs));
        EXPECT_EQ(settle(SessionStore::instance().readUser()), std::nullopt);
    }
    {
        SCOPED_TRACE("signed out, the profile shows no record and the service refuses an update");
        log.clear();
        auto *s = app.open<UsuarioState>(QStringLiteral("usuario"));
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.console().contains(kSignedOutStore); }, kReplyMs));
        EXPECT_FALSE(s->fieldsArea()->isVisible());
        EXPECT_EQ(s->summaryLine()->text(), UsuarioState::summary(Json::object()));
        click(s->actualizarButton());
        ASSERT_TRUE(shows(s->messageLine(), QStringLiteral("Falta el token de sesión: inicia sesión ")));
    }
    {
        SCOPED_TRACE("signed out, my bars lists nothing");
        MisbaresState *s = openMyBars(app, 0);
        ASSERT_NE(s, nullptr);
        // no list request: let the stored-record read that the screen started finish first
        settle(SessionStore::instance().readUser());
        QTest::qWait(200);
        EXPECT_TRUE(s->items().empty());
        EXPECT_TRUE(s->noHayBares()->isVisible());
    }
    {
        SCOPED_TRACE("signed out, a bar registration is refused");
        log.clear();
        auto *s = app.open<BaresState>(QStringLiteral("bares"));
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.console().contains(kSignedOutStore); }, kReplyMs));
        for (const char *key : {"nombre", "tel", "address", "cp"})
            type(s->field(key)->edit(), toQString(lugo[key]));
        click(s->registroButton());
        ASSERT_TRUE(shows(s->messageLine(), QStringLiteral("Falta el token de sesión: inicia sesión ")));
    }
}

namespace {

// A store of its own over the platform's secret store: what a restarted client finds there.
struct ProtectedSession
{
    SessionStore store{std::make_unique<KeychainStore>(), std::make_unique<SettingsPreferences>()};
    QString token() { return settle(store.readToken()); }
    std::optional<Json> user() { return settle(store.readUser()); }
};

// Why the platform's secret store cannot be used here, or "" when it can.
QString secretServiceProblem()
{
    std::optional<StoreOutcome> outcome;
    KeychainStore().read(QStringLiteral("e2e-probe"), [&](const StoreOutcome &o) { outcome = o; });
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, kReplyMs))
        return QStringLiteral("the Secret Service did not answer (a locked keyring waiting for a prompt?)");
    return outcome->available ? QString() : outcome->problem;
}

} // namespace

TEST(Journey, SessionOutlivesRestartsOfTheClient)
{
    testsupport::StandIn &service = testsupport::StandIn::shared();
    if (const QString problem = secretServiceProblem(); !problem.isEmpty())
        GTEST_SKIP() << "no Secret Service to keep the session in (" << problem.toStdString()
                     << "); scripts/test runs this inside a private D-Bus session with gnome-keyring";
    const QString email = testsupport::uniqueEmail(QStringLiteral("restart"));
    const QString password = service.registerAccount(email);
    testsupport::registerSecret(password);
    auto app = std::make_unique<Client>();
    QString token;

    {
        SCOPED_TRACE("sign in, then quit");
        auto *s = app->open<LoginState>(QStringLiteral("login"));
        ASSERT_NE(s, nullptr);
        type(s->emailField()->edit(), email);
        type(s->passwordField()->edit(), password);
        QTest::keyClick(s->passwordField()->edit(), Qt::Key_Return);
        ASSERT_TRUE(shows(s->messageLine(), QStringLiteral("Sesión iniciada ")));
        app.reset();
    }
    {
        SCOPED_TRACE("the protected store holds the session");
        ASSERT_FALSE(SessionStore::instance().isMemoryOnly());
        ProtectedSession stored;
        token = stored.token();
        ASSERT_FALSE(token.isEmpty());
        testsupport::registerSecret(token);
        const std::optional<Json> user = stored.user();
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(textMember(*user, "email"), email);
        EXPECT_FALSE(textMember(*user, "_id").isEmpty());
    }
    {
        SCOPED_TRACE("after a restart the profile comes from the store; change it, then quit");
        app = std::make_unique<Client>();
        auto *s = app->open<UsuarioState>(QStringLiteral("usuario"));
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s->fieldsArea()->isVisible(); }, kReplyMs));
        EXPECT_EQ(s->nombreField()->text(), QStringLiteral("Ana Pérez"));
        retype(s->nombreField()->edit(), QStringLiteral("Ana Pérez Gil"));
        QTest::keyClick(s->nombreField()->edit(), Qt::Key_Return);
        ASSERT_TRUE(shows(s->messageLine(), QStringLiteral("Datos actualizados ")));
        app.reset();

        ProtectedSession stored;
        EXPECT_EQ(stored.token(), token);
        EXPECT_EQ(textMember(stored.user().value_or(Json::object()), "nombre"),
                  QStringLiteral("Ana Pérez Gil"));
    }
    {
        SCOPED_TRACE("after a restart the stored token reaches the service: register a bar, quit, list it");
        app = std::make_unique<Client>();
        registerBar(*app, {{"nombre", "El Rincón"},
                           {"tel", "954000333"},
                           {"address", "Calle Sierpes 1"},
                           {"cp", "41004"},
                           {"provincia", "SEVILLA"},
                           {"municipio", "Carmona"}});
        if (HasFatalFailure())
            return;
        app = std::make_unique<Client>();
        MisbaresState *s = openMyBars(*app, 1);
        ASSERT_TRUE(s && s->items().size() == 1);
        EXPECT_EQ(s->items()[0].lines[4]->text(), QStringLiteral("municipio: Carmona"));
    }
    {
        SCOPED_TRACE("sign out, quit: nothing is left in the store and the next run is signed out");
        ASSERT_NE(app->open<LoginState>(QStringLiteral("login")), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return storedToken().isEmpty(); }, kReplyMs));
        app.reset();

        ProtectedSession stored;
        EXPECT_EQ(stored.token(), QString());
        EXPECT_EQ(stored.user(), std::nullopt);
        app = std::make_unique<Client>();
        auto *s = app->open<UsuarioState>(QStringLiteral("usuario"));
        ASSERT_NE(s, nullptr);
        settle(SessionStore::instance().readUser());
        QTest::qWait(200);
        EXPECT_FALSE(s->fieldsArea()->isVisible());
    }
}
