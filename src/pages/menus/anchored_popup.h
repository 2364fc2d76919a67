#pragma once

#include "menu_model/menu.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>

namespace menus {

// A small pop-up that a row's button opens below itself, about one dish type or dish of the menu.
// Escape and Return close it and give the focus back to the button.
class AnchoredPopup : public QFrame
{
    Q_OBJECT
public:
    explicit AnchoredPopup(QWidget *parent = nullptr);

    // What it is open for: the menu, a dish type or one of its dishes, by identity.
    model::Target target() const { return m_target; }

protected:
    // Named `name`, sized to what it holds and shown below `button` (above it when the screen ends
    // first), for `target`.
    void showBelow(QAbstractButton *button, const QString &name, model::Target target);
    // As it closes, once the focus is back on `button`.
    virtual void closedOn(QAbstractButton *button) { Q_UNUSED(button); }

    void keyPressEvent(QKeyEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    // the row may go while the pop-up is open or as the screen closes
    QPointer<QAbstractButton> m_button;
    model::Target m_target;
};

} // namespace menus
