// What the account and menu controllers do besides the call: the session they store, the lines
// they write.
#include "memory_stores.h"
#include "scripted_server.h"
#include "settle.h"

#include "pages/login/login_controller.h"
#include "pages/menus/menus_controller.h"
#include "pages/registro/registro_controller.h"
#include "pages/usuario/usuario_controller.h"
#include "support/log_capture.h"

namespace {

const QString tokenKey = SessionStore::kTokenKey;
const QString userKey = SessionStore::kUserKey;

ScriptedServer::Reply json(const char *body)
{
    return {200, "application/json; charset=utf-8", body};
}

class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *secret : {"tok-sign-1", "tok-old-2", "tok-other-3", "pw-sign-1"})
            testsupport::registerSecret(secret);
    }
    QStringList writes() const { return session.data->events.filter(QRegularExpression("^wrote ")); }

    ScriptedServer server;
    MemorySession session;
    ServiceClient client{session.store, QString::fromLatin1(server.baseUrl())};
    const Json loginForm = Json::parse(R"({"email":"ana@bar.es","password":"pw-sign-1"})");
    const QMap<QString, QString> signedIn{{tokenKey, "tok-old-2"},
                                          {userKey, R"({"_id":"u1","nombre":"Ana"})"}};
};

TEST_F(ControllerTest, SignInStoresTokenThenRecordBeforeTheResultArrives)
{
    server.script(
        {json(R"({"status":"success","mensaje":"Bienvenida","user":[{"_id":"u1","token":"tok-sign-1"}]})")});
    LoginController login(client);
    QMap<QString, QString> storedWhenDelivered;
    QObject screen;
    auto f = login.loginRes(loginForm);
    f.then(&screen, [&](const LoginController::SignIn &) { storedWhenDelivered = session.data->entries; });
    ASSERT_TRUE(settled(f));
    QCoreApplication::processEvents();
    const QString record = R"({"_id":"u1","token":"tok-sign-1","mensaje":"Bienvenida"})";
    EXPECT_EQ(f.result().result.dump(), record.toStdString());
    EXPECT_TRUE(f.result().stored);
    EXPECT_EQ(storedWhenDelivered, (QMap<QString, QString>{{tokenKey, "tok-sign-1"}, {userKey, record}}));
    EXPECT_EQ(writes(), (QStringList{"wrote objTokenRoleId", "wrote usuario"}));

    settled(login.delToken());
    EXPECT_EQ(session.data->entries, (QMap<QString, QString>{{tokenKey, ""}, {userKey, ""}}));
}

TEST_F(ControllerTest, FailuresAndRegistrationStoreNothing)
{
    session.data->entries = signedIn;
    server.script(
        {json(R"({"status":"error","mensaje":"Clave incorrecta"})"),
         json(
             R"({"status":"success","mensaje":"Cuenta creada","user":[{"_id":"u7","token":"tok-other-3"}]})"),
         json(R"({"status":"error","mensaje":"No se pudo"})"),
         json(R"({"status":"success","mensaje":"Correo enviado"})")});
    LoginController login(client);
    RegistroController registro(client);
    UsuarioController usuario(client);

    const LoginController::SignIn refused = valueOf(login.loginRes(loginForm));
    EXPECT_EQ(refused.result.dump(), R"({"mensaje":"Clave incorrecta"})");
    EXPECT_FALSE(refused.stored);
    EXPECT_EQ(
        valueOf(registro.registroRes(Json::parse(R"({"email":"eva@bar.es","nombre":"Eva","tel":"600"})")))
            .dump(),
        R"({"_id":"u7","token":"tok-other-3","mensaje":"Cuenta creada"})");
    EXPECT_EQ(valueOf(usuario.updateUser(Json::parse(signedIn[userKey].toStdString()))).dump(),
              R"({"mensaje":"No se pudo"})");
    EXPECT_EQ(valueOf(login.resetPas(Json::parse(R"({"email":"ana@bar.es"})"))).dump(),
              R"({"mensaje":"Correo enviado"})");
    EXPECT_EQ(session.data->entries, signedIn);
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(ControllerTest, ProfileUpdateReplacesTheRecordAndKeepsTheToken)
{
    session.data->entries = signedIn;
    server.script({json(
        R"({"status":"success","mensaje":"Actualizado","user":[{"_id":"u1","nombre":"Ana M","token":"tok-other-3"}]})")});
    UsuarioController usuario(client);
    Json edited = Json::parse(signedIn[userKey].toStdString());
    edited["nombre"] = "Ana M";
    const Json result = valueOf(usuario.updateUser(edited));
    EXPECT_EQ(session.data->entries.value(userKey).toStdString(), result.dump());
    EXPECT_EQ(result.value("mensaje", ""), "Actualizado");
    EXPECT_EQ(valueOf(session.store.readToken()), "tok-old-2");
    EXPECT_EQ(writes(), QStringList{"wrote usuario"});
}

TEST_F(ControllerTest, MenuLinesShowTheRecordAsItIsWhenTheReplyArrives)
{
    server.script({json(R"({"status":"success","mensaje":"PDF enviado"})"), json("no es json")});
    MenusController controller(client);
    model::MenuModel menu;
    menu.setFecha(QString());
    menu.setIdBar("b1");
    testsupport::LogCapture log;
    auto f = controller.getmenuPdf(menu);
    menu.setNombre(QStringLiteral("Del día")); // edited while the call is under way
    EXPECT_EQ(valueOf(f).dump(), R"({"status":"success","mensaje":"PDF enviado"})");
    EXPECT_EQ(server.received().at(0).body, R"({"nombre":"","tiposPlato":[],"fecha":"","idBar":"b1"})");
    EXPECT_EQ(log.console(),
              (QStringList{"controller: ", "{nombre: Del día, tiposPlato: [], fecha: , idBar: b1}"}));

    log.clear();
    EXPECT_FALSE(outcomeOf(controller.getmenuPdf(menu)).error.isEmpty());
    EXPECT_TRUE(log.console().isEmpty()) << "no lines when no result arrived";
}

} // namespace
