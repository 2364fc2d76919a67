#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

// A loopback HTTP server on the test's own thread that answers nothing by itself: every request is
// held, connection open, until the test writes raw bytes back (a whole reply, part of one, nothing)
// and closes. So a test decides when, whether and how far each call gets its reply.
class HeldServer : public QObject
{
public:
    HeldServer();
    ~HeldServer() override;

    QString baseUrl() const;
    // Connections whose request has fully arrived and not been answered yet, in arrival order.
    int held() const { return int(m_held.size()); }
    // Every request that has fully arrived, answered or not.
    int requests() const { return int(m_bodies.size()); }
    // Their bodies, in arrival order.
    const QList<QByteArray> &bodies() const { return m_bodies; }
    // Waits (spinning the event loop) until `count` requests are held.
    bool waitForHeld(int count);
    // Writes `raw` on the oldest held connection and closes it once written.
    void answer(const QByteArray &raw);
    // The same for every held request and every one that arrives until `hold()`: Qt sends a request
    // again when its connection closes before a whole reply, so a cut must be repeated to stay a cut.
    void answerEvery(const QByteArray &raw);
    void hold() { m_standing.reset(); }
    // Hands the oldest held connection to the test, which scripts what it gets from then on.
    QTcpSocket *takeHeld() { return m_held.takeFirst(); }

    // A whole HTTP/1.1 reply with a JSON body.
    static QByteArray reply(const QByteArray &json, int status = 200);

private:
    void onData(QTcpSocket *socket);

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_held;
    std::optional<QByteArray> m_standing;
    QList<QByteArray> m_bodies;
};
