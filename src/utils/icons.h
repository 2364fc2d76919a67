#pragma once

#include <QColor>
#include <QPainterPath>
#include <QString>
#include <QToolButton>

class QPainter;

// Material icons, named by their code points in the Material icon font. They are drawn from outlines
// taken from that font at build time (every code point written here): crisp at any scale, and no
// font has to be loaded, or installed, to draw them.
namespace Icons {
inline const QString menu = QStringLiteral("\ue5d2");
inline const QString email = QStringLiteral("\ue0be");
inline const QString lock = QStringLiteral("\ue897");
inline const QString person = QStringLiteral("\ue7fd");
inline const QString phone = QStringLiteral("\ue0cd");
inline const QString home = QStringLiteral("\ue88a");
inline const QString edit = QStringLiteral("\ue3c9");
inline const QString remove = QStringLiteral("\ue872"); // delete
inline const QString send = QStringLiteral("\ue163");
inline const QString addCircle = QStringLiteral("\ue147");
inline const QString addCircleOutline = QStringLiteral("\ue148");
inline const QString locationCity = QStringLiteral("\ue7f1");
inline const QString euro = QStringLiteral("\uea15");
inline const QString restaurant = QStringLiteral("\ue56c");
inline const QString markunreadMailbox = QStringLiteral("\ue89b");
inline const QString cancel = QStringLiteral("\ue5c9");
inline const QString vpnKey = QStringLiteral("\ue0da");
inline const QString phoneAndroid = QStringLiteral("\ue324");
inline const QString warning = QStringLiteral("\ue002");
inline const QString personOutline = QStringLiteral("\ue7ff");
inline const QString localBar = QStringLiteral("\ue540"); // cocktail glass
inline const QString localPostOffice = QStringLiteral("\ue554");
inline const QString translate = QStringLiteral("\ue8e2");

// The glyph's outline in a square of `pixelSize`, its top-left corner at the origin; empty for a
// code point the table lacks. Made once for each glyph and size (on the UI thread).
QPainterPath outline(const QString &glyph, int pixelSize);

// Paints the glyph in `color`, centred in `box` where a line of the icon font at that pixel size
// would stand.
void draw(QPainter &p, const QRect &box, const QString &glyph, int pixelSize, const QColor &color);
} // namespace Icons

// A flat icon button: a glyph of the icon font in one colour, with a tooltip that also names it
// for screen readers.
class IconButton : public QToolButton
{
    Q_OBJECT
public:
    IconButton(const QString &glyph, const QColor &color, int size, const QString &tooltip = {},
               QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString m_glyph;
    QColor m_color;
    int m_size;
};
