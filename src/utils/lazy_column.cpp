#include "utils/lazy_column.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

LazyColumn::LazyColumn(int spacing, Builder build, QWidget *parent)
    : QWidget(parent), m_spacing(spacing), m_build(std::move(build))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocus(now); });
    m_tops.push_back(0);
}

void LazyColumn::reset(int count)
{
    for (QWidget *w : m_rows)
        delete w;
    m_rowOf.clear();
    m_rows.assign(size_t(count), nullptr);
    m_heights.assign(size_t(count), m_estimate);
    m_minWidth = 0;
    place(0);
    // a list just set may sit where the body's pending layout has not put it yet
    if (QWidget *body = parentWidget(); body && body->layout())
        body->layout()->activate();
    buildInView();
}

void LazyColumn::rowChanged(int row)
{
    QWidget *w = m_rows.at(size_t(row));
    if (!w)
        return;
    const int height = heightOf(w);
    const int minWidth = std::max(m_minWidth, w->minimumSizeHint().width());
    if (height == m_heights[size_t(row)] && minWidth == m_minWidth)
        return;
    m_minWidth = minWidth;
    m_heights[size_t(row)] = height;
    place(row);
    buildInView();
}

QSize LazyColumn::sizeHint() const
{
    return {m_minWidth, m_tops.back()};
}

QSize LazyColumn::minimumSizeHint() const
{
    return sizeHint();
}

void LazyColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i])
            m_rows[i]->setGeometry(0, m_tops[i], width(), m_heights[i]);
    buildInView();
}

void LazyColumn::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    buildInView();
}

void LazyColumn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    buildInView();
}

QAbstractScrollArea *LazyColumn::scrollArea()
{
    if (!m_area) {
        for (QWidget *p = parentWidget(); p; p = p->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p)) {
                m_area = area;
                // rows come into view as the body scrolls, or as its view grows
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyColumn::buildInView);
                connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &LazyColumn::buildInView);
                break;
            }
        }
    }
    return m_area;
}

void LazyColumn::buildInView()
{
    if (m_rows.empty() || !isVisible() || m_building)
        return;
    const QScopedValueRollback building(m_building, true);
    QAbstractScrollArea *area = scrollArea();
    QWidget *view = area ? area->viewport() : window();
    // a screen's height more above and below, so rows are there before they scroll in
    const int margin = view->height() / 2;
    const int top = mapFrom(view, QPoint(0, 0)).y() - margin;
    const int bottom = top + view->height() + 2 * margin;
    // building a row may change the heights of what follows; a few rounds settle it
    for (int round = 0; round < 4; ++round) {
        // until one row is built, no row has a height: build one, then look again
        const bool measured = m_estimate > 0;
        const int first = rowAt(std::max(top, 0));
        const int last = rowAt(std::min(bottom, m_tops.back() - 1));
        bool built = false;
        for (int i = first; i <= last && i < count() && (measured || !built); ++i) {
            if (!m_rows[size_t(i)]) {
                build(i);
                built = true;
            }
        }
        if (!built)
            break;
    }
}

void LazyColumn::build(int row)
{
    QWidget *w = m_build(row);
    w->setParent(this);
    m_rows[size_t(row)] = w;
    m_rowOf.insert(w, row);
    const int height = heightOf(w);
    m_minWidth = std::max(m_minWidth, w->minimumSizeHint().width());
    const bool firstBuilt = m_estimate == 0;
    if (firstBuilt) {
        // the first row built tells how high the others will be
        m_estimate = height;
        std::fill(m_heights.begin(), m_heights.end(), height);
    }
    m_heights[size_t(row)] = height;
    place(firstBuilt ? 0 : row);
    chainFocus(row);
    w->show();
}

namespace {
// The widgets of a row that Tab stops at, in the order they were made.
QList<QWidget *> tabStops(const QWidget *row)
{
    QList<QWidget *> stops;
    // a row may be a stop itself, before what it holds
    if (row->focusPolicy() & Qt::TabFocus)
        stops << const_cast<QWidget *>(row);
    for (QWidget *w : row->findChildren<QWidget *>())
        if (w->focusPolicy() & Qt::TabFocus)
            stops << w;
    return stops;
}
} // namespace

void LazyColumn::chainFocus(int row)
{
    const QList<QWidget *> stops = tabStops(m_rows[size_t(row)]);
    if (stops.isEmpty())
        return;
    QWidget *after = nullptr;
    for (int i = row - 1; i >= 0 && !after; --i)
        if (m_rows[size_t(i)])
            if (const QList<QWidget *> above = tabStops(m_rows[size_t(i)]); !above.isEmpty())
                after = above.last(); // the last stop of the nearest built row above
    for (size_t i = size_t(row) + 1; i < m_rows.size() && !after; ++i)
        if (m_rows[i])
            if (const QList<QWidget *> below = tabStops(m_rows[i]); !below.isEmpty())
                after = below.first()->previousInFocusChain(); // just before the nearest built row below
    if (!after)
        return; // the only row built: it keeps its place after what was built before the list
    for (QWidget *w : stops) {
        QWidget::setTabOrder(after, w);
        after = w;
    }
}

void LazyColumn::place(int from)
{
    m_tops.resize(m_heights.size() + 1);
    for (size_t i = size_t(std::max(from, 0)); i < m_heights.size(); ++i)
        m_tops[i + 1] = m_tops[i] + m_heights[i] + (i + 1 < m_heights.size() ? m_spacing : 0);
    for (size_t i = size_t(std::max(from, 0)); i < m_rows.size(); ++i)
        if (m_rows[i])
            m_rows[i]->setGeometry(0, m_tops[i], width(), m_heights[i]);
    const QSize hint = sizeHint();
    if (hint != m_lastHint) {
        m_lastHint = hint;
        updateGeometry();
    }
}

int LazyColumn::heightOf(QWidget *row) const
{
    return row->hasHeightForWidth() && width() > 0 ? row->heightForWidth(width()) : row->sizeHint().height();
}

int LazyColumn::rowAt(int y) const
{
    // the last row that starts at or above y
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::max(0, int(it - m_tops.begin()) - 1);
}

void LazyColumn::onFocus(QWidget *now)
{
    // Tab and Shift+Tab find the row beside the one in focus built already
    for (QWidget *w = now; w; w = w->parentWidget()) {
        if (w->parentWidget() != this)
            continue;
        const auto it = m_rowOf.constFind(w);
        if (it == m_rowOf.constEnd())
            return;
        for (int i : {*it - 1, *it + 1})
            if (i >= 0 && i < count() && !m_rows[size_t(i)])
                build(i);
        return;
    }
}
