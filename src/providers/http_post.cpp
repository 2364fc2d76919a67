#include "providers/http_post.h"

#include "utils/log.h"
#include "utils/module_folder.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMetaObject>

namespace {

using PostFunction = void (*)(const QUrl &, const HttpHeaders &, const QByteArray &, const HttpLimits &,
                              std::function<void(const HttpReply &)>);

struct Module
{
    PostFunction post = nullptr;
    QString error;
};

Module load()
{
    const QString path = moduleFolder() + QLatin1Char('/') + QStringLiteral(BAR_HTTP_MODULE);
    // Never unloaded: objects and callbacks of pending calls live in it.
    QLibrary library(path);
    if (!library.load())
        return {nullptr,
                QStringLiteral("the HTTP module could not be loaded: %1").arg(library.errorString())};
    if (auto post = reinterpret_cast<PostFunction>(library.resolve("barClientHttpPost")))
        return {post, {}};
    return {nullptr, QStringLiteral("the HTTP module %1 has no entry point").arg(path)};
}

const Module &module()
{
    static const Module loaded = [] {
        Module m = load();
        if (!m.error.isEmpty())
            applog::dev(m.error);
        return m;
    }();
    return loaded;
}

} // namespace

QString loadHttp()
{
    return module().error;
}

void httpPost(const QUrl &url, const HttpHeaders &headers, const QByteArray &body, const HttpLimits &limits,
              std::function<void(const HttpReply &)> done)
{
    const Module &m = module();
    if (m.post)
        return m.post(url, headers, body, limits, std::move(done));
    // Later, like any other failure.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(done), error = m.error] {
            HttpReply reply;
            reply.error = error;
            reply.failure = HttpFailure::Unreachable;
            done(reply);
        },
        Qt::QueuedConnection);
}
