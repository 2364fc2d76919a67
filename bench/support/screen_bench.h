#pragma once

// Steps shared by the benchmarks that drive a screen's real widgets offscreen.
#include "support/samples.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace bench {

// `grab` false repaints the window as the event loop would (all of it, not only the dirty part); true
// grabs it to a pixmap, which also walks every widget of the tree (QWidget::render).
inline void settleAndPaint(QWidget *window, bool grab)
{
    QCoreApplication::sendPostedEvents(); // layout requests the change posted
    if (grab)
        benchmark::DoNotOptimize(window->grab());
    else
        window->repaint();
}

// Each key in `field` to the repainted `window`. Alternating a letter and Backspace keeps the text
// short; both are keystrokes.
inline void typeInto(benchmark::State &st, QWidget *window, QLineEdit *field, bool grab)
{
    field->setFocus();
    bool erase = false;
    Samples samples;
    for (auto _ : st) {
        samples.start();
        QTest::keyClick(field, erase ? Qt::Key_Backspace : Qt::Key_A);
        settleAndPaint(window, grab);
        samples.stop();
        erase = !erase;
    }
    samples.report(st);
}

} // namespace bench
