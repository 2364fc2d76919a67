// Test entry: a Qt application object for the run, and a watch over every log line of the run
// so that no password or token a test used ever reaches the console or the developer log.
#include "support/log_capture.h"

#include <gtest/gtest.h>

#ifdef BAR_TEST_GUI
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

#include <QSet>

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
} // namespace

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
    return RUN_ALL_TESTS();
}
