#include "utils/shaped_text.h"

#include <QFontMetricsF>
#include <QPainter>

void ShapedText::draw(QPainter &p, const QRect &r, Qt::Alignment align, const QString &text, const QFont &font)
{
    if (!m_ready || text != m_static.text() || font != m_font) {
        m_font = font;
        m_static.setTextFormat(Qt::PlainText);
        m_static.setText(text);
        m_static.prepare(QTransform(), font);
        m_ready = true;
    }
    p.setFont(font);
    const QSizeF size = m_static.size();
    qreal x = r.left();
    if (align & Qt::AlignHCenter)
        x += (r.width() - size.width()) / 2;
    else if (align & Qt::AlignRight)
        x = r.left() + r.width() - size.width();
    // the line's height as drawText counts it, without the leading the static text adds
    const qreal y = r.top() + (r.height() - QFontMetricsF(font).height()) / 2;
    if (size.width() > r.width() || size.height() > r.height())
        p.setClipRect(r, Qt::IntersectClip);
    p.drawStaticText(QPointF(x, y), m_static);
}
