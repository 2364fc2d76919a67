// Services that hold, trickle, flood or bend HTTP, through the real call path with shortened idle and
// whole-call deadlines: every call ends with its own error (or, for a redirect, with the reply itself), over
// the one connection it opened. The trickling services run on the test's own event loop, so they also show
// that loop turning while the calls wait (how long a turn takes: bench/call).
#include "held_server.h"

#include "pages/bares/bares_controller.h"
#include "providers/memory_stores.h"
#include "providers/settle.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kDeadlineMs = 1000;
constexpr int kWholeMs = 2500;
const Json kUser = Json::parse(R"({"_id":"u1"})");

// Writes `piece` on `socket` every 100 ms (well within the deadline) for as long as the socket lives.
void every100ms(QTcpSocket *socket, std::function<QByteArray()> piece)
{
    auto *timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, piece] { socket->write(piece()); });
    timer->start(100);
}

QByteArray head(const QByteArray &lines)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + lines + "\r\n";
}

struct Hostile
{
    const char *name;
    std::function<void(QTcpSocket *, const QString &elsewhere)> script;
    std::optional<ServiceError::Kind> kind; // none: the reply is a result
    const char *cause;
};

const QByteArray kCap = QByteArray::number(HttpLimits{}.maxBodyBytes + 1);

const Hostile kCases[] = {
    {"hang after accept", [](QTcpSocket *, const QString &) {}, ServiceError::Kind::NoAnswer,
     "no answer for 1000 ms"},
    {"close before any byte", [](QTcpSocket *s, const QString &) { s->disconnectFromHost(); },
     ServiceError::Kind::NoAnswer, "no reply from the service"},
    {"one header byte at a time",
     [](QTcpSocket *s, const QString &) {
         s->write("HTTP/1.1 200 OK\r\nX-Slow: ");
         every100ms(s, [] { return QByteArray("a"); });
     },
     ServiceError::Kind::NoAnswer, "no answer for 1000 ms"},
    {"one body byte at a time, never the whole reply",
     [](QTcpSocket *s, const QString &) {
         s->write(head("Content-Length: 100000\r\n"));
         every100ms(s, [] { return QByteArray(" "); });
     },
     ServiceError::Kind::NoAnswer, "no whole reply within 2500 ms"},
    {"endless 100 Continue",
     [](QTcpSocket *s, const QString &) {
         every100ms(s, [] { return QByteArray("HTTP/1.1 100 Continue\r\n\r\n"); });
     },
     ServiceError::Kind::NoAnswer, "no answer for 1000 ms"},
    {"length past the cap",
     [](QTcpSocket *s, const QString &) {
         s->write(head("Content-Length: " + kCap + "\r\n") + "{\"status\":");
     },
     ServiceError::Kind::BadReply, "reply too large"},
    {"body past the cap, no length",
     [](QTcpSocket *s, const QString &) { s->write(head({}) + QByteArray(kCap.toInt(), ' ')); },
     ServiceError::Kind::BadReply, "reply too large"},
    {"overflowing length",
     [](QTcpSocket *s, const QString &) {
         s->write(head("Content-Length: 99999999999999999999\r\n") + R"({"status":"success","mensaje":"0"})");
         s->disconnectFromHost();
     },
     ServiceError::Kind::BadReply, "reply too large"},
    {"gzip, chunked",
     [](QTcpSocket *s, const QString &) {
         s->write(head("Transfer-Encoding: gzip, chunked\r\n") + "5\r\nhello\r\n0\r\n\r\n");
         s->disconnectFromHost();
     },
     ServiceError::Kind::BadReply, "unsupported transfer coding"},
    {"body cut short",
     [](QTcpSocket *s, const QString &) {
         s->write(head("Content-Length: 100\r\n") + R"({"status":"success")");
         s->disconnectFromHost();
     },
     ServiceError::Kind::BadReply, "unusable reply"},
    {"redirect with a Location",
     [](QTcpSocket *s, const QString &elsewhere) {
         s->write(HeldServer::reply(R"({"status":"error","mensaje":"Movido"})", 302)
                      .replace("\r\n\r\n", "\r\nLocation: " + elsewhere.toLatin1() + "/misbares\r\n\r\n"));
         s->disconnectFromHost();
     },
     std::nullopt, R"([{"mensaje":"Movido"}])"},
};

TEST(HostileServerTest, EveryCallEndsWithItsError)
{
    MemorySession session;
    HeldServer elsewhere; // where the redirect points: it must never be asked
    std::vector<std::unique_ptr<HeldServer>> servers;
    std::vector<std::unique_ptr<BaresController>> controllers;
    QList<QFuture<Json>> calls;
    for (size_t i = 0; i < std::size(kCases); ++i) {
        servers.push_back(std::make_unique<HeldServer>());
        controllers.push_back(std::make_unique<BaresController>(
            ServiceClient(session.store, servers.back()->baseUrl(),
                          HttpLimits{.idleMs = kDeadlineMs, .wholeMs = kWholeMs})));
        calls << controllers.back()->misbares(kUser);
    }
    // each service plays its part as soon as its request is in
    std::vector<bool> playing(std::size(kCases));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (size_t i = 0; i < std::size(kCases); ++i)
                if (!playing[i] && servers[i]->held() == 1) {
                    playing[i] = true;
                    kCases[i].script(servers[i]->takeHeld(), elsewhere.baseUrl());
                }
            return std::find(playing.begin(), playing.end(), false) == playing.end();
        },
        10000));

    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Hostile &c = kCases[i];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls[int(i)].isFinished(); }, 10000))
            << "the call never ended";
        try {
            const Json result = calls[int(i)].result();
            EXPECT_FALSE(c.kind) << "a result: " << result.dump();
            EXPECT_EQ(result.dump(), c.cause);
        } catch (const ServiceError &e) {
            ASSERT_TRUE(c.kind) << e.message().toStdString();
            EXPECT_EQ(e.kind(), *c.kind);
            EXPECT_TRUE(e.cause().contains(QLatin1String(c.cause))) << e.message().toStdString();
        }
        EXPECT_EQ(servers[i]->requests(), 1) << "one connection per call, never a second try";
    }
    EXPECT_EQ(elsewhere.requests(), 0) << "a redirect is never followed";
}

} // namespace
