#include "scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

QByteArray ScriptedServer::Received::header(const QByteArray &name) const
{
    for (const auto &[n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool ScriptedServer::Received::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

ScriptedServer::ScriptedServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        throw std::runtime_error("scripted server: cannot listen on loopback");
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

ScriptedServer::~ScriptedServer()
{
    m_stopping = true;
    ::shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        for (int fd : m_open)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto &t : m_workers)
        t.join();
}

QByteArray ScriptedServer::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

void ScriptedServer::script(std::vector<Reply> replies)
{
    std::lock_guard lock(m_mutex);
    m_replies.assign(replies.begin(), replies.end());
}

std::vector<ScriptedServer::Received> ScriptedServer::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void ScriptedServer::acceptLoop()
{
    int connections = 0;
    while (!m_stopping) {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            ::close(fd);
            break;
        }
        m_open.push_back(fd);
        m_workers.emplace_back([this, fd, n = ++connections] {
            serve(fd, n);
            std::lock_guard lock(m_mutex);
            std::erase(m_open, fd);
            ::close(fd);
        });
    }
}

void ScriptedServer::serve(int fd, int connection)
{
    QByteArray buffer;
    char chunk[4096];
    auto fill = [&]() {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
        return true;
    };
    for (;;) {
        qsizetype headEnd;
        while ((headEnd = buffer.indexOf("\r\n\r\n")) < 0)
            if (!fill())
                return;
        Received r;
        r.connection = connection;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        r.method = requestLine.value(0);
        r.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            r.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        buffer.remove(0, headEnd + 4);
        const qsizetype length = r.header("Content-Length").toLongLong();
        while (buffer.size() < length)
            if (!fill())
                return;
        r.body = buffer.left(length);
        buffer.remove(0, length);
        const bool close = r.header("Connection").toLower() == "close";

        Reply reply;
        {
            std::lock_guard lock(m_mutex);
            m_received.push_back(r);
            if (!m_replies.empty()) {
                m_last = m_replies.front();
                m_replies.pop_front();
            }
            reply = m_last;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
        if (!reply.contentType.isEmpty())
            out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        out += reply.body;
        ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
        if (close)
            return;
    }
}
