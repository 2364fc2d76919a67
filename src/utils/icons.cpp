#include "utils/icons.h"

#include "utils/a11y.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyleOptionToolButton>

// The font lives in a static library's resources, which the linker drops unless something names
// them; without this the system's copy of the font (if any) was drawn instead.
static void loadIconResource() { Q_INIT_RESOURCE(resources); }

namespace Icons {

QFont font(int pixelSize)
{
    static const QString family = [] {
        loadIconResource();
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/BarClientIcons.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Bar Client Icons") : families.first();
    }();
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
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
    p.setFont(Icons::font(m_size));
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignCenter, m_glyph);
}
