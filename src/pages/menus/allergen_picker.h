#pragma once

#include "pages/menus/anchored_popup.h"

#include <QList>

class QCheckBox;

namespace menus {

// The 14 allergens as check boxes, in a list that a dish's allergen button opens beside itself: a
// screen reader hears each with its state and each tick. Up and Down move, Space checks and
// unchecks; Escape and Return close it, give the focus back to the button and say the dish's marks.
class AllergenPicker : public AnchoredPopup
{
    Q_OBJECT
public:
    explicit AllergenPicker(QWidget *parent = nullptr);

    // Opens below `button`, named `name`, for dish `target` with `marks` checked.
    void openFor(QAbstractButton *button, const QString &name, model::Target target,
                 const QStringList &marks);
    QStringList marks() const;
    // One per allergen, in the Annex's order.
    const QList<QCheckBox *> &boxes() const { return m_boxes; }

signals:
    // Every check or uncheck, with all the marks now checked.
    void marksChanged(const QStringList &marks);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closedOn(QAbstractButton *button) override;

private:
    QWidget *m_list;
    QList<QCheckBox *> m_boxes;
    bool m_filling = false;
};

} // namespace menus
