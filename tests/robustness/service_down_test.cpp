// The owner signs in while the service is down: the screen says so in a sentence and keeps the form.
#include "held_server.h"

#include "my_app.h"
#include "pages/login/login.h"
#include "support/log_capture.h"
#include "utils/form_field.h"
#include "utils/screen_frame.h"

#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Set before anything of Qt looks up a per-user folder: the service address below is this run's only.
const struct ScratchHome
{
    QTemporaryDir dir;
    ScratchHome() { qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); }
} home;

TEST(ServiceDownTest, SignInTellsTheOwnerAndKeepsTheForm)
{
    int closedPort;
    {
        HeldServer gone;
        closedPort = QUrl(gone.baseUrl()).port();
    }
    QSettings(QStringLiteral("bar-client"), QStringLiteral("bar-client"))
        .setValue(QStringLiteral("serviceBaseUrl"), QStringLiteral("http://127.0.0.1:%1").arg(closedPort));

    Navigator nav(routeTable());
    nav.resize(480, 820);
    nav.show();
    auto *login = qobject_cast<LoginState *>(nav.pushNamed(QStringLiteral("login"), {}));
    ASSERT_NE(login, nullptr);
    QCoreApplication::processEvents();
    testsupport::registerSecret("pw-down-1");
    QTest::keyClicks(login->emailField()->edit(), "ana@ejemplo.es");
    QTest::keyClicks(login->passwordField()->edit(), "pw-down-1");
    testsupport::LogCapture log;
    QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
    EXPECT_EQ(login->frame()->snackBarText(), QStringLiteral("Enviando datos"));

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return login->frame()->snackBarText() == QStringLiteral("No se pudo conectar con el servicio");
        },
        10000))
        << login->frame()->snackBarText().toStdString();
    EXPECT_EQ(login->emailField()->edit()->text(), "ana@ejemplo.es");
    EXPECT_EQ(login->passwordField()->edit()->text(), "pw-down-1");
    EXPECT_EQ(log.console().filter("service call /login failed: no reply from the service").size(), 1)
        << log.console().join('\n').toStdString();
}

} // namespace
