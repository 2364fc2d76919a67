#include "utils/screen_frame.h"

#include "utils/a11y.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

class Scrim : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 138)); }
};

} // namespace

ScreenFrame::ScreenFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("screenFrame"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // The drawer's scrim and the snack bar are made when first shown: most screens never show them.
}

void ScreenFrame::makeSnackBar()
{
    // Palette and layout, not a style sheet: a style sheet costs every screen a style object of its own.
    m_snackBox = new QWidget(this);
    m_snackBox->setObjectName(QStringLiteral("snackBar"));
    m_snackBox->setAutoFillBackground(true);
    QPalette snackColors = m_snackBox->palette();
    snackColors.setColor(QPalette::Window, QColor(0x31, 0x30, 0x33));
    snackColors.setColor(QPalette::WindowText, QColor(0xF4, 0xEF, 0xF4));
    m_snackBox->setPalette(snackColors);
    auto *snackRow = new QHBoxLayout(m_snackBox);
    snackRow->setContentsMargins(16, 14, 16, 14);
    m_snack = a11y::plainText(new QLabel(m_snackBox));
    QFont snackFont = m_snack->font();
    snackFont.setPixelSize(14);
    m_snack->setFont(snackFont);
    m_snack->setWordWrap(true);
    snackRow->addWidget(m_snack);
    m_snackBox->hide();
    m_snackTimer = new QTimer(this);
    m_snackTimer->setSingleShot(true);
    m_snackTimer->setInterval(kSnackBarMs);
    connect(m_snackTimer, &QTimer::timeout, this, [this] {
        m_snackBox->hide();
        m_snack->clear();
    });
}

void ScreenFrame::setAppBar(QWidget *bar)
{
    m_appBar = bar;
    bar->setFixedHeight(kAppBarHeight);
    m_column->insertWidget(0, bar);
}

void ScreenFrame::setBody(QWidget *body)
{
    m_body = body;
    // Tab reaches the controls inside, which the body scrolls into view; a stop of its own would be nameless
    if (auto *area = qobject_cast<QAbstractScrollArea *>(body))
        area->setFocusPolicy(Qt::NoFocus);
    m_column->addWidget(body, 1);
}

void ScreenFrame::setDrawer(std::function<QWidget *()> make)
{
    delete m_drawer;
    m_makeDrawer = std::move(make);
}

QWidget *ScreenFrame::drawer()
{
    // most screens are left without their drawer ever being opened
    if (!m_drawer && m_makeDrawer) {
        if (!m_scrim) {
            // the dimmed screen behind the open drawer; a click on it closes the drawer
            m_scrim = new Scrim(this);
            m_scrim->setObjectName(QStringLiteral("drawerScrim"));
            m_scrim->installEventFilter(this);
            m_scrim->hide();
        }
        QWidget *made = std::exchange(m_makeDrawer, nullptr)();
        made->setParent(m_scrim);
        made->installEventFilter(this);
        m_drawer = made;
    }
    return m_drawer;
}

void ScreenFrame::openDrawer()
{
    if (!drawer())
        return;
    QWidget *focused = QApplication::focusWidget();
    m_focusBeforeDrawer = isAncestorOf(focused) && !m_drawer->isAncestorOf(focused) ? focused : nullptr;
    layoutOverlays();
    m_scrim->show();
    m_scrim->raise();
    m_drawer->show();
    // keyboard users land on the first entry
    for (QWidget *w = m_drawer->nextInFocusChain(); w && w != m_drawer; w = w->nextInFocusChain()) {
        if (m_drawer->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::PopupFocusReason);
            break;
        }
    }
}

void ScreenFrame::closeDrawer()
{
    const bool focusInDrawer = m_drawer && m_drawer->isAncestorOf(QApplication::focusWidget());
    if (m_scrim)
        m_scrim->hide();
    // keyboard users go on from the control that opened it
    if (focusInDrawer && m_focusBeforeDrawer)
        m_focusBeforeDrawer->setFocus(Qt::PopupFocusReason);
}

QString ScreenFrame::title() const
{
    const auto *label = m_appBar ? m_appBar->findChild<QLabel *>(QStringLiteral("appbarTitle")) : nullptr;
    return label ? label->text() : QString();
}

bool ScreenFrame::isDrawerOpen() const { return m_scrim && !m_scrim->isHidden(); }

void ScreenFrame::showSnackBar(const QString &text)
{
    if (!m_snackBox)
        makeSnackBar();
    m_snack->setText(text);
    m_snackBox->show();
    layoutOverlays();
    m_snackBox->raise();
    m_snackTimer->start();
    a11y::announce(m_snack);
}

QString ScreenFrame::snackBarText() const
{
    return m_snackBox && m_snackBox->isVisible() ? m_snack->text() : QString();
}

ScreenFrame *ScreenFrame::of(const QWidget *w)
{
    for (QWidget *p = const_cast<QWidget *>(w); p; p = p->parentWidget())
        if (auto *frame = qobject_cast<ScreenFrame *>(p))
            return frame;
    return nullptr;
}

void ScreenFrame::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutOverlays();
}

bool ScreenFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrim && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (!m_drawer || !m_drawer->geometry().contains(me->position().toPoint())) {
            closeDrawer();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        isDrawerOpen()) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool ScreenFrame::focusNextPrevChild(bool next)
{
    if (!isDrawerOpen() || !m_drawer)
        return QWidget::focusNextPrevChild(next);
    // an open drawer keeps Tab among its entries: what lies under the scrim cannot be seen
    QWidgetList stops;
    for (QWidget *w : m_drawer->findChildren<QWidget *>())
        if (w->isVisibleTo(m_drawer) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops << w;
    if (stops.isEmpty())
        return false;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype step = next ? 1 : stops.size() - 1;
    stops[at < 0 ? 0 : (at + step) % stops.size()]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ScreenFrame::layoutOverlays()
{
    if (m_scrim)
        m_scrim->setGeometry(rect());
    if (m_drawer)
        m_drawer->setGeometry(0, 0, qMin(kDrawerWidth, width()), height());
    // a hidden bar is laid out when shown: measuring its text would load a font before the first frame
    if (!m_snackBox || m_snackBox->isHidden())
        return;
    const int snackHeight = m_snackBox->heightForWidth(width());
    m_snackBox->setGeometry(0, height() - snackHeight, width(), snackHeight);
}
