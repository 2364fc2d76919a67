// The POST transport against a raw loopback server that sends exactly the bytes a case scripts,
// in as many separate TCP writes as it lists, and keeps exactly the bytes it received.
#include "providers/http_post.h"

#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// One connection: reads the request (head and Content-Length body) unless told not to, sends the
// scripted writes apart from each other, then either closes or waits for the client to close.
class RawServer
{
public:
    struct Script
    {
        std::vector<QByteArray> writes;
        bool closeAfter = false;
        bool readRequest = true;
    };

    explicit RawServer(Script script) : m_script(std::move(script))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listen, 4) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            throw std::runtime_error("raw server: cannot listen");
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RawServer() { join(); }

    int port() const { return m_port; }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

    // Waits for the exchange to end; afterwards received() and clientClosed() are final.
    void join()
    {
        if (!m_thread.joinable())
            return;
        ::shutdown(m_listen, SHUT_RDWR); // frees accept() when no client came
        m_thread.join();
        ::close(m_listen);
    }
    QByteArray received() { join(); return m_received; }
    bool clientClosed() { join(); return m_clientClosed; }

private:
    void serve()
    {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        const timeval fiveSeconds{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &fiveSeconds, sizeof fiveSeconds);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char chunk[4096];
        auto fill = [&] {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n > 0)
                m_received.append(chunk, n);
            return n > 0;
        };
        if (m_script.readRequest) {
            qsizetype headEnd;
            while ((headEnd = m_received.indexOf("\r\n\r\n")) < 0 && fill()) {
            }
            const QByteArray head = m_received.left(headEnd).toLower();
            const qsizetype at = head.indexOf("\r\ncontent-length:");
            const qsizetype length = at < 0 ? 0 : head.mid(at + 17, head.indexOf('\r', at + 2) - at - 17).trimmed().toLongLong();
            while (m_received.size() < headEnd + 4 + length && fill()) {
            }
        }
        for (const QByteArray &w : m_script.writes) {
            ::send(fd, w.constData(), size_t(w.size()), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!m_script.closeAfter) {
            while (fill()) {
            }
            m_clientClosed = ::recv(fd, chunk, sizeof chunk, 0) == 0;
        }
        ::close(fd);
    }

    Script m_script;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    QByteArray m_received;
    bool m_clientClosed = false;
};

struct Done
{
    int calls = 0;
    HttpReply reply;
};

// Posts and spins the loop until the callback ran, then a little longer to catch a second run.
Done post(const QUrl &url, const HttpHeaders &headers = {}, const QByteArray &body = "{}")
{
    auto done = std::make_shared<Done>();
    httpPost(url, headers, body, [done](const HttpReply &r) {
        ++done->calls;
        done->reply = r;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done->calls > 0; }, 10000)) << "the callback never ran";
    QTest::qWait(20);
    EXPECT_EQ(done->calls, 1);
    return *done;
}

std::vector<QByteArray> pieces(const QByteArray &bytes, int size)
{
    std::vector<QByteArray> out;
    for (qsizetype i = 0; i < bytes.size(); i += size)
        out.push_back(bytes.mid(i, size));
    return out;
}

const QByteArray kLengthReply =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 11\r\n\r\n{\"a\":\"b\"}\r\n";
const QByteArray kChunkedReply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
                                 "5;name=x\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n";

struct ReplyCase
{
    const char *name;
    RawServer::Script script;
    std::optional<QByteArray> body; // none: an error is expected
    int status = 200;
    QByteArray contentType;
    const char *errorPart = "";
};

class Replies : public ::testing::TestWithParam<ReplyCase>
{};

TEST_P(Replies, ReadAsScripted)
{
    const ReplyCase &c = GetParam();
    RawServer server(c.script);
    const Done d = post(server.url(QStringLiteral("/login")));
    if (c.body) {
        EXPECT_TRUE(d.reply.ok()) << d.reply.error.toStdString();
        EXPECT_EQ(d.reply.body, *c.body);
        EXPECT_EQ(d.reply.contentType, c.contentType);
    } else {
        EXPECT_FALSE(d.reply.ok()) << "a broken reply was taken as whole: " << d.reply.body.toStdString();
        EXPECT_TRUE(d.reply.error.contains(QLatin1String(c.errorPart))) << d.reply.error.toStdString();
    }
    EXPECT_EQ(d.reply.status, c.status);
    // The reply did not end with the connection, so only the client can have closed it.
    if (!c.script.closeAfter) {
        EXPECT_TRUE(server.clientClosed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    HttpPost, Replies,
    ::testing::Values(
        ReplyCase{"ContentLength", {{kLengthReply}}, "{\"a\":\"b\"}\r\n", 200, "application/json; charset=utf-8"},
        ReplyCase{"Chunked", {{kChunkedReply}}, "hello world", 200, "text/plain"},
        ReplyCase{"ToClose", {{"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil ", "the end"}, true},
                  "until the end", 200, "text/plain"},
        ReplyCase{"Status500LowerCaseNames",
                  {{"HTTP/1.1 500 Internal Server Error\r\ncontent-type: a/b\r\ncontent-length: 2\r\n\r\nok"}},
                  "ok", 500, "a/b"},
        ReplyCase{"InterimContinueSkipped", {{"HTTP/1.1 100 Continue\r\n\r\n", kLengthReply}},
                  "{\"a\":\"b\"}\r\n", 200, "application/json; charset=utf-8"},
        ReplyCase{"LengthInTinyWrites", {pieces(kLengthReply, 3)}, "{\"a\":\"b\"}\r\n", 200,
                  "application/json; charset=utf-8"},
        ReplyCase{"ChunkedInTinyWrites", {pieces(kChunkedReply, 2)}, "hello world", 200, "text/plain"},
        ReplyCase{"ClosedMidHeaders", {{"HTTP/1.1 200 OK\r\nContent-Le"}, true}, std::nullopt, 200, {},
                  "closed before a complete reply"},
        ReplyCase{"ClosedBeforeAnyByte", {{}, true}, std::nullopt, 0, {}, "closed before a complete reply"},
        ReplyCase{"ClosedMidBody", {{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello"}, true}, std::nullopt,
                  200, {}, "closed before a complete reply"},
        ReplyCase{"ClosedMidChunk", {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel"}, true},
                  std::nullopt, 200, {}, "closed before a complete reply"},
        ReplyCase{"ClosedBeforeLastChunk",
                  {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"}, true}, std::nullopt, 200,
                  {}, "closed before a complete reply"},
        ReplyCase{"BadStatusLine", {{"HTCPCP/1.0 418 teapot\r\n\r\n"}}, std::nullopt, 0, {}, "malformed status line"},
        ReplyCase{"BadHeaderLine", {{"HTTP/1.1 200 OK\r\nno colon here\r\n\r\n"}}, std::nullopt, 200, {},
                  "malformed header line"},
        ReplyCase{"BadChunkSize", {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"}}, std::nullopt,
                  200, {}, "malformed chunk size"},
        ReplyCase{"ConflictingLengths", {{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc"}},
                  std::nullopt, 200, {}, "malformed Content-Length"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HttpPost, SendsExactlyTheRequest)
{
    RawServer server({{kLengthReply}});
    const QByteArray body = QStringLiteral(R"({"nombre":"José","n":1})").toUtf8();
    const HttpHeaders headers{{"Content-Type", "application/json; charset=utf-8"},
                              {"Authorization", QString().toUtf8()}, // no token stored: a null value
                              {"action", "updateMiBar"}};
    ASSERT_TRUE(post(server.url(QStringLiteral("/misbares")), headers, body).reply.ok());
    const QByteArray port = QByteArray::number(server.port());
    EXPECT_EQ(server.received(), "POST /misbares HTTP/1.1\r\n"
                                 "Host: 127.0.0.1:" + port + "\r\n"
                                 "Content-Type: application/json; charset=utf-8\r\n"
                                 "Authorization: \r\n"
                                 "action: updateMiBar\r\n"
                                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                                 "Connection: close\r\n\r\n" + body);
}

TEST(HttpPost, FailsWithoutSendingAnything)
{
    // A port that was just free: nobody listens there.
    int closedPort = 0;
    {
        RawServer gone({});
        closedPort = gone.port();
    }
    const Done refused = post(QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(closedPort)));
    EXPECT_FALSE(refused.reply.ok());
    EXPECT_EQ(refused.reply.status, 0);

    // A value with a line break would add headers of its own choosing.
    RawServer server({{kLengthReply}});
    const Done injected = post(server.url(QStringLiteral("/login")), {{"Authorization", "t\r\nX-Admin: 1"}});
    EXPECT_FALSE(injected.reply.ok());
    EXPECT_EQ(server.received(), QByteArray());
}

TEST(HttpPost, TlsHandshakeWithAPlainServerIsAnError)
{
    RawServer server({{kLengthReply}, true, false});
    const Done d = post(QUrl(QStringLiteral("https://127.0.0.1:%1/login").arg(server.port())));
    EXPECT_FALSE(d.reply.ok());
    EXPECT_EQ(d.reply.status, 0);
    EXPECT_FALSE(d.reply.error.isEmpty());
}

} // namespace
