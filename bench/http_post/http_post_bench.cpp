// One loopback POST (same body, same headers, one connection per call) by three engines against one
// in-process httplib server: our transport on this thread's loop, Qt's HTTP engine, and a bare
// blocking httplib client. CPU time is the whole process's (server thread and Qt's HTTP thread too).
#include "providers/http_post.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <thread>

#include "support/loopback_server.h"

namespace {

const QByteArray kBody = bench::kBodyText;
using bench::loopback;

QUrl url()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/registro").arg(loopback().port));
}

void BM_HttpPost(benchmark::State &state)
{
    // Built once, like the target URL, so that the loop times only the posts.
    const HttpHeaders headers{{"Content-Type", "application/json; charset=utf-8"}, {"Authorization", ""}};
    const QUrl target = url();
    for (auto _ : state) {
        HttpReply reply;
        bool done = false;
        // The callback writes to this iteration's locals by reference, so the loop below must not
        // be left before it has run.
        httpPost(target, headers, kBody, [&](const HttpReply &r) {
            reply = r;
            done = true;
        });
        // Sleeps between events instead of spinning, which would add this thread's idle wait to
        // the CPU time.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!reply.ok() || reply.status != 200) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("HttpPost failed");
            break;
        }
        benchmark::DoNotOptimize(reply.body.data());
    }
}
// With real time, the two-second minimum is counted on the wall clock, waits for the server
// included, not on CPU time.
BENCHMARK(BM_HttpPost)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

void BM_QnamPost(benchmark::State &state)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url());
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    request.setRawHeader("Authorization", QByteArray(""));
    // Without this header Qt would keep the connection alive and reuse it, and later iterations
    // would not pay for connecting.
    request.setRawHeader("Connection", "close");
    for (auto _ : state) {
        QNetworkReply *reply = manager.post(request, kBody);
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            state.SkipWithError("QNAM POST failed");
            // The break skips the delete at the loop's end, so the reply is freed here.
            delete reply;
            break;
        }
        benchmark::DoNotOptimize(reply->readAll().data());
        delete reply;
    }
}
BENCHMARK(BM_QnamPost)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

void BM_BareHttplibPost(benchmark::State &state)
{
    httplib::Client client("127.0.0.1", loopback().port);
    const httplib::Headers headers{{"Authorization", ""}, {"Connection", "close"}};
    // Converted ahead of the loop to keep the copy out of the timing.
    const std::string body = kBody.toStdString();
    for (auto _ : state) {
        auto res = client.Post("/registro", headers, body, "application/json; charset=utf-8");
        // An empty result means no response came at all, so it is tested before the status is
        // read.
        if (!res || res->status != 200) {
            state.SkipWithError("bare POST failed");
            break;
        }
        benchmark::DoNotOptimize(res->body.data());
    }
}
BENCHMARK(BM_BareHttplibPost)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmarks run, as two of them turn its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
