#pragma once

// Steps shared by the benchmarks that drive a screen's real widgets offscreen.
#include "support/samples.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <utility>

namespace bench {

// How much of the window is painted once the posted events have run.
enum class Paint {
    Changed,  // what an input changed, by the update request the event loop runs (the product's path)
    Whole,    // the whole window repainted as well: a first frame, a scroll, or an upper bound
    Grabbed,  // the whole window grabbed to a pixmap, every widget scrolled out of sight too
};

inline void settleAndPaint(QWidget *window, Paint paint)
{
    QCoreApplication::sendPostedEvents(); // the layout requests and update requests posted
    if (paint == Paint::Whole)
        window->repaint();
    else if (paint == Paint::Grabbed)
        benchmark::DoNotOptimize(window->grab());
}

// Counts the paint events a widget gets, so a benchmark can tell that what it timed was painted.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *w) : m_widget(w) { w->installEventFilter(this); }
    ~PaintCount() override { m_widget->removeEventFilter(this); }
    int take() { return std::exchange(m_count, 0); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QWidget *m_widget;
    int m_count = 0;
};

// Each key in `field` to the repainted `window`. Alternating a letter and Backspace keeps the text
// short; both are keystrokes.
inline void typeInto(benchmark::State &st, QWidget *window, QLineEdit *field, Paint paint)
{
    field->setFocus();
    settleAndPaint(window, Paint::Whole);
    PaintCount painted(field);
    bool erase = false;
    Samples samples;
    for (auto _ : st) {
        samples.start();
        QTest::keyClick(field, erase ? Qt::Key_Backspace : Qt::Key_A);
        settleAndPaint(window, paint);
        samples.stop();
        if (painted.take() == 0) {
            st.SkipWithError("a key went by without its field repainted");
            return;
        }
        erase = !erase;
    }
    samples.report(st);
}

} // namespace bench
