// One common call's round trip to a loopback server, beside a bare cpp-httplib client doing the
// same POST (same body, same headers, one connection per call) to the same server, and beside
// Qt's HTTP engine alone.
#include "memory_stores.h"

#include "providers/user_provider.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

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
    for (auto _ : state) {
        QNetworkReply *reply = ServiceClient::network().post(request, body);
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
