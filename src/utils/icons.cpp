#include "utils/icons.h"

#include "utils/a11y.h"
#include "utils/icon_outlines.h"
#include "utils/log.h"

#include <QHash>
#include <QPainter>
#include <QStyleOptionToolButton>

namespace Icons {

QPainterPath outline(const QString &glyph, int pixelSize)
{
    if (glyph.size() != 1)
        return {};
    static QHash<quint64, QPainterPath> made;
    const quint64 key = quint64(glyph.at(0).unicode()) << 32 | quint32(pixelSize);
    if (const auto it = made.constFind(key); it != made.cend())
        return *it;
    QPainterPath path;
    // TrueType fills by the non-zero rule: a hole is a contour that winds the other way
    path.setFillRule(Qt::WindingFill);
    for (const Outline &o : outlines()) {
        if (o.codepoint != glyph.at(0).unicode())
            continue;
        const float *v = o.points;
        const auto next = [&] {
            const QPointF pt = QPointF(v[0], v[1]) * pixelSize;
            v += 2;
            return pt;
        };
        for (const char *step = o.steps; *step; ++step) {
            switch (*step) {
            case 'M': path.moveTo(next()); break;
            case 'L': path.lineTo(next()); break;
            case 'Q': {
                const QPointF control = next();
                path.quadTo(control, next());
                break;
            }
            case 'Z': path.closeSubpath(); break;
            }
        }
        made.insert(key, path);
        return path;
    }
    applog::dev(QStringLiteral("no icon outline for U+%1: name it in utils/icons.h")
                    .arg(glyph.at(0).unicode(), 4, 16, QLatin1Char('0')));
    made.insert(key, path);
    return path;
}

void draw(QPainter &p, const QRect &box, const QString &glyph, int pixelSize, const QColor &color)
{
    // where the toolkit placed the glyph of a centred line: whole pixels from the box's corner
    const QPoint at(box.left() + qRound((box.width() - pixelSize) / 2.0),
                    box.top() + qRound((box.height() - pixelSize) / 2.0));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(at);
    p.fillPath(outline(glyph, pixelSize), color);
    p.restore();
}

} // namespace Icons

IconButton::IconButton(const QString &glyph, const QColor &color, int size, const QString &tooltip,
                       QWidget *parent)
    : QToolButton(parent), m_glyph(glyph), m_color(color), m_size(size)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    if (!tooltip.isEmpty()) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
    }
}

void IconButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void IconButton::keyPressEvent(QKeyEvent *e)
{
    if (!a11y::pressOnReturn(this, e))
        QToolButton::keyPressEvent(e);
}

QSize IconButton::sizeHint() const { return {m_size + 16, m_size + 16}; } // 8 of padding each side

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool keyboardFocus = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (isDown() || underMouse() || keyboardFocus) {
        QColor overlay = m_color;
        overlay.setAlphaF(isDown() ? 0.16 : (keyboardFocus ? 0.14 : 0.08));
        p.setPen(Qt::NoPen);
        p.setBrush(overlay);
        const int d = qMin(width(), height());
        p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
    }
    Icons::draw(p, rect(), m_glyph, m_size, m_color);
}
