#include "providers/http_post.h"

#include <QMetaObject>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

bool allDigits(const QByteArray &text, int base)
{
    const auto isDigit = [base](char c) { return base == 16 ? std::isxdigit(uchar(c)) : std::isdigit(uchar(c)); };
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

// A line break in a header would let a value (a stored token, say) write headers of its own.
bool safeHeader(const QPair<QByteArray, QByteArray> &header)
{
    for (const QByteArray &part : {header.first, header.second})
        if (part.contains('\r') || part.contains('\n') || part.contains('\0'))
            return false;
    return !header.first.isEmpty() && !header.first.contains(':');
}

QByteArray requestFor(const QUrl &url, const HttpHeaders &headers, const QByteArray &body)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());

    QByteArray out;
    out.reserve(256 + body.size());
    out += "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

class HttpPost : public QObject
{
public:
    HttpPost(QObject *parent, std::function<void(const HttpReply &)> done)
        : QObject(parent), m_done(std::move(done))
    {}

    void start(const QUrl &url, const HttpHeaders &headers, const QByteArray &body);

private:
    enum class Stage { StatusLine, Headers, Length, ToClose, ChunkSize, ChunkData, ChunkEnd, Trailer };

    void onReadyRead();
    void onEnd();
    void onError(QAbstractSocket::SocketError error);
    void parse();
    // One step of reading the reply; false when it needs more bytes.
    bool step(QString &error);
    bool takeLine(QByteArray &line);
    // Each returns an error text, empty when the line is fine.
    QString statusLine(const QByteArray &line);
    QString headerLine(const QByteArray &line);
    QString endOfHead();
    bool takeBody();
    void finish(const QString &error);
    void failLater(const QString &error);

    std::function<void(const HttpReply &)> m_done;
    QAbstractSocket *m_socket = nullptr;
    QByteArray m_request;
    QByteArray m_in;
    qsizetype m_pos = 0;
    Stage m_stage = Stage::StatusLine;
    qint64 m_remaining = 0;
    QByteArray m_contentLength;
    QByteArray m_transferEncoding;
    bool m_hasContentType = false;
    HttpReply m_reply;
};

void HttpPost::start(const QUrl &url, const HttpHeaders &headers, const QByteArray &body)
{
    for (const auto &header : headers)
        if (!safeHeader(header))
            return failLater(QStringLiteral("the header %1 holds a line break or is no valid name")
                                 .arg(QString::fromLatin1(header.first.left(40))));
    const QString scheme = url.scheme().toLower();
    const bool tls = scheme == QLatin1String("https");
    if (!url.isValid() || url.host().isEmpty() || (!tls && scheme != QLatin1String("http")))
        return failLater(QStringLiteral("no http or https URL: %1").arg(url.toDisplayString()));
    if (tls && !QSslSocket::supportsSsl())
        return failLater(QStringLiteral("TLS is not available on this system"));

    m_request = requestFor(url, headers, body);
    m_socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    connect(m_socket, &QAbstractSocket::connected, this,
            [this] { m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    // TLS writes once the handshake is done; plain TCP as soon as it is connected.
    if (tls)
        connect(static_cast<QSslSocket *>(m_socket), &QSslSocket::encrypted, this, [this] { m_socket->write(m_request); });
    else
        connect(m_socket, &QAbstractSocket::connected, this, [this] { m_socket->write(m_request); });
    connect(m_socket, &QIODevice::readyRead, this, &HttpPost::onReadyRead);
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpPost::onEnd);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &HttpPost::onError);

    const quint16 port = quint16(url.port(tls ? 443 : 80));
    if (tls)
        static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(url.host(), port);
    else
        m_socket->connectToHost(url.host(), port);
}

void HttpPost::onReadyRead()
{
    m_in += m_socket->readAll();
    parse();
}

void HttpPost::onEnd()
{
    if (!m_done)
        return;
    // The last bytes may still sit in the socket's buffer.
    onReadyRead();
    if (!m_done)
        return;
    if (m_stage == Stage::ToClose)
        finish({});
    else
        finish(QStringLiteral("the connection closed before a complete reply"));
}

void HttpPost::onError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError)
        onEnd();
    else if (m_done)
        finish(m_socket->errorString());
}

bool HttpPost::takeLine(QByteArray &line)
{
    const qsizetype nl = m_in.indexOf('\n', m_pos);
    if (nl < 0)
        return false;
    line = m_in.mid(m_pos, nl - m_pos);
    if (line.endsWith('\r'))
        line.chop(1);
    m_pos = nl + 1;
    return true;
}

QString HttpPost::statusLine(const QByteArray &line)
{
    // HTTP/1.x NNN[ reason]
    const bool ok = line.size() >= 12 && line.startsWith("HTTP/1.") && std::isdigit(uchar(line[7])) &&
                    line[8] == ' ' && allDigits(line.mid(9, 3), 10) && line[9] >= '1' && line[9] <= '5' &&
                    (line.size() == 12 || line[12] == ' ');
    if (!ok)
        return QStringLiteral("malformed status line");
    m_reply.status = line.mid(9, 3).toInt();
    return {};
}

QString HttpPost::headerLine(const QByteArray &line)
{
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon);
    if (colon <= 0 || name.contains(' ') || name.contains('\t'))
        return QStringLiteral("malformed header line");
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name.compare("Content-Type", Qt::CaseInsensitive) == 0 && !m_hasContentType) {
        m_reply.contentType = value;
        m_hasContentType = true;
    } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        if (!allDigits(value, 10) || (!m_contentLength.isNull() && m_contentLength != value))
            return QStringLiteral("malformed Content-Length");
        m_contentLength = value;
    } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        m_transferEncoding += (m_transferEncoding.isEmpty() ? "" : ",") + value;
    }
    return {};
}

QString HttpPost::endOfHead()
{
    if (m_reply.status == 101)
        return QStringLiteral("unexpected protocol switch");
    if (m_reply.status < 200) {
        // An interim reply (100 Continue and the like); the real one follows.
        m_reply = {};
        m_contentLength = {};
        m_transferEncoding = {};
        m_hasContentType = false;
        m_stage = Stage::StatusLine;
        return {};
    }
    if (m_reply.status == 204 || m_reply.status == 304) {
        finish({});
        return {};
    }
    if (!m_transferEncoding.isEmpty()) {
        const QByteArray last = m_transferEncoding.split(',').last().trimmed().toLower();
        m_stage = last == "chunked" ? Stage::ChunkSize : Stage::ToClose;
    } else if (!m_contentLength.isNull()) {
        m_remaining = m_contentLength.toLongLong();
        m_stage = Stage::Length;
        if (m_remaining == 0)
            finish({});
    } else {
        m_stage = Stage::ToClose;
    }
    return {};
}

// Moves what has arrived of the current counted part into the body; true once it is all there.
bool HttpPost::takeBody()
{
    const qint64 n = std::min<qint64>(m_remaining, m_in.size() - m_pos);
    m_reply.body.append(m_in.constData() + m_pos, n);
    m_pos += n;
    m_remaining -= n;
    return m_remaining == 0;
}

bool HttpPost::step(QString &error)
{
    QByteArray line;
    switch (m_stage) {
    case Stage::StatusLine:
        if (!takeLine(line))
            return false;
        error = statusLine(line);
        m_stage = Stage::Headers;
        return true;
    case Stage::Headers:
        if (!takeLine(line))
            return false;
        error = line.isEmpty() ? endOfHead() : headerLine(line);
        return true;
    case Stage::Length:
        if (!takeBody())
            return false;
        finish({});
        return true;
    case Stage::ToClose:
        m_reply.body.append(m_in.constData() + m_pos, m_in.size() - m_pos);
        m_pos = m_in.size();
        return false;
    case Stage::ChunkSize: {
        if (!takeLine(line))
            return false;
        const qsizetype extension = line.indexOf(';');
        const QByteArray size = (extension < 0 ? line : line.left(extension)).trimmed();
        if (size.size() > 15 || !allDigits(size, 16))
            error = QStringLiteral("malformed chunk size");
        m_remaining = size.toLongLong(nullptr, 16);
        m_stage = m_remaining == 0 ? Stage::Trailer : Stage::ChunkData;
        return true;
    }
    case Stage::ChunkData:
        if (!takeBody())
            return false;
        m_stage = Stage::ChunkEnd;
        return true;
    case Stage::ChunkEnd:
        if (!takeLine(line))
            return false;
        if (!line.isEmpty())
            error = QStringLiteral("malformed chunk end");
        m_stage = Stage::ChunkSize;
        return true;
    case Stage::Trailer:
        if (!takeLine(line))
            return false;
        if (line.isEmpty())
            finish({});
        return true;
    }
    return false;
}

void HttpPost::parse()
{
    QString error;
    while (m_done && error.isEmpty() && step(error)) {
    }
    if (!error.isEmpty())
        finish(QStringLiteral("malformed reply: %1").arg(error));
    if (m_done) {
        m_in.remove(0, m_pos);
        m_pos = 0;
    }
}

void HttpPost::finish(const QString &error)
{
    if (!m_done)
        return;
    auto done = std::exchange(m_done, nullptr);
    m_reply.error = error;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    deleteLater();
    done(m_reply);
}

void HttpPost::failLater(const QString &error)
{
    QMetaObject::invokeMethod(this, [this, error] { finish(error); }, Qt::QueuedConnection);
}

} // namespace

// The client loads this module at its first call or once its first frame is up: Qt Network and the
// libraries it pulls in stay out of the start.
extern "C" Q_DECL_EXPORT void barClientHttpPost(const QUrl &url, const HttpHeaders &headers, const QByteArray &body,
                                                std::function<void(const HttpReply &)> done)
{
    auto *call = new HttpPost(httpCallOwner(), std::move(done));
    call->start(url, headers, body);
}
