#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>

// What one POST gave. `status` is set as soon as the status line and headers have been read, so it is
// known even when the body was then cut short; `error` is empty only for a whole reply.
struct HttpReply
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP/1.1 POST over its own connection (TLS with the default peer checks for https), run on the
// calling thread's event loop: it never blocks, never retries, follows no redirect and has no time
// limit. `headers` go out in the given order after Host, an empty value as `Name: `; Content-Length
// and `Connection: close` follow them. `done` runs exactly once, later, on the calling thread, unless
// the application object is destroyed first, in which case the call is dropped with it.
// The work is done by a module loaded at the first call (see loadHttp); when it cannot be loaded,
// `done` gets a reply with status 0 and the loader's error.
void httpPost(const QUrl &url, const HttpHeaders &headers, const QByteArray &body,
              std::function<void(const HttpReply &)> done);

// Who owns a call's objects: the application object, so a call still pending when it goes is dropped
// with it; nobody when called from another thread.
inline QObject *httpCallOwner()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread() ? app : nullptr;
}

// Loads the HTTP module now, once: the client does it right after its first frame so that neither
// the start nor the first call waits for Qt Network. Returns the error, empty when it is loaded.
QString loadHttp();
