// MIS BARES with many bars, on the real widgets offscreen: from opening the screen to its list painted
// (the user read from the session, the list call to a loopback server, the reply decoded and applied),
// a keystroke in the edit form while the list is there, and scrolling the list a page at a time; and
// the UI thread's longest turn, as this thread and another one see it, while a list up to the reply size
// cap arrives, shows and is closed, with the time from the reply's last byte to the first bar painted.
// Run: QT_QPA_PLATFORM=offscreen <build>/bench/misbares/misbares_bench
#include "memory_stores.h"

#include "my_app.h"
#include "pages/bares/misbares.h"
#include "providers/app_services.h"
#include "providers/http_post.h"
#include "utils/form_field.h"
#include "utils/icons.h"
#include "utils/log.h"

#include "support/loopback_server.h"
#include "support/screen_bench.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

Json barRecord(int i)
{
    return Json{{"_id", "b" + std::to_string(i)},
                {"nombre", "Bar número " + std::to_string(i + 1)},
                {"tel", "947111222"},
                {"address", "Plaza Mayor " + std::to_string(i % 90 + 1)},
                {"cp", "09001"},
                {"provincia", "BURGOS"},
                {"municipio", "Lerma"},
                {"iduser", "u1"}};
}

std::string listReply(int bars)
{
    Json list = Json::array();
    for (int i = 0; i < bars; ++i)
        list.push_back(barRecord(i));
    return Json{{"status", "success"}, {"mensaje", "Tus bares"}, {"bares", list}}.dump();
}

// The most bars whose reply stays within the client's size cap.
int barsAtTheCap()
{
    static const int bars = [] {
        const size_t cap = size_t(HttpLimits{}.maxBodyBytes);
        size_t size = listReply(0).size();
        for (int n = 0;; ++n) {
            const size_t more = barRecord(n).dump().size() + (n > 0 ? 1 : 0); // and its comma
            if (size + more > cap)
                return n;
            size += more;
        }
    }();
    return bars;
}

// What the service answers /misbares with; each size is built once (the cap's takes a while).
std::mutex replyLock;
std::shared_ptr<const std::string> currentReply;

void listBars(int bars)
{
    static std::map<int, std::shared_ptr<const std::string>> made;
    auto &reply = made[bars];
    if (!reply)
        reply = std::make_shared<const std::string>(listReply(bars));
    const std::lock_guard lock(replyLock);
    currentReply = reply;
}

bench::LoopbackServer &service()
{
    static bench::LoopbackServer s([] {
        std::shared_ptr<const std::string> reply;
        {
            const std::lock_guard lock(replyLock);
            reply = currentReply;
        }
        return *reply;
    });
    return s;
}

MemorySession &session()
{
    static MemorySession *s = [] {
        auto *m = new MemorySession;
        m->data->entries.insert(SessionStore::kTokenKey, QStringLiteral("t"));
        m->data->entries.insert(SessionStore::kUserKey, QStringLiteral(R"({"_id":"u1","nombre":"Ana"})"));
        return m;
    }();
    return *s;
}

ServiceClient client()
{
    return ServiceClient(session().store, QStringLiteral("http://127.0.0.1:%1").arg(service().port));
}

using bench::Samples;

std::unique_ptr<MisbaresState> openListed(int bars)
{
    listBars(bars);
    auto s = std::make_unique<MisbaresState>(client());
    s->resize(480, 860);
    s->show();
    while (s->items().size() != size_t(bars))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    bench::settleAndPaint(s.get(), bench::Paint::Whole);
    return s;
}

// Open to list painted: the screen reads the user, calls, decodes the reply and shows the list.
void BM_OpenToListPainted(benchmark::State &st)
{
    Samples samples;
    for (auto _ : st) {
        samples.start();
        auto s = openListed(int(st.range(0)));
        samples.stop();
        st.PauseTiming();
        s.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        st.ResumeTiming();
    }
    samples.report(st);
}
BENCHMARK(BM_OpenToListPainted)->Arg(10)->Arg(100)->Arg(1000)->ArgName("bars")->Unit(benchmark::kMillisecond);

// A key in the edit form's name field, the first bar under edit, to the repainted screen.
void BM_EditKeyWithListed(benchmark::State &st)
{
    auto s = openListed(int(st.range(0)));
    QTest::mouseClick(s->items()[0].editar, Qt::LeftButton);
    QCoreApplication::processEvents();
    bench::typeInto(st, s.get(), s->editField("nombre")->edit(), bench::Paint::Changed);
}
BENCHMARK(BM_EditKeyWithListed)->Arg(10)->Arg(1000)->ArgName("bars")->Unit(benchmark::kMillisecond);

// Scrolling down a page at a time over the whole list, each step to the repainted screen; the
// bars coming into view are built on the way.
void BM_ScrollAPage(benchmark::State &st)
{
    Samples samples;
    for (auto _ : st) {
        st.PauseTiming();
        auto s = openListed(int(st.range(0)));
        QScrollBar *bar = s->findChild<QScrollArea *>(QStringLiteral("misbaresScroll"))->verticalScrollBar();
        st.ResumeTiming();
        while (bar->value() < bar->maximum()) {
            samples.start();
            bar->setValue(bar->value() + bar->pageStep());
            bench::settleAndPaint(s.get(), bench::Paint::Whole);
            samples.stop();
        }
        st.PauseTiming();
        s.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        st.ResumeTiming();
    }
    samples.report(st);
}
BENCHMARK(BM_ScrollAPage)->Arg(1000)->ArgName("bars")->Iterations(3)->Unit(benchmark::kMillisecond);

// The UI thread's turns: each event it handles at the outermost level, timed in wall clock and in the
// thread's own CPU time; and the end of the turn that first painted the first bar.
class TimedApp : public QApplication
{
public:
    using QApplication::QApplication;

    void startTiming()
    {
        longestMs = longestCpuMs = 0;
        longestWhat.clear();
        firstRowsPainted.reset();
        m_timing = true;
    }
    void stopTiming() { m_timing = false; }

    double longestMs = 0;
    double longestCpuMs = 0;
    QString longestWhat; // the longest turn's event type and receiver
    std::optional<Clock::time_point> firstRowsPainted;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_timing || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (event->type() == QEvent::Paint && !firstRowsPainted && inFirstBar(receiver))
            m_paintingFirstBar = true;
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        // the receiver may be gone when its event is done
        const int type = int(event->type());
        const char *receiverClass = receiver->metaObject()->className();
        const auto start = Clock::now();
        const std::int64_t cpu = bench::threadCpuNs();
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        const auto end = Clock::now();
        if (msBetween(start, end) > longestMs)
            longestWhat = QStringLiteral("%1 to %2").arg(type).arg(QLatin1String(receiverClass));
        longestMs = std::max(longestMs, msBetween(start, end));
        longestCpuMs = std::max(longestCpuMs, double(bench::threadCpuNs() - cpu) / 1e6);
        if (m_paintingFirstBar && !firstRowsPainted)
            firstRowsPainted = end;
        m_paintingFirstBar = false;
        return done;
    }

private:
    static bool inFirstBar(QObject *o)
    {
        for (; o; o = o->parent())
            if (o->objectName() == QLatin1String("bar0"))
                return true;
        return false;
    }

    bool m_timing = false;
    bool m_paintingFirstBar = false;
    int m_depth = 0;
};

// The UI thread as another thread sees it, the way a screen reader's query waits on it: every 2 ms a
// ping is posted to it, and the longest wait for an answer is kept.
class Pinger
{
public:
    Pinger()
        : m_thread([this] {
              while (!m_stop) {
                  const auto sent = Clock::now();
                  ++m_unanswered;
                  QMetaObject::invokeMethod(
                      qApp,
                      [this, sent] {
                          m_longestMs = std::max(m_longestMs, msBetween(sent, Clock::now()));
                          --m_unanswered;
                      },
                      Qt::QueuedConnection);
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {}
    ~Pinger()
    {
        m_stop = true;
        m_thread.join();
        while (m_unanswered > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    double longestMs() const { return m_longestMs; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_unanswered{0};
    double m_longestMs = 0; // the UI thread's own
    std::thread m_thread;
};

// Runs the event loop until `done` or `ms` have passed; false if it timed out.
template <class Done> bool runUntil(Done done, int ms)
{
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] { late = true; });
    deadline.start(ms);
    while (!done() && !late)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !late;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// MIS BARES opened, as a drawer press opens it, on a list of `bars` (the cap's is just under the
// reply size limit); the first bar painted; the screen kept a while, then closed and freed. Reports
// the UI thread's longest turn over all of it (wall and its CPU), the longest wait of a ping from
// another thread, and the time from the reply's last byte leaving the server to the end of the turn
// that painted the first bar.
void BM_ListArrives(benchmark::State &st, int bars)
{
    auto &app = *static_cast<TimedApp *>(qApp);
    static const bool warm = [] {
        // the client loads its HTTP module right after its first frame, long before a list is asked for
        loadHttp();
        openListed(10).reset();
        return true;
    }();
    benchmark::DoNotOptimize(warm);
    listBars(bars);
    std::vector<double> firstRows, openToRows;
    double longest = 0, longestCpu = 0, ping = 0;
    for (auto _ : st) {
        QPointer<MisbaresState> screen;
        Clock::time_point opened;
        app.startTiming();
        {
            const Pinger pinger;
            QTimer::singleShot(0, [&] {
                opened = Clock::now();
                screen = new MisbaresState(client());
                screen->resize(480, 860);
                screen->show();
            });
            if (!runUntil([&] { return app.firstRowsPainted.has_value(); }, 60000)) {
                st.SkipWithError("no bar painted within a minute");
                delete screen.data();
                break;
            }
            // the list is there for a while, then the screen goes as a covered one does
            runUntil([] { return false; }, 300);
            QTimer::singleShot(0, [&] { delete screen.data(); });
            runUntil([&] { return screen.isNull(); }, 10000);
            runUntil([] { return false; }, 200);
            ping = std::max(ping, pinger.longestMs());
        }
        app.stopTiming();
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "longest turn %.2f ms: event %s\n", app.longestMs,
                         qPrintable(app.longestWhat));
        longest = std::max(longest, app.longestMs);
        longestCpu = std::max(longestCpu, app.longestCpuMs);
        firstRows.push_back(msBetween(service().lastByteSent.load(), *app.firstRowsPainted));
        openToRows.push_back(msBetween(opened, *app.firstRowsPainted));
    }
    st.counters["bars"] = bars;
    st.counters["reply_MiB"] = double(currentReply->size()) / (1024 * 1024);
    st.counters["first_rows_ms"] = median(firstRows);
    st.counters["open_to_rows_ms"] = median(openToRows);
    st.counters["turn_ms"] = longest;
    st.counters["turn_cpu_ms"] = longestCpu;
    st.counters["ping_ms"] = ping;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApp app(argc, argv);
    AppServices services;
    applyTheme(app);
    applog::setSink([](applog::Channel, const QString &) {});
    for (int bars : {1000, barsAtTheCap()})
        benchmark::RegisterBenchmark(("BM_ListArrives/bars:" + std::to_string(bars)).c_str(), BM_ListArrives,
                                     bars)
            ->Iterations(bars > 1000 ? 5 : 10)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
