// One common call's round trip to a loopback server, beside a bare cpp-httplib client doing the
// same POST (same body, same headers, one connection per call) to the same server, and beside
// Qt's HTTP engine alone; and the UI thread's event-loop turn while calls hang.
#include "memory_stores.h"

#include "providers/user_provider.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <thread>

#include "support/loopback_server.h"

namespace {

const std::string kBody = bench::kBodyText;
using bench::loopback;

void BM_CommonCall(benchmark::State &state)
{
    MemorySession session;
    UserProvider users(
        ServiceClient(session.store, QStringLiteral("http://127.0.0.1:%1").arg(loopback().port)));
    const Json form = Json::parse(kBody);
    for (auto _ : state) {
        QFuture<Json> f = users.registroMap(form);
        while (!f.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
    MemorySession session;
    UserProvider users(
        ServiceClient(session.store, QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
    const Json form = Json::parse(kBody);
    QList<QFuture<Json>> calls;
    for (int i = 0; i < state.range(0); ++i)
        calls << users.registroMap(form);
    while (held.size() < state.range(0))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        while (!ran)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_us"] = worst;

    // The service drops them; every call must end before the next benchmark.
    qDeleteAll(held);
    for (const QFuture<Json> &call : calls)
        while (!call.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
BENCHMARK(BM_EventLoopTurnWithHangingCalls)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
