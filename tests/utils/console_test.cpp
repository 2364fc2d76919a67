// Console lines through the real outlet: standard output, written by the log's own thread.
#include "utils/log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// Standard output sent to a file while it lives, with the test's own sink set aside.
class StdoutToFile
{
public:
    StdoutToFile() : m_sink(applog::setSink({}))
    {
        m_file.open();
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutToFile()
    {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        applog::setSink(std::move(m_sink));
    }
    QStringList lines()
    {
        QFile read(m_file.fileName());
        read.open(QIODevice::ReadOnly);
        return QString::fromUtf8(read.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    applog::Sink m_sink;
    QTemporaryFile m_file;
    int m_saved = -1;
};

TEST(Console, LinesComeOutWholeAndInOrderAndAreComposedOffTheCaller)
{
    StdoutToFile out;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> composedHere{0};
    QStringList expected;
    const std::string longPiece(100'000, 'x');
    for (int i = 0; i < 300; ++i) {
        const QString plain = QStringLiteral("línea %1").arg(i);
        applog::console(plain);
        expected << plain;
        // a long line put together later from a piece shared with nobody that changes it
        applog::consoleComposed([i, &longPiece, caller, &composedHere] {
            if (std::this_thread::get_id() == caller)
                ++composedHere;
            return std::to_string(i) + longPiece;
        });
        expected << QString::number(i) + QString::fromStdString(longPiece);
    }
    applog::flushConsole();
    EXPECT_EQ(composedHere, 0);
    const QStringList lines = out.lines();
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], expected[i]) << "line " << i;
}

} // namespace
