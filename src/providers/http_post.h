#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

// Why a call ended without a whole reply.
enum class HttpFailure {
    None,
    Unreachable, // no connection (refused, unknown host, TLS, the module missing, a refused header)
    NoAnswer,    // nothing arrived for the idle deadline, or the service closed without a reply
    BadReply,    // a reply that cannot be taken: too large, cut short, a transfer coding we do not read
    Insecure,    // refused before sending: plain http to a host that is not this computer
};

// What one POST gave. `status` is set once the status line and headers have been read, so it is
// known even when the body was then cut short; `error` is empty only for a whole reply.
struct HttpReply
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QString error;
    HttpFailure failure = HttpFailure::None;

    bool ok() const { return failure == HttpFailure::None; }
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Bounds of one call: a body past `maxBodyBytes` is dropped as soon as its announced length or its
// running count passes it, a call that receives nothing for `idleMs` ends, and so does one that has
// no whole reply `wholeMs` after it started, however steadily its bytes trickle in.
struct HttpLimits
{
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    int idleMs = 60 * 1000;
    int wholeMs = 5 * 60 * 1000;
};

// One HTTP/1.1 POST over its own connection (`Connection: close`; TLS with the default peer checks for
// https): no retry, no redirect followed (a 3xx is a reply like any other), no cookies, no cache.
// `headers` go out in the given order, an empty value as `Name: `; a name or value holding CR, LF or
// NUL is refused before anything is sent. `done` runs exactly once, later, on the calling thread,
// unless the application object is destroyed first, in which case the call is dropped with it.
// The work is done by a module loaded at the first call (see loadHttp) from moduleFolder(); when it
// cannot be loaded, `done` gets an Unreachable failure with the loader's error.
void httpPost(const QUrl &url, const HttpHeaders &headers, const QByteArray &body, const HttpLimits &limits,
              std::function<void(const HttpReply &)> done);

// Loads the HTTP module now, once: the client does it right after its first frame so that neither
// the start nor the first call waits for Qt Network. Returns the error, empty when it is loaded.
QString loadHttp();
