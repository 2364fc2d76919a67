#pragma once

#include "providers/app_config.h"
#include "providers/http_post.h"
#include "providers/session_store.h"
#include "utils/call_failure.h"
#include "utils/json.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QThreadPool;

// A call that produced no result: no connection, no answer in time, a reply that is too large, cut
// short, not a JSON object, without a text `mensaje`, or a success without a usable payload list.
// Never a failure reported by the service: those are ordinary results holding `mensaje`.
class ServiceError : public CallFailure
{
public:
    // the transport's causes; a service error never has None
    using Kind = HttpFailure;

    ServiceError(QString path, QString cause, Kind kind = Kind::BadReply);
    const QString &path() const { return m_path; }
    const QString &cause() const { return m_cause; }
    Kind kind() const { return m_kind; }
    // The console line: the path and the cause.
    QString message() const override { return QString::fromUtf8(m_what); }
    // What the owner is told, one plain sentence by kind.
    QString sentence() const override;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_path;
    QString m_cause;
    Kind m_kind;
    QByteArray m_what;
};

// How a reply becomes a result. Whatever the shape, a reply whose `status` is not "success" gives the
// failure result {mensaje} (for List: a list holding it).
enum class ResultShape {
    Message,     // {mensaje}
    FirstRecord, // the first object of the payload list, with the reply's `mensaje` set on it
    WholeReply,  // the decoded reply
    List,        // the payload list's objects
};

// A failure result: the service's {mensaje} alone, as every shape but List gives it (a List gives a list
// holding only it). A record the service answers with always has more members.
inline bool isFailureResult(const Json &result)
{
    return result.is_object() && result.size() == 1 && result.contains("mensaje");
}

struct CallSpec
{
    QString path;
    ResultShape shape;
    const char *payloadKey = nullptr;
    QList<QPair<QByteArray, QByteArray>> extraHeaders = {};
    bool statusLine = false; // "Status code: <n>" on the console when a reply arrives
};

// The result of one reply body: read in the charset its Content-Type names, judged by its envelope and
// shaped as the call says. Throws ServiceError when the reply gives no result.
Json decodeReply(const CallSpec &callSpec, const QByteArray &contentType, const QByteArray &body);

// The threads replies are decoded on, so that slow replies never hold up what uses Qt's global pool
// (the PDF being written, old lists being freed). The process's one is AppServices'.
class DecodingPool
{
public:
    // How long the quit waits for the decodes it told to stop; they stop at their next container or
    // key, well within it.
    static constexpr int kStopWaitMs = 2000;

    DecodingPool();
    // Drops the decodes not begun, tells those running to stop, and waits for them.
    ~DecodingPool();

    // Runs `decode` on a thread of the pool; decodeReply there stops when the pool is told to.
    void start(std::function<void()> decode);

private:
    std::atomic<bool> m_stopped{false};
    std::unique_ptr<QThreadPool> m_pool;
};

// Where calls go and whose token they carry; the product uses the defaults, tests their own.
//
// A screen consumes a pending result on its own object, so that a result arriving after the
// screen is gone is dropped:
//
//     live::onFailed<ServiceError>(
//         live::then(controller.loginRes(form), this,
//                    [this](const Json &result) { setState([&] { mensaje = textMember(result, "mensaje"); });
//                    }),
//         this, [](const ServiceError &e) { applog::console(e.message()); });
class ServiceClient
{
public:
    explicit ServiceClient(SessionStore &session = SessionStore::instance(),
                           QString baseUrl = AppConfig::serviceBaseUrl(), HttpLimits limits = {});

    // One POST of `request` to baseUrl + callSpec.path; never blocks, never retries. It ends within
    // the idle deadline of `limits` after the last byte, and the reply is decoded off the UI thread.
    QFuture<Json> call(const CallSpec &callSpec, const Json &request) const;

    SessionStore &session() const { return *m_session; }

private:
    SessionStore *m_session;
    QString m_baseUrl;
    HttpLimits m_limits;
};
