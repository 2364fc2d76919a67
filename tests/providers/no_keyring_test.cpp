// The product's session store on a machine where no Secret Service can be reached, and the
// product's reading of the settings file.
#include "settle.h"

#include "providers/app_config.h"
#include "providers/session_store.h"
#include "support/log_capture.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Set before the first QSettings of the run, so that every settings path falls under it.
const struct ScratchHome
{
    QTemporaryDir dir;
    ScratchHome()
    {
        qputenv("HOME", dir.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
    }
} home;

TEST(NoKeyringTest, SessionLivesInMemoryAndNeverInClear)
{
    ASSERT_TRUE(home.dir.isValid());

    const QString legacy = "tok-legacy-91";
    const QString fresh = "tok-fresh-92";
    testsupport::registerSecret(legacy);
    testsupport::registerSecret(fresh);
    {
        // What an earlier version left in the clear.
        QSettings old(AppConfig::kOrganization, AppConfig::kApplication);
        old.setValue(SessionStore::kTokenKey, legacy);
        old.setValue(SessionStore::kUserKey, R"({"_id":"u1","token":"tok-legacy-91"})");
        old.setValue("otra", "queda");
        ASSERT_TRUE(old.fileName().startsWith(home.dir.path()));
    }

    testsupport::LogCapture log;
    SessionStore &store = SessionStore::instance();
    EXPECT_EQ(valueOf(store.readToken()), legacy) << "still signed in for this run";
    EXPECT_TRUE(store.isMemoryOnly());
    settled(
        store.saveLogin(fresh, Json::parse(R"({"_id":"u1","token":"tok-fresh-92"})"), store.generation()));
    EXPECT_EQ(valueOf(store.readToken()), fresh);
    EXPECT_EQ(valueOf(store.readUser())->value("token", ""), fresh.toStdString());

    const QStringList lines = log.console().filter("sign-in will not be remembered in this run");
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(log.console().size(), 1);

    QSettings settings(AppConfig::kOrganization, AppConfig::kApplication);
    EXPECT_EQ(settings.allKeys(), QStringList{"otra"});
    QDirIterator files(home.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_FALSE(content.contains(legacy.toUtf8())) << file.fileName().toStdString();
        EXPECT_FALSE(content.contains(fresh.toUtf8())) << file.fileName().toStdString();
        ++scanned;
    }
    EXPECT_GE(scanned, 1) << "the settings file should still be there";
}

} // namespace

namespace {

TEST(AppConfigTest, RefusedBaseUrlFallsBackToTheBuildDefault)
{
    QSettings(AppConfig::kOrganization, AppConfig::kApplication)
        .setValue("serviceBaseUrl", "http://ana:pw-config-1@bar.example:8443");
    testsupport::registerSecret("pw-config-1");
    testsupport::LogCapture log;
    EXPECT_EQ(AppConfig::serviceBaseUrl(), BAR_SERVICE_BASE_URL);
    EXPECT_EQ(AppConfig::serviceBaseUrl(), BAR_SERVICE_BASE_URL);
    ASSERT_EQ(log.console().size(), 1) << "refused once per run";
    EXPECT_TRUE(log.console().first().startsWith("serviceBaseUrl in " + home.dir.path()));
}

} // namespace
