/*
 * Records each log line with its channel through a sink that the destructor swaps back for the
 * earlier one, so nested captures must end in reverse order.
 */
#include "support/log_capture.h"

namespace testsupport {

LogCapture::LogCapture()
{
    m_previous = applog::setSink([this](applog::Channel c, const QString &line) {
        m_lines.emplace_back(c, line);
        // Passing the line on lets the run-wide secret check still see it.
        if (m_previous)
            m_previous(c, line);
    });
}

LogCapture::~LogCapture() { applog::setSink(std::move(m_previous)); }

QStringList LogCapture::console() const
{
    QStringList out;
    for (const auto &[c, line] : m_lines)
        if (c == applog::Channel::Console)
            out << line;
    return out;
}

QStringList LogCapture::dev() const
{
    QStringList out;
    for (const auto &[c, line] : m_lines)
        if (c == applog::Channel::Dev)
            out << line;
    return out;
}

} // namespace testsupport
