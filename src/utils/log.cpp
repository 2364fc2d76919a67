#include "utils/log.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcDev, "bar.dev", QtInfoMsg)

namespace applog {
namespace {
Sink &sink()
{
    static Sink s;
    return s;
}

void writeLine(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Standard output may be a slow terminal or a pipe nobody reads for a while; the UI thread never waits
// for it, unless thousands of lines are already waiting.
class ConsoleWriter
{
public:
    static ConsoleWriter &instance()
    {
        static ConsoleWriter writer;
        return writer;
    }

    void add(std::function<std::string()> compose)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_queue.size() < kMaxWaiting; });
        m_queue.push_back(std::move(compose));
        m_work.notify_one();
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_queue.empty() && !m_writing; });
    }

    ~ConsoleWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_one();
        m_thread.join();
    }

private:
    static constexpr size_t kMaxWaiting = 4096;

    ConsoleWriter() : m_thread([this] { run(); }) {}

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, and all written
            std::function<std::string()> compose = std::move(m_queue.front());
            m_queue.pop_front();
            m_writing = true;
            lock.unlock();
            writeLine(compose());
            compose = nullptr; // lets go of its pieces outside the lock
            lock.lock();
            m_writing = false;
            m_room.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<std::function<std::string()>> m_queue;
    bool m_writing = false;
    bool m_stop = false;
    std::thread m_thread;
};
} // namespace

void writeDefault(Channel channel, const QString &line)
{
    if (channel == Channel::Console)
        ConsoleWriter::instance().add([line] { return line.toStdString(); });
    else
        qCDebug(lcDev).noquote() << line;
}

void console(const QString &line)
{
    if (sink())
        sink()(Channel::Console, line);
    else
        writeDefault(Channel::Console, line);
}

void consoleComposed(std::function<std::string()> compose)
{
    if (sink())
        sink()(Channel::Console, QString::fromStdString(compose()));
    else
        ConsoleWriter::instance().add(std::move(compose));
}

void flushConsole() { ConsoleWriter::instance().flush(); }

void dev(const QString &line)
{
    if (sink())
        sink()(Channel::Dev, line);
    else
        writeDefault(Channel::Dev, line);
}

Sink setSink(Sink s)
{
    Sink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

} // namespace applog
