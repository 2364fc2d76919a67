#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

// Developer log: off for users; enable with QT_LOGGING_RULES="bar.dev.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDev)

namespace applog {

enum class Channel { Console, Dev };

// One line on standard output, flushed at once.
void console(const QString &line);
// One line in the developer log.
void dev(const QString &line);

using Sink = std::function<void(Channel, const QString &)>;
// Replaces where lines go (tests capture them); an empty sink restores the default outlets.
// Returns the sink that was in place.
Sink setSink(Sink sink);
// The default outlets, for a sink that also wants the lines to reach them.
void writeDefault(Channel channel, const QString &line);

} // namespace applog
