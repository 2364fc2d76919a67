#pragma once

// One line of text shaped once and drawn at every paint: a widget that repaints often (the whole
// window repaints while a key is typed) pays the shaping only when its text or font changes.
#include <QFont>
#include <QStaticText>

class QPainter;

class ShapedText
{
public:
    // Draws `text` in `font` in `r` as QPainter::drawText(r, align, text) draws one line: centred
    // vertically, left, centred or right, and clipped to `r` when it does not fit.
    void draw(QPainter &p, const QRect &r, Qt::Alignment align, const QString &text, const QFont &font);

private:
    QStaticText m_static;
    QFont m_font;
    bool m_ready = false;
};
