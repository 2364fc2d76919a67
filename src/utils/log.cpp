#include "utils/log.h"

#include <cstdio>

Q_LOGGING_CATEGORY(lcDev, "bar.dev", QtInfoMsg)

namespace applog {
namespace {
Sink &sink()
{
    static Sink s;
    return s;
}
} // namespace

void writeDefault(Channel channel, const QString &line)
{
    if (channel == Channel::Console) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    } else {
        qCDebug(lcDev).noquote() << line;
    }
}

void console(const QString &line)
{
    if (sink())
        sink()(Channel::Console, line);
    else
        writeDefault(Channel::Console, line);
}

void dev(const QString &line)
{
    if (sink())
        sink()(Channel::Dev, line);
    else
        writeDefault(Channel::Dev, line);
}

Sink setSink(Sink s)
{
    Sink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

} // namespace applog
