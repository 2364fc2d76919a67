#include "held_server.h"

#include <QTest>

#include <stdexcept>

HeldServer::HeldServer()
{
    if (!m_server.listen(QHostAddress::LocalHost))
        throw std::runtime_error("held server: cannot listen on loopback");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

HeldServer::~HeldServer()
{
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_held))
        if (socket)
            socket->abort();
}

QString HeldServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void HeldServer::onData(QTcpSocket *socket)
{
    // The request is whole once its head and Content-Length bytes of body are in.
    const QByteArray seen = socket->peek(socket->bytesAvailable());
    const qsizetype headEnd = seen.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    qsizetype length = 0;
    for (const QByteArray &line : seen.left(headEnd).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    if (seen.size() < headEnd + 4 + length)
        return;
    m_bodies.append(socket->readAll().mid(headEnd + 4, length));
    m_held.append(socket);
    if (m_standing)
        answer(*m_standing);
}

bool HeldServer::waitForHeld(int count)
{
    return QTest::qWaitFor([&] { return held() >= count; }, 5000);
}

void HeldServer::answer(const QByteArray &raw)
{
    const QPointer<QTcpSocket> socket = m_held.takeFirst();
    if (!socket)
        return;
    socket->write(raw);
    socket->disconnectFromHost(); // after the bytes above are written
}

void HeldServer::answerEvery(const QByteArray &raw)
{
    m_standing = raw;
    while (!m_held.isEmpty())
        answer(raw);
}

QByteArray HeldServer::reply(const QByteArray &json, int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(json.size()) + "\r\nConnection: close\r\n\r\n" + json;
}
