// MIS BARES with many bars, on the real widgets offscreen: from opening the screen to its list painted
// (the user read from the session, the list call to a loopback server, the reply decoded and applied),
// a keystroke in the edit form while the list is there, and scrolling the list a page at a time.
// Run: QT_QPA_PLATFORM=offscreen <build>/bench/misbares/misbares_bench
#include "memory_stores.h"

#include "my_app.h"
#include "pages/bares/misbares.h"
#include "utils/form_field.h"
#include "utils/icons.h"
#include "utils/log.h"

#include "support/loopback_server.h"
#include "support/screen_bench.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <atomic>
#include <string>

namespace {

std::string listReply(int bars)
{
    Json list = Json::array();
    for (int i = 0; i < bars; ++i)
        list.push_back(Json{{"_id", "b" + std::to_string(i)},
                            {"nombre", "Bar número " + std::to_string(i + 1)},
                            {"tel", "947111222"},
                            {"address", "Plaza Mayor " + std::to_string(i % 90 + 1)},
                            {"cp", "09001"},
                            {"provincia", "BURGOS"},
                            {"municipio", "Lerma"},
                            {"iduser", "u1"}});
    return Json{{"status", "success"}, {"mensaje", "Tus bares"}, {"bares", list}}.dump();
}

// How many bars the service lists.
std::atomic<int> listedBars{0};

// Answers /misbares with the list of as many bars as it was last told.
bench::LoopbackServer &service()
{
    static bench::LoopbackServer s([] { return listReply(listedBars); });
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

using bench::Samples;

std::unique_ptr<MisbaresState> openListed(int bars)
{
    listedBars = bars;
    auto s = std::make_unique<MisbaresState>(
        ServiceClient(session().store, QStringLiteral("http://127.0.0.1:%1").arg(service().port)));
    s->resize(480, 860);
    s->show();
    while (s->items().size() != size_t(bars))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    bench::settleAndPaint(s.get(), false);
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
    bench::typeInto(st, s.get(), s->editField("nombre")->edit(), false);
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
            bench::settleAndPaint(s.get(), false);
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyTheme(app);
    applog::setSink([](applog::Channel, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
