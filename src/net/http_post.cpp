#include "providers/http_post.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// A line break in a header would let a value (a stored token, say) write headers of its own.
bool safeHeader(const QPair<QByteArray, QByteArray> &header)
{
    for (const QByteArray &part : {header.first, header.second})
        if (part.contains('\r') || part.contains('\n') || part.contains('\0'))
            return false;
    return !header.first.isEmpty() && !header.first.contains(':');
}

// Calls run on a thread of their own, so a reply's bytes, however many, never take the UI thread's
// time: only the finished reply goes back to the caller's thread. The thread stops, dropping what is
// still pending, when the application object goes.
QObject *networkRoot()
{
    static QObject *const root = [] {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("bar-client-http"));
        auto *r = new QObject;
        r->moveToThread(thread);
        QObject::connect(thread, &QThread::finished, r, &QObject::deleteLater);
        thread->start();
        qAddPostRoutine([] {
            QThread *t = networkRoot()->thread();
            t->quit();
            t->wait();
            delete t;
        });
        return r;
    }();
    return root;
}

// The engine of the calls' thread, made there at its first call.
QNetworkAccessManager &network()
{
    static auto *const manager = new QNetworkAccessManager(networkRoot());
    return *manager;
}

QNetworkRequest requestFor(const QUrl &url, const HttpHeaders &headers, qint64 bodySize)
{
    QNetworkRequest request(url);
    // a null value would remove the header: an empty Authorization still goes out
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value.isNull() ? QByteArray("") : value);
    request.setRawHeader("Connection", "close");
    request.setHeader(QNetworkRequest::ContentLengthHeader, bodySize);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HTTP/2 would share one connection between calls
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

HttpFailure failureOf(QNetworkReply::NetworkError error, bool headArrived)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
        return headArrived ? HttpFailure::BadReply : HttpFailure::NoAnswer;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ContentReSendError: // closed before a reply: a second try was refused
        return HttpFailure::NoAnswer;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::UnknownContentError:
        return HttpFailure::BadReply;
    default:
        return headArrived ? HttpFailure::BadReply : HttpFailure::Unreachable;
    }
}

// The request body, readable once. Qt's engine sends a request again when its connection closes
// before a reply, and it does so by rewinding the body: a body that cannot be rewound turns that
// second try into an error, so a call never goes out twice.
class OnceBody : public QIODevice
{
public:
    OnceBody(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_bytes.size(); }
    bool reset() override { return pos() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_bytes.size() - pos());
        std::copy_n(m_bytes.constData() + pos(), n, data);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

class HttpCall : public QObject
{
public:
    HttpCall(const HttpLimits &limits, std::function<void(const HttpReply &)> done)
        : QObject(networkRoot()), m_limits(limits), m_done(std::move(done))
    {
        m_idle.setSingleShot(true);
        m_idle.setInterval(limits.idleMs);
        connect(&m_idle, &QTimer::timeout, this, [this] {
            finish(HttpFailure::NoAnswer, QStringLiteral("no answer for %1 ms").arg(m_limits.idleMs));
        });
        m_whole.setSingleShot(true);
        m_whole.setInterval(limits.wholeMs);
        connect(&m_whole, &QTimer::timeout, this, [this] {
            finish(HttpFailure::NoAnswer,
                   QStringLiteral("no whole reply within %1 ms").arg(m_limits.wholeMs));
        });
    }

    void start(const QUrl &url, const HttpHeaders &headers, const QByteArray &body)
    {
        if (!std::all_of(headers.begin(), headers.end(), safeHeader))
            return finish(HttpFailure::Unreachable,
                          QStringLiteral("a header holds a line break or is no valid name"));
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return finish(HttpFailure::Unreachable,
                          QStringLiteral("no http or https URL: %1").arg(url.toDisplayString()));
        m_reply = network().post(requestFor(url, headers, body.size()), new OnceBody(body, this));
        m_reply->setParent(this);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpCall::onHead);
        connect(m_reply, &QIODevice::readyRead, this, &HttpCall::onData);
        connect(m_reply, &QNetworkReply::finished, this, &HttpCall::onFinished);
        m_idle.start();
        m_whole.start();
    }

private:
    void onHead()
    {
        m_idle.start();
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        m_out.status = status.toInt();
        m_out.contentType = m_reply->rawHeader("Content-Type");
        if (m_reply->hasRawHeader("Content-Length")) {
            // Qt reads a length it cannot convert as none and would take the body up to the close.
            const QByteArray length = m_reply->rawHeader("Content-Length").trimmed();
            const bool digits = !length.isEmpty() && std::all_of(length.begin(), length.end(),
                                                                 [](char c) { return c >= '0' && c <= '9'; });
            if (!digits)
                return finish(HttpFailure::BadReply, QStringLiteral("malformed Content-Length"));
            if (length.size() > 15 || length.toLongLong() > m_limits.maxBodyBytes)
                return tooLarge();
        }
        // Qt reads chunked framing and takes any other transfer coding's bytes as the body.
        const QByteArray coding = m_reply->rawHeader("Transfer-Encoding").trimmed().toLower();
        if (!coding.isEmpty() && coding != "chunked")
            return finish(
                HttpFailure::BadReply,
                QStringLiteral("unsupported transfer coding %1").arg(QString::fromLatin1(coding.left(40))));
    }

    void onData()
    {
        if (!m_done)
            return;
        m_idle.start();
        m_out.body += m_reply->readAll();
        if (m_out.body.size() > m_limits.maxBodyBytes)
            tooLarge();
    }

    void onFinished()
    {
        if (!m_done)
            return;
        onData();
        if (!m_done)
            return;
        const QNetworkReply::NetworkError error = m_reply->error();
        const bool headArrived = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        // Qt marks 4xx and 5xx replies as errors; their bodies are whole replies all the same.
        const bool httpStatusOnly =
            headArrived &&
            ((error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
             (error >= QNetworkReply::ProtocolInvalidOperationError &&
              error <= QNetworkReply::UnknownServerError));
        if (error == QNetworkReply::NoError || httpStatusOnly)
            finish(HttpFailure::None, {});
        else
            finish(failureOf(error, headArrived), m_reply->errorString());
    }

    void tooLarge()
    {
        finish(HttpFailure::BadReply,
               QStringLiteral("reply too large (over %1 bytes)").arg(m_limits.maxBodyBytes));
    }

    void finish(HttpFailure failure, const QString &error)
    {
        if (!m_done)
            return;
        auto done = std::exchange(m_done, nullptr);
        m_idle.stop();
        m_whole.stop();
        m_out.failure = failure;
        m_out.error = error;
        if (failure != HttpFailure::None)
            m_out.body.clear();
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
        }
        deleteLater();
        done(m_out);
    }

    HttpLimits m_limits;
    std::function<void(const HttpReply &)> m_done;
    QNetworkReply *m_reply = nullptr;
    QTimer m_idle;
    QTimer m_whole;
    HttpReply m_out;
};

} // namespace

// The client loads this module once its first frame is up (or at its first call): Qt Network and the
// libraries it pulls in stay out of the start.
extern "C" Q_DECL_EXPORT void barClientHttpPost(const QUrl &url, const HttpHeaders &headers,
                                                const QByteArray &body, const HttpLimits &limits,
                                                std::function<void(const HttpReply &)> done)
{
    // Lives on the caller's thread to bring the reply back there; the application object owns it, so
    // a call still pending when the application goes is dropped with it.
    auto *caller = new QObject;
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        caller->setParent(app);
    auto back = [caller, done = std::move(done)](const HttpReply &reply) {
        QMetaObject::invokeMethod(
            caller,
            [caller, done, reply] {
                caller->deleteLater();
                done(reply);
            },
            Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        networkRoot(),
        [url, headers, body, limits, back = std::move(back)] {
            auto *call = new HttpCall(limits, back);
            call->start(url, headers, body);
        },
        Qt::QueuedConnection);
}
