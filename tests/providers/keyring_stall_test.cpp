// The product's keychain store on a private bus where a Secret Service owns its name and never
// answers: every job ends at the store's own deadline and the session goes on in memory.
#include "memory_stores.h"
#include "settle.h"

#include "providers/platform_stores.h"
#include "support/log_capture.h"

#include <QProcess>

namespace {

TEST(KeyringStallTest, SilentSecretServiceCostsOneDeadlineThenMemoryOnly)
{
    QProcess silent;
    silent.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SILENT_SECRET_SERVICE)});
    ASSERT_TRUE(silent.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.canReadLine(); }, 10000))
        << silent.readAllStandardError().toStdString();
    ASSERT_EQ(silent.readLine().trimmed(), "ready");

    testsupport::registerSecret("tok-stall-9");
    auto preferences = std::make_shared<QMap<QString, QString>>();
    SessionStore store(std::make_unique<KeychainStore>(QStringLiteral("bar-client-stall-test"),
                                                       std::chrono::milliseconds(300)),
                       std::make_unique<MemoryPreferences>(preferences));
    testsupport::LogCapture log;
    const QFuture<QString> token = store.readToken();
    ASSERT_TRUE(QTest::qWaitFor([&] { return token.isFinished(); }, 3000)) << "the read waited for the bus";
    EXPECT_EQ(token.result(), "");
    EXPECT_TRUE(store.isMemoryOnly());
    ASSERT_EQ(log.console().size(), 1);
    EXPECT_TRUE(log.console().first().contains("no answer from the keychain within 300 ms"));

    settled(store.saveLogin("tok-stall-9", Json::parse(R"({"_id":"u1"})"), store.generation()));
    EXPECT_EQ(valueOf(store.readToken()), "tok-stall-9");
    // a sign-out the keyring never saw is owed to it at the next start
    settled(store.clear());
    EXPECT_EQ(*preferences, (QMap<QString, QString>{{SessionStore::kSignOutMark, "true"}}));
    EXPECT_EQ(log.console().size(), 1);

    // gone, the stand-in's pending calls fail, so the keychain's own jobs end before the test does
    silent.kill();
    silent.waitForFinished();
    QTest::qWait(200);
}

} // namespace
