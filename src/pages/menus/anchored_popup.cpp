#include "pages/menus/anchored_popup.h"

#include "utils/a11y.h"

#include <QKeyEvent>
#include <QScreen>

namespace menus {

AnchoredPopup::AnchoredPopup(QWidget *parent) : QFrame(parent)
{
    setWindowFlags(Qt::Popup);
    setFrameShape(QFrame::StyledPanel);
}

void AnchoredPopup::showBelow(QAbstractButton *button, const QString &name, model::Target target)
{
    m_button = button;
    m_target = target;
    a11y::setName(this, name);
    setWindowTitle(name);
    adjustSize();
    QPoint at = button->mapToGlobal(QPoint(0, button->height()));
    if (const QScreen *screen = button->screen();
        screen && at.y() + height() > screen->availableGeometry().bottom())
        at.setY(button->mapToGlobal(QPoint(0, 0)).y() - height());
    move(at);
    show();
}

void AnchoredPopup::keyPressEvent(QKeyEvent *e)
{
    // a field passes on the keys it does not use: Return after its own signal, Escape at once
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        return;
    default:
        QFrame::keyPressEvent(e);
    }
}

void AnchoredPopup::hideEvent(QHideEvent *e)
{
    QFrame::hideEvent(e);
    if (!m_button)
        return;
    m_button->setFocus(Qt::PopupFocusReason);
    closedOn(m_button);
}

} // namespace menus
