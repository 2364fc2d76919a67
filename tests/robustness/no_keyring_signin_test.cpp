// A whole sign-in, through the login controller and the network, on a machine with no Secret Service:
// the session lives in memory and no file under the home folder ever holds the token.
#include "held_server.h"

#include "pages/login/login_controller.h"
#include "providers/settle.h"
#include "support/log_capture.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Set before anything of Qt looks up a per-user folder, so that every one of them is under it.
const struct ScratchHome
{
    QTemporaryDir dir;
    ScratchHome()
    {
        qputenv("HOME", dir.path().toUtf8());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qunsetenv(name);
    }
} home;

TEST(NoKeyringSignInTest, TokenNeverReachesAFileUnderHome)
{
    ASSERT_TRUE(home.dir.isValid());
    const QString token = "tok-robust-nokeyring-5";
    testsupport::registerSecret(token);
    testsupport::registerSecret("pw-robust-5");

    HeldServer server;
    SessionStore &store = SessionStore::instance();
    LoginController login(ServiceClient(store, server.baseUrl()));
    const QFuture<LoginController::SignIn> signIn =
        login.loginRes(Json{{"email", "a@b.es"}, {"password", "pw-robust-5"}});
    ASSERT_TRUE(server.waitForHeld(1));
    server.answer(HeldServer::reply(
        R"({"status":"success","mensaje":"Hola","user":[{"_id":"u1","token":"tok-robust-nokeyring-5"}]})"));
    ASSERT_TRUE(settled(signIn));
    EXPECT_EQ(textMember(signIn.result().result, "token"), token);
    EXPECT_TRUE(signIn.result().stored);
    EXPECT_TRUE(store.isMemoryOnly());
    EXPECT_EQ(valueOf(store.readToken()), token) << "signed in for the rest of this run";

    QDirIterator files(home.dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray content = file.readAll();
        for (const QByteArray &form : {token.toUtf8(), QByteArray(reinterpret_cast<const char *>(token.utf16()),
                                                                  token.size() * 2)})
            EXPECT_FALSE(content.contains(form)) << file.fileName().toStdString();
    }
}

} // namespace
