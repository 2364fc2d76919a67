#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <string>

// Developer log: off for users; enable with QT_LOGGING_RULES="bar.dev.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDev)

namespace applog {

enum class Channel { Console, Dev };

// One line on standard output. Lines are written and flushed in order by a thread of their own, so a
// long line costs its caller only the handing over; they are all out before the program ends.
void console(const QString &line);
// A console line put together on that thread by `compose`, in its turn among the other lines. `compose`
// may only read what nobody changes any more (shared pieces that are replaced, never edited).
void consoleComposed(std::function<std::string()> compose);
// Waits until every console line handed over so far is written.
void flushConsole();
// One line in the developer log.
void dev(const QString &line);

using Sink = std::function<void(Channel, const QString &)>;
// Replaces where lines go (tests capture them); an empty sink restores the default outlets.
// Returns the sink that was in place.
Sink setSink(Sink sink);
// The default outlets, for a sink that also wants the lines to reach them.
void writeDefault(Channel channel, const QString &line);

} // namespace applog
