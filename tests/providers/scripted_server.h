#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A loopback HTTP/1.1 server that answers with scripted replies and keeps every request exactly as
// it arrived on the wire (header lines, body bytes, which connection carried it). It keeps a
// connection open unless the client asks to close it, so reuse would show.
class ScriptedServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/json; charset=utf-8";
        QByteArray body;
    };
    struct Received
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers; // in arrival order, names as sent
        QByteArray body;
        int connection = 0; // 1 for the first accepted connection, and so on

        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    ScriptedServer();
    ~ScriptedServer();

    int port() const { return m_port; }
    QByteArray baseUrl() const;
    // Replies are used in order; when none is left the last one repeats.
    void script(std::vector<Reply> replies);
    std::vector<Received> received() const;

private:
    void acceptLoop();
    // Answers the requests of one connection until it closes.
    void serve(int fd, int connection);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::vector<int> m_open;
    std::deque<Reply> m_replies;
    Reply m_last;
    std::vector<Received> m_received;
};
