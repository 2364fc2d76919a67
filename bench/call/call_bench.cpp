// One common call's round trip to a loopback server, beside a bare cpp-httplib client doing the
// same POST (same body, same headers, one connection per call) to the same server, and beside
// Qt's HTTP engine alone; the UI thread's event-loop turn while calls hang; the decoding of replies
// whose shape is costly beside that of a plain list of bars of the same size; and the quit while a reply
// at the size cap is being decoded.
#include "memory_stores.h"

#include "providers/app_services.h"
#include "providers/user_provider.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <string>
#include <thread>

#include "support/loopback_server.h"
#include "support/samples.h"

namespace {

const std::string kBody = bench::kBodyText;
using bench::loopback;

// The run's, as the client's own; the quit benchmark ends them and makes new ones.
std::optional<AppServices> services;

// Turns the event loop until `call` is done. A result decoded on a worker thread posts nothing to
// this thread by itself: the watcher does, as a screen's continuation would.
void waitFor(const QFuture<Json> &call)
{
    QFutureWatcher<Json> watcher;
    watcher.setFuture(call);
    while (!call.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_CommonCall(benchmark::State &state)
{
    MemorySession session;
    UserProvider users(
        ServiceClient(session.store, QStringLiteral("http://127.0.0.1:%1").arg(loopback().port)));
    const Json form = Json::parse(kBody);
    for (auto _ : state) {
        QFuture<Json> f = users.registroMap(form);
        waitFor(f);
        benchmark::DoNotOptimize(f.result());
    }
}
BENCHMARK(BM_CommonCall)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Qt's HTTP engine alone, same request: what the common call costs beyond it.
void BM_BareQnamPost(benchmark::State &state)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/registro").arg(loopback().port)));
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    request.setRawHeader("Authorization", QByteArray(""));
    request.setRawHeader("Connection", "close");
    const QByteArray body = QByteArray::fromStdString(kBody);
    QNetworkAccessManager network;
    for (auto _ : state) {
        QNetworkReply *reply = network.post(request, body);
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(Json::parse(reply->readAll().toStdString()));
        delete reply;
    }
}
BENCHMARK(BM_BareQnamPost)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BareHttplibPost(benchmark::State &state)
{
    httplib::Client client("127.0.0.1", loopback().port);
    const httplib::Headers headers{{"Authorization", ""}, {"Connection", "close"}};
    for (auto _ : state) {
        auto res = client.Post("/registro", headers, kBody, "application/json; charset=utf-8");
        if (!res || res->status != 200) {
            state.SkipWithError("bare POST failed");
            break;
        }
        benchmark::DoNotOptimize(Json::parse(res->body));
    }
}
BENCHMARK(BM_BareHttplibPost)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// How long the UI thread's event loop takes to run a posted timer while `range(0)` common calls wait
// on a service that accepts their connections and never answers (the reference is none waiting).
void BM_EventLoopTurnWithHangingCalls(benchmark::State &state)
{
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held << socket; // read nothing, answer nothing
    });
    // Qt's engine opens a few connections to one server at a time (six); the other calls wait in it,
    // hanging as well. Going on once no connection has come for a while.
    QTimer wake;
    wake.start(50);
    MemorySession session;
    UserProvider users(
        ServiceClient(session.store, QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
    const Json form = Json::parse(kBody);
    QList<QFuture<Json>> calls;
    for (int i = 0; i < state.range(0); ++i)
        calls << users.registroMap(form);
    QElapsedTimer quiet;
    quiet.start();
    for (qsizetype seen = 0; held.size() < state.range(0) && quiet.elapsed() < 1000;) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (held.size() != seen) {
            seen = held.size();
            quiet.restart();
        }
    }
    wake.stop();

    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        while (!ran)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        worst = std::max(
            worst,
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_us"] = worst;

    // The service drops them and goes, so that those still waiting in the engine fail at once; every
    // call must end before the next benchmark.
    silent.close();
    qDeleteAll(held);
    for (const QFuture<Json> &call : calls)
        waitFor(call);
}
BENCHMARK(BM_EventLoopTurnWithHangingCalls)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The worst wait of the UI thread's event loop (a 1 ms timer's longest gap between two ticks) while
// one reply just under the 8 MiB cap arrives and is decoded, a list of some 50,000 bars; the most CPU
// time the UI thread itself spent between two ticks; and its CPU time within the longest gap, which
// tells a long turn of ours from a thread left asleep or waiting by the system.
void BM_EventLoopTurnWhileAReplyAtTheCapArrives(benchmark::State &state)
{
    std::string reply = R"({"status":"success","mensaje":"ok","bares":[)";
    const std::string bar =
        R"({"_id":"b0000000","nombre":"Bar número 1","tel":"600111222","address":"Calle Mayor )"
        R"(1","cp":"28001","provincia":"MADRID","municipio":"Madrid","iduser":"u1"},)";
    while (reply.size() + bar.size() + 2 < size_t(HttpLimits{}.maxBodyBytes))
        reply += bar;
    reply.back() = ']';
    reply += '}';
    const bench::LoopbackServer big([&reply] { return reply; });

    MemorySession session;
    const ServiceClient client(session.store, QStringLiteral("http://127.0.0.1:%1").arg(big.port));
    const CallSpec list{QStringLiteral("/misbares"), ResultShape::List, "bares"};
    // the client loads its HTTP module and starts Qt's engine after its first frame, not in a call
    loadHttp();
    waitFor(client.call(list, Json::object()));
    qint64 worst = 0; // the longest gap over all runs
    double worstCpuMs = 0;
    double longestGapCpuMs = 0;
    size_t bars = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 lastCpu = bench::threadCpuNs();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpu = bench::threadCpuNs();
            if (now - last > worst) {
                worst = now - last;
                longestGapCpuMs = (cpu - lastCpu) / 1e6;
            }
            worstCpuMs = std::max(worstCpuMs, (cpu - lastCpu) / 1e6);
            last = now;
            lastCpu = cpu;
        });
        tick.start(1);
        QFuture<Json> call = client.call(list, Json::object());
        waitFor(call);
        tick.stop();
        if (call.resultCount() == 0) {
            state.SkipWithError("the call failed");
            break;
        }
        bars = call.constBegin()->size(); // no copy of the list
    }
    state.counters["worst_turn_ms"] = worst / 1e6;
    state.counters["worst_turn_cpu_ms"] = worstCpuMs;
    state.counters["longest_gap_cpu_ms"] = longestGapCpuMs;
    state.counters["bars"] = double(bars);
    state.counters["reply_MiB"] = double(reply.size()) / (1024 * 1024);
}
BENCHMARK(BM_EventLoopTurnWhileAReplyAtTheCapArrives)->Unit(benchmark::kMillisecond)->Iterations(10);

// A listing of bars of `bytes` or a little less, as the service answers MIS BARES.
QByteArray barsReply(qsizetype bytes)
{
    QByteArray reply = R"({"status":"success","mensaje":"ok","bares":[)";
    const QByteArray bar =
        R"({"_id":"b0000000","nombre":"Bar número 1","tel":"600111222","address":"Calle Mayor )"
        R"(1","cp":"28001","provincia":"MADRID","municipio":"Madrid","iduser":"u1"},)";
    while (reply.size() + bar.size() + 2 <= bytes)
        reply += bar;
    reply.back() = ']';
    return reply + '}';
}

// One record of 300,000 members.
QByteArray manyMembersReply()
{
    QByteArray reply = R"({"status":"success","mensaje":"ok","bares":[{)";
    for (int i = 0; i < 300000; ++i)
        reply += (i ? ",\"miembro" : "\"miembro") + QByteArray::number(i) + "\":0";
    return reply + "}]}";
}

// The process's peak resident memory (VmHWM) counts from here. What earlier benchmarks freed is handed
// back first: kept by the allocator, it would count as this one's peak.
void resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A memory field of /proc/self/status (VmRSS, VmHWM), in MiB.
double statusMiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) / 1024;
    return 0;
}

// Records of 256 members each, filling `bytes`: every record wide enough for its keys to be indexed.
QByteArray widestRecordsReply(qsizetype bytes)
{
    QByteArray record = "{";
    for (int i = 0; i < 256; ++i)
        record += (i ? ",\"m" : "\"m") + QByteArray::number(i) + "\":0";
    record += "},";
    QByteArray reply = R"({"status":"success","mensaje":"ok","bares":[)";
    while (reply.size() + record.size() + 2 <= bytes)
        reply += record;
    reply.back() = ']';
    return reply + '}';
}

struct Shape
{
    const char *name;
    QByteArray body;
    bool refused;
};

const std::vector<Shape> &shapes()
{
    static const std::vector<Shape> all = [] {
        std::vector<Shape> list;
        QByteArray members = manyMembersReply();
        const qsizetype membersSize = members.size();
        QByteArray nesting(HttpLimits{}.maxBodyBytes - 1, '[');
        const qsizetype nestingSize = nesting.size();
        list.push_back({"300,000 members", std::move(members), false});
        list.push_back({"8 MiB of [", std::move(nesting), true});
        list.push_back({"bars, as large as the members", barsReply(membersSize), false});
        list.push_back({"bars, as large as the [", barsReply(nestingSize), false});
        list.push_back({"records of 256 members, as large as the [", widestRecordsReply(nestingSize), false});
        return list;
    }();
    return all;
}

// decodeReply on the costly shapes (the nesting refused while it is read, the wide record decoded
// whole), on plain listings of the same sizes and on wide records filling the size cap, with the
// process's resident memory before and its peak while each ran. The table takes each costly shape
// against its listing.
void BM_DecodeShape(benchmark::State &state)
{
    const Shape &shape = shapes()[size_t(state.range(0))];
    const CallSpec list{QStringLiteral("/misbares"), ResultShape::List, "bares"};
    resetPeak();
    state.counters["start_MiB"] = statusMiB("VmRSS:");
    for (auto _ : state) {
        try {
            Json result = decodeReply(list, "application/json; charset=utf-8", shape.body);
            if (shape.refused) {
                state.SkipWithError("a costly shape gave a result");
                break;
            }
            benchmark::DoNotOptimize(result);
        } catch (const ServiceError &e) {
            if (!shape.refused) {
                state.SkipWithError(e.what());
                break;
            }
        }
    }
    state.counters["peak_MiB"] = statusMiB("VmHWM:");
    state.counters["reply_MiB"] = double(shape.body.size()) / (1024 * 1024);
    state.SetLabel(shape.name);
}
BENCHMARK(BM_DecodeShape)->DenseRange(0, 4)->ArgName("shape")->Unit(benchmark::kMillisecond);

// The quit while a reply just under the 8 MiB cap is being decoded: from the services' end to its
// return. The decode is told to stop just as it has started, within the first of the two conversions of
// the body's text, and stops once that one is done.
void BM_QuitWhileAReplyAtTheCapDecodes(benchmark::State &state)
{
    const QByteArray body = barsReply(HttpLimits{}.maxBodyBytes - 1);
    const CallSpec list{QStringLiteral("/misbares"), ResultShape::List, "bares"};
    for (auto _ : state) {
        std::atomic<bool> started = false;
        bool stopped = false;
        AppServices::instance().decoding().start([&] {
            started = true;
            try {
                decodeReply(list, "application/json; charset=utf-8", body);
            } catch (const ServiceError &e) {
                stopped = e.cause() == QStringLiteral("the client is quitting");
            }
        });
        while (!started)
            std::this_thread::yield();
        QElapsedTimer quit;
        quit.start();
        services.reset();
        state.SetIterationTime(quit.nsecsElapsed() / 1e9);
        services.emplace();
        if (!stopped) {
            state.SkipWithError("the decode ran to its end");
            break;
        }
    }
    state.counters["reply_MiB"] = double(body.size()) / (1024 * 1024);
}
BENCHMARK(BM_QuitWhileAReplyAtTheCapDecodes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    services.emplace();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    services.reset();
    return 0;
}
