#pragma once

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

// Ends the program right after the first paint of `target` (and `then`, when given), printing the
// peak resident set size, so whole-process timing measures exec to first painted frame. It ends
// without tearing down: freeing the widget tree and the font tables is not part of a start.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *target, std::function<void()> then = {}) : m_target(target), m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched == static_cast<QObject *>(m_target)) {
            m_done = true;
            // after this paint reaches the backing store
            QTimer::singleShot(0, qApp, [this] {
                if (m_then)
                    m_then();
                std::printf("peak_rss_kib %ld\n", peakRssKib());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

    static long peakRssKib()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        return -1;
    }

private:
    QWidget *m_target;
    std::function<void()> m_then;
    bool m_done = false;
};
