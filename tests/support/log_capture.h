#pragma once

#include "utils/log.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace testsupport {

// Collects the console and developer-log lines written while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList console() const;
    QStringList dev() const;
    void clear() { m_lines.clear(); }

private:
    std::vector<std::pair<applog::Channel, QString>> m_lines;
    applog::Sink m_previous;
};

// A password or token a test uses: the run fails if any log line of the whole run holds it.
void registerSecret(const QString &secret);

} // namespace testsupport
