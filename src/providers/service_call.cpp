#include "providers/service_call.h"

#include "providers/app_services.h"
#include "providers/http_post.h"
#include "utils/json_builder.h"
#include "utils/live_context.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QFutureInterface>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

ServiceError::ServiceError(QString path, QString cause, Kind kind)
    : m_path(std::move(path)), m_cause(std::move(cause)), m_kind(kind),
      m_what(QStringLiteral("service call %1 failed: %2").arg(m_path, m_cause).toUtf8())
{}

QString ServiceError::sentence() const
{
    switch (m_kind) {
    case Kind::Unreachable:
        return QStringLiteral("No se pudo conectar con el servicio");
    case Kind::NoAnswer:
        return QStringLiteral("El servicio no respondió");
    case Kind::Insecure:
        return QStringLiteral("La dirección del servicio no es segura");
    case Kind::BadReply:
    case Kind::None:
        break;
    }
    return QStringLiteral("Respuesta del servicio no válida");
}

namespace {

QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            return p.mid(8).trimmed().replace('"', "");
    }
    return {};
}

// The named charset when we know it; otherwise UTF-8 (JSON's own encoding) when the bytes are valid
// UTF-8, and Latin-1 when they are not.
QString decodeBody(const QByteArray &contentType, const QByteArray &body)
{
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder named(charset.constData());
        if (named.isValid())
            return named.decode(body);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? QString::fromLatin1(body) : text;
}

// Records nest a few levels; copying or writing one recurses once per level, so a reply nested tens of
// thousands of levels deep would overflow the stack.
constexpr int kMaxDepth = 100;

// The stop flag of the pool running this decode: once set, the decode stops at its next container or
// key. A decode called elsewhere (tests, benchmarks, the fuzzer) is never stopped.
thread_local const std::atomic<bool> *t_decodingStop = nullptr;

const std::atomic<bool> &decodingStopped()
{
    static const std::atomic<bool> never{false};
    return t_decodingStop ? *t_decodingStop : never;
}

// The cause of a decode stopped by the quit.
const QString kQuitting = QStringLiteral("the client is quitting");

// Builds the reply as it is read and stops at the first container nested too deep, before it is built:
// the cost of a reply stays linear in its size.
class ShapeCheckedReader
{
public:
    explicit ShapeCheckedReader(Json &out) : m_dom(out) {}

    QString refused; // why the reply was refused for its shape; empty when it was not

    bool null() { return m_dom.null(); }
    bool boolean(bool v) { return m_dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t &s) { return m_dom.number_float(v, s); }
    bool string(Json::string_t &v) { return m_dom.string(v); }
    bool binary(Json::binary_t &v) { return m_dom.binary(v); }
    bool start_object(std::size_t n) { return enter() && m_dom.start_object(n); }
    bool end_object()
    {
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t n) { return enter() && m_dom.start_array(n); }
    bool end_array()
    {
        --m_depth;
        return m_dom.end_array();
    }
    bool key(Json::string_t &k) { return !stopped() && m_dom.key(k); }
    template <class Exception> bool parse_error(std::size_t at, const std::string &token, const Exception &e)
    {
        return m_dom.parse_error(at, token, e);
    }

private:
    bool enter()
    {
        if (m_depth >= kMaxDepth)
            return refuse(QStringLiteral("the reply is nested more than %1 levels deep").arg(kMaxDepth));
        ++m_depth;
        return !stopped();
    }
    bool refuse(const QString &why)
    {
        refused = why;
        return false;
    }
    static bool stopped() { return decodingStopped().load(std::memory_order_relaxed); }

    JsonBuilder m_dom;
    int m_depth = 0; // containers open
};

// The payload list inside `reply`, checked, for the caller to move out: a list may be megabytes.
Json &payloadList(const CallSpec &callSpec, Json &reply)
{
    const auto it = reply.find(callSpec.payloadKey);
    const QString key = QString::fromLatin1(callSpec.payloadKey);
    if (it == reply.end() || !it->is_array())
        throw ServiceError(callSpec.path, QStringLiteral("the success reply has no %1 list").arg(key));
    for (const Json &element : *it)
        if (!element.is_object())
            throw ServiceError(callSpec.path,
                               QStringLiteral("the %1 list holds something that is not an object").arg(key));
    // An empty list is a fine answer to a listing; only a single record must be there.
    if (it->empty() && callSpec.shape != ResultShape::List)
        throw ServiceError(callSpec.path, QStringLiteral("the %1 list is empty").arg(key));
    return *it;
}

} // namespace

Json decodeReply(const CallSpec &callSpec, const QByteArray &contentType, const QByteArray &body)
{
    std::string text;
    {
        const QString decoded = decodeBody(contentType, body);
        // a reply at the cap takes tens of milliseconds to convert each way: a quit waits for one
        if (decodingStopped())
            throw ServiceError(callSpec.path, kQuitting);
        text = toStd(decoded);
    } // the decoded copy goes before the reply is built
    Json reply;
    ShapeCheckedReader reader(reply);
    if (!Json::sax_parse(text, &reader)) {
        if (!reader.refused.isEmpty())
            throw ServiceError(callSpec.path, reader.refused);
        if (decodingStopped())
            throw ServiceError(callSpec.path, kQuitting);
        throw ServiceError(callSpec.path, QStringLiteral("the reply is not JSON"));
    }
    if (!reply.is_object())
        throw ServiceError(callSpec.path, QStringLiteral("the reply is JSON but not an object"));
    const auto mensaje = reply.find("mensaje");
    if (mensaje == reply.end() || !mensaje->is_string())
        throw ServiceError(callSpec.path, QStringLiteral("the reply has no text mensaje"));

    Json message = Json::object();
    message["mensaje"] = *mensaje;
    const auto status = reply.find("status");
    if (status == reply.end() || *status != "success")
        return callSpec.shape == ResultShape::List ? Json::array({message}) : message;

    switch (callSpec.shape) {
    case ResultShape::Message:
        return message;
    case ResultShape::WholeReply:
        return reply;
    case ResultShape::List:
        return std::move(payloadList(callSpec, reply));
    case ResultShape::FirstRecord:
        break;
    }
    Json first = std::move(payloadList(callSpec, reply).front());
    first["mensaje"] = *mensaje;
    return first;
}

namespace {

// One call's result to come. Not a QPromise: in Qt 6.4 QFuture::takeResult() resets the shared state,
// and a QPromise destroyed after that finishes it once more and runs its continuations again.
class PendingResult
{
public:
    PendingResult() { m_d.reportStarted(); }
    ~PendingResult()
    {
        // a call dropped unanswered (the application quitting) still ends
        if (!m_finished) {
            m_d.reportCanceled();
            finish();
        }
    }
    QFuture<Json> future() { return m_d.future(); }
    void addResult(Json result) { m_d.reportAndMoveResult(std::move(result)); }
    void setException(const std::exception_ptr &e) { m_d.reportException(e); }
    void finish()
    {
        m_finished = true;
        m_d.reportFinished();
    }

private:
    QFutureInterface<Json> m_d;
    bool m_finished = false;
};

ServiceError transportError(const QString &path, const HttpReply &reply)
{
    if (reply.failure == HttpFailure::Insecure)
        return ServiceError(path, reply.error, reply.failure);
    const QString cause = reply.failure == HttpFailure::BadReply
                              ? QStringLiteral("unusable reply (%1)")
                              : QStringLiteral("no reply from the service (%1)");
    return ServiceError(path, cause.arg(reply.error), reply.failure);
}

void complete(const CallSpec &callSpec, const HttpReply &reply, std::shared_ptr<PendingResult> promise)
{
    if (reply.status != 0 && callSpec.statusLine)
        applog::console(QStringLiteral("Status code: %1").arg(reply.status));
    if (!reply.ok()) {
        promise->setException(std::make_exception_ptr(transportError(callSpec.path, reply)));
        promise->finish();
        return;
    }
    // A reply at the size cap takes longer to decode than a frame lasts.
    AppServices::instance().decoding().start([callSpec, reply, promise] {
        try {
            promise->addResult(decodeReply(callSpec, reply.contentType, reply.body));
        } catch (const ServiceError &e) {
            promise->setException(std::make_exception_ptr(e));
        } catch (const std::exception &e) {
            promise->setException(
                std::make_exception_ptr(ServiceError(callSpec.path, QString::fromUtf8(e.what()))));
        }
        promise->finish();
    });
}

HttpHeaders headersFor(const QString &token, const CallSpec &callSpec)
{
    // Authorization goes out even when empty.
    HttpHeaders headers{{"Content-Type", "application/json; charset=utf-8"},
                        {"Authorization", token.toUtf8()}};
    headers += callSpec.extraHeaders;
    return headers;
}

} // namespace

DecodingPool::DecodingPool() : m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
}

DecodingPool::~DecodingPool()
{
    // a decode not begun is dropped (its call ends with no result), one running stops at its next step
    m_pool->clear();
    m_stopped = true;
    if (!m_pool->waitForDone(kStopWaitMs)) {
        applog::dev(QStringLiteral("decoding: a reply still decoding %1 ms after it was told to stop")
                        .arg(kStopWaitMs));
        // it reads this pool's flag: it ends before the flag goes
        m_pool->waitForDone();
    }
}

void DecodingPool::start(std::function<void()> decode)
{
    m_pool->start([this, decode = std::move(decode)] {
        t_decodingStop = &m_stopped;
        decode();
        t_decodingStop = nullptr;
    });
}

ServiceClient::ServiceClient(SessionStore &session, QString baseUrl, HttpLimits limits)
    : m_session(&session), m_baseUrl(std::move(baseUrl)), m_limits(limits)
{}

QFuture<Json> ServiceClient::call(const CallSpec &callSpec, const Json &request) const
{
    auto promise = std::make_shared<PendingResult>();
    QFuture<Json> result = promise->future();
    // Encoded now: the request carries the record as it is when the call starts.
    QByteArray body = QByteArray::fromStdString(request.dump(-1, ' ', false, Json::error_handler_t::replace));
    const QUrl url(m_baseUrl + callSpec.path);
    if (!AppConfig::isSafeToSend(url, AppConfig::allowPlainHttp())) {
        // neither the token nor the request leaves: failed on a later turn, like any other failure
        HttpReply refused;
        refused.failure = HttpFailure::Insecure;
        refused.error =
            QStringLiteral("serviceBaseUrl is plain http to %1, which is not this computer; nothing "
                           "was sent (use https, or allowPlainHttp=true in the settings file)")
                .arg(url.host());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [callSpec, refused, promise] { complete(callSpec, refused, promise); }, Qt::QueuedConnection);
        return result;
    }
    m_session->readToken().then(
        live::anchor(), [callSpec, url, body, promise, limits = m_limits](const QString &token) {
            httpPost(url, headersFor(token, callSpec), body, limits,
                     [callSpec, promise](const HttpReply &reply) { complete(callSpec, reply, promise); });
        });
    return result;
}
