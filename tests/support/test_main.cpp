// Test entry: a Qt application object and the application's services for the run, and a watch over
// every log line of the run so that no password or token a test used ever reaches the console or the
// developer log.
#include "providers/app_services.h"
#include "support/log_capture.h"
#include "support/services.h"

#include <gtest/gtest.h>

#ifdef BAR_TEST_GUI
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

#include <QSet>

#include <optional>

namespace testsupport {
namespace {
QSet<QString> &secrets()
{
    static QSet<QString> s;
    return s;
}
QStringList &allLines()
{
    static QStringList l;
    return l;
}

std::optional<AppServices> &services()
{
    static std::optional<AppServices> s;
    return s;
}
} // namespace

void restartServices()
{
    services().reset();
    services().emplace();
}

void registerSecret(const QString &secret)
{
    if (!secret.isEmpty())
        secrets().insert(secret);
}

class SecretWatch : public ::testing::Environment
{
public:
    void SetUp() override
    {
        applog::setSink([](applog::Channel c, const QString &line) {
            allLines() << line;
            if (qEnvironmentVariableIsSet("BAR_TEST_ECHO_LOG"))
                applog::writeDefault(c, line);
        });
    }
    void TearDown() override
    {
        for (const QString &line : allLines())
            for (const QString &secret : secrets())
                if (line.contains(secret))
                    ADD_FAILURE() << "a log line holds a secret: " << line.toStdString();
    }
};

} // namespace testsupport

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new testsupport::SecretWatch);
    testsupport::services().emplace();
    const int failed = RUN_ALL_TESTS();
    // the quit, before the application object goes
    testsupport::services().reset();
    return failed;
}
