// The client's options, read before any window exists: the client runs with a platform plugin that
// does not exist, so a run that reached the application object would abort instead of answering.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    QStringList arguments;
    int status;
    // texts each stream holds; none: the stream stays empty
    QStringList out;
    QStringList err;
    // a text the standard output must not hold
    QString notInOut = {};
};

} // namespace

TEST(CommandLine, AnswersWithoutAWindow)
{
    const QString version = QStringLiteral("bar-client " BAR_VERSION "\n");
    const QString tryHelp = QStringLiteral("Try 'bar-client --help' for the options.");
    const Case cases[] = {
        {"version", {"--version"}, 0, {version}, {}},
        {"short version", {"-v"}, 0, {version}, {}},
        {"Qt's own option let through", {"-platform", "offscreen", "--version"}, 0, {version}, {}},
        {"help",
         {"--help"},
         0,
         {"Usage: bar-client [options]", "-v, --version", "-h, --help", "serviceBaseUrl"},
         {},
         // Qt's own options are not offered as the client's
         "platform"},
        {"unknown option", {"--colour"}, 2, {}, {"bar-client: Unknown option 'colour'.", tryHelp}},
        {"Qt option without its value", {"-style"}, 2, {}, {"Missing value after '-style'.", tryHelp}},
        {"an argument", {"bares"}, 2, {}, {"bar-client: unexpected argument 'bares'", tryHelp}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(BAR_CLIENT_BIN), c.arguments);
        ASSERT_TRUE(client.waitForFinished(30000));
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), c.status);
        const QString out = QString::fromLocal8Bit(client.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(client.readAllStandardError());
        for (const auto &[stream, texts] : {std::pair{out, c.out}, std::pair{err, c.err}}) {
            if (texts.isEmpty()) {
                EXPECT_EQ(stream, QString());
            }
            for (const QString &text : texts) {
                EXPECT_TRUE(stream.contains(text)) << stream.toStdString();
            }
        }
        if (!c.notInOut.isEmpty()) {
            EXPECT_FALSE(out.contains(c.notInOut)) << out.toStdString();
        }
    }
}
