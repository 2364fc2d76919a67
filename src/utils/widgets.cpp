#include "utils/widgets.h"

#include "utils/a11y.h"
#include "utils/colors.h"
#include "utils/icons.h"
#include "utils/screen_frame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

Options makeOptions(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    auto map = std::make_shared<QVariantMap>();
    for (const auto &[k, v] : entries)
        map->insert(k, v);
    return map;
}

QVariant callback(Callback fn) { return QVariant::fromValue(std::move(fn)); }

PieceButton::PieceButton(Options options, Look look, QWidget *parent)
    : QAbstractButton(parent), m_options(std::move(options)), m_look(std::move(look))
{
    setText(m_options->value(QStringLiteral("textButton")).toString());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &PieceButton::press);
}

void PieceButton::press()
{
    const QVariant v = m_options->value(QStringLiteral("onPressed"));
    if (v.canConvert<Callback>()) {
        // copy first: the operation may rebuild what holds this map
        const Callback fn = v.value<Callback>();
        if (fn)
            fn();
    }
}

QSize PieceButton::sizeHint() const
{
    const QFontMetrics fm(font());
    QSize content = fm.size(Qt::TextSingleLine, text());
    content += QSize(m_look.padding.left() + m_look.padding.right(),
                     m_look.padding.top() + m_look.padding.bottom());
    return content.expandedTo(m_look.minimum);
}

void PieceButton::keyPressEvent(QKeyEvent *e)
{
    if (!a11y::pressOnReturn(this, e))
        QAbstractButton::keyPressEvent(e);
}

namespace {

QPainterPath roundedShape(const QSize &size, int radius)
{
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal rounding = qMin<qreal>(radius, qMin(r.width(), r.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(r, rounding, rounding);
    return path;
}

} // namespace

// Buttons of one colour, rounding and size share one filled shape: copying it costs far less than
// filling an antialiased rounded path, and the home screen's first frame has nine alike.
QPixmap PieceButton::shape() const
{
    const qreal dpr = devicePixelRatioF();
    const QString key = QStringLiteral("PieceButton %1 %2 %3x%4 @%5")
                            .arg(m_look.background.rgba())
                            .arg(m_look.radius)
                            .arg(width())
                            .arg(height())
                            .arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(size() * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedShape(size(), m_look.radius), m_look.background);
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void PieceButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, shape());
    const bool keyboardFocus = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    const bool highlighted = isDown() || underMouse() || keyboardFocus;
    if (highlighted || m_look.border.isValid()) {
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = roundedShape(size(), m_look.radius);
        if (highlighted) {
            QColor overlay = m_look.overlay;
            overlay.setAlphaF(isDown() ? 0.12 : (keyboardFocus ? 0.10 : 0.08));
            p.fillPath(path, overlay);
        }
        if (m_look.border.isValid()) {
            p.setPen(QPen(m_look.border, 1));
            p.drawPath(path);
        }
    }
    p.setPen(palette().color(QPalette::ButtonText));
    m_shaped.draw(p, rect().marginsRemoved(QMargins(m_look.padding.left(), 0, m_look.padding.right(), 0)),
                  Qt::AlignCenter, text(), font());
}

namespace {

void setTextColor(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::ButtonText, c);
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

} // namespace

QWidget *Widgets::appbar(const Options &options) const
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("appbar"));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, MyColors::red);
    bar->setPalette(pal);

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const QVariant width = options->value(QStringLiteral("leadingWidth"));
    auto *leading = new QWidget;
    leading->setFixedWidth(width.isValid() ? width.toInt() : kDefaultLeadingWidth);
    auto *leadingRow = new QHBoxLayout(leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    auto *menuButton = new IconButton(options->value(QStringLiteral("iconAppBar")).toString(), MyColors::white,
                                      24, QStringLiteral("Abrir menú de navegación"));
    menuButton->setObjectName(QStringLiteral("appbarLeading"));
    // the drawer belongs to whichever frame holds this bar, found when pressed
    QObject::connect(menuButton, &QToolButton::clicked, menuButton, [menuButton] {
        if (ScreenFrame *frame = ScreenFrame::of(menuButton))
            frame->openDrawer();
    });
    leadingRow->addWidget(menuButton, 0, Qt::AlignCenter);
    row->addWidget(leading);

    auto *title = a11y::plainText(new QLabel(options->value(QStringLiteral("title")).toString()));
    title->setObjectName(QStringLiteral("appbarTitle"));
    QFont f(QStringLiteral("Roboto"));
    f.setPixelSize(22);
    f.setWeight(QFont::Bold);
    title->setFont(f);
    setTextColor(title, MyColors::white);
    row->addSpacing(16);
    row->addWidget(title, 1);
    return bar;
}

PieceButton *Widgets::buttonPage(const Options &options) const
{
    auto *b = new PieceButton(options, {MyColors::black, MyColors::white, MyColors::red, 5, {64, 40},
                                        QMargins(24, 0, 24, 0)});
    QFont f = b->font();
    f.setPixelSize(14);
    f.setWeight(QFont::Medium);
    b->setFont(f);
    setTextColor(b, MyColors::white);
    return b;
}

PieceButton *Widgets::buttonMenu(const Options &options) const
{
    auto *b = new PieceButton(options, {MyColors::yellow, MyColors::black, QColor(), 10, {88, 36},
                                        QMargins(15, 20, 15, 20)});
    QFont f = b->font();
    f.setPixelSize(12);
    f.setWeight(QFont::Bold);
    b->setFont(f);
    QColor label = MyColors::black;
    label.setAlphaF(0.9);
    setTextColor(b, label);
    return b;
}

PieceButton *Widgets::btnRaya(const Options &options) const
{
    auto *b = new PieceButton(options, {QColor::fromRgba(0xFFFEC802), QColor::fromRgba(0xFF060BA9), QColor(), 50,
                                        {100, 100}, QMargins(20, 20, 20, 20)});
    QFont f = b->font();
    f.setPixelSize(25);
    b->setFont(f);
    setTextColor(b, QColor::fromRgba(0xFF321677));
    return b;
}

QWidget *standardAppBar(const QString &title)
{
    return Widgets().appbar(makeOptions({
        {QStringLiteral("title"), title},
        {QStringLiteral("leadingWidth"), 80},
        {QStringLiteral("iconAppBar"), Icons::menu},
    }));
}
