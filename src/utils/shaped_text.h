#pragma once

// One line of text shaped once and drawn at every paint: a widget that repaints often (the whole
// window repaints while a key is typed) pays the shaping only when its text or font changes.
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>

class ShapedText
{
public:
    // Draws `text` in `font` in `r` as QPainter::drawText(r, align, text) draws one line: centred
    // vertically, left, centred or right, and clipped to `r` when it does not fit.
    void draw(QPainter &p, const QRect &r, Qt::Alignment align, const QString &text, const QFont &font)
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

private:
    QStaticText m_static;
    QFont m_font;
    bool m_ready = false;
};
