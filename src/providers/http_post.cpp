#include "providers/http_post.h"

#include "utils/log.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <memory>

namespace {

using PostFunction = void (*)(const QUrl &, const HttpHeaders &, const QByteArray &,
                              std::function<void(const HttpReply &)>);

// The directories the dynamic loader would search for a library of this program (its run path
// first), so the module is found beside the build's or the installation's own libraries and never
// in the working directory.
QStringList librarySearchPath()
{
    QStringList dirs;
    void *self = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size;
    if (!self || dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0)
        return dirs;
    std::unique_ptr<Dl_serinfo, decltype(&std::free)> info(static_cast<Dl_serinfo *>(std::malloc(size.dls_size)),
                                                           &std::free);
    if (!info)
        return dirs;
    *info = size;
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, info.get()) != 0 || dlinfo(self, RTLD_DI_SERINFO, info.get()) != 0)
        return dirs;
    for (unsigned i = 0; i < info->dls_cnt; ++i)
        dirs << QString::fromLocal8Bit(info->dls_serpath[i].dls_name);
    return dirs;
}

struct Module
{
    PostFunction post = nullptr;
    QString error;
};

Module load()
{
    const QString name = QStringLiteral(BAR_HTTP_MODULE);
    QStringList tried;
    for (const QString &dir : librarySearchPath()) {
        const QString path = dir + QLatin1Char('/') + name;
        if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path))
            continue;
        void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            tried << QString::fromLocal8Bit(dlerror());
            continue;
        }
        // Never closed: objects and callbacks of pending calls live in it.
        if (auto post = reinterpret_cast<PostFunction>(dlsym(handle, "barClientHttpPost")))
            return {post, {}};
        tried << QStringLiteral("%1 has no entry point").arg(path);
    }
    if (tried.isEmpty())
        tried << QStringLiteral("%1 is not installed beside the client's libraries").arg(name);
    return {nullptr, QStringLiteral("the HTTP module could not be loaded: %1").arg(tried.join(QStringLiteral("; ")))};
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

void httpPost(const QUrl &url, const HttpHeaders &headers, const QByteArray &body,
              std::function<void(const HttpReply &)> done)
{
    const Module &m = module();
    if (m.post)
        return m.post(url, headers, body, std::move(done));
    // Later, like any other failure.
    auto *holder = new QObject(httpCallOwner());
    QMetaObject::invokeMethod(
        holder,
        [holder, done = std::move(done), error = m.error] {
            holder->deleteLater();
            HttpReply reply;
            reply.error = error;
            done(reply);
        },
        Qt::QueuedConnection);
}
