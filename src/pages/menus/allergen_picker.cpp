#include "pages/menus/allergen_picker.h"

#include "menu_model/allergens.h"
#include "utils/a11y.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace menus {

AllergenPicker::AllergenPicker(QWidget *parent) : AnchoredPopup(parent), m_list(new QWidget(this))
{
    setAutoFillBackground(true);
    // A reader says the named panel that the focus enters, but not a pop-up window itself (the top of
    // its own tree): the check boxes are in a panel inside it.
    a11y::titled(m_list, QString());
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_list);
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(2);
    for (const allergens::Allergen &a : allergens::all()) {
        auto *box = new QCheckBox(a.name + QStringLiteral("  (") + a.code + QLatin1Char(')'), m_list);
        // the code is for the eye, as on the dish's line
        box->setAccessibleName(a.name);
        box->setProperty("allergen", a.name);
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_filling)
                emit marksChanged(marks());
        });
        column->addWidget(box);
        m_boxes << box;
    }
}

void AllergenPicker::openFor(QAbstractButton *button, const QString &name, model::Target target,
                             const QStringList &marks)
{
    a11y::setName(m_list, name);
    m_filling = true;
    for (QCheckBox *box : std::as_const(m_boxes))
        box->setChecked(marks.contains(box->property("allergen").toString()));
    m_filling = false;
    showBelow(button, name, target);
    m_boxes.first()->setFocus(Qt::PopupFocusReason);
}

QStringList AllergenPicker::marks() const
{
    QStringList out;
    for (const QCheckBox *box : m_boxes)
        if (box->isChecked())
            out << box->property("allergen").toString();
    return out;
}

void AllergenPicker::keyPressEvent(QKeyEvent *e)
{
    const auto at = m_boxes.indexOf(qobject_cast<QCheckBox *>(focusWidget()));
    switch (e->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // a list: the ends stop, as in any other
        if (at >= 0) {
            const auto next = at + (e->key() == Qt::Key_Down ? 1 : -1);
            if (next >= 0 && next < m_boxes.size())
                m_boxes[next]->setFocus(Qt::OtherFocusReason);
        }
        return;
    case Qt::Key_Home:
        m_boxes.first()->setFocus(Qt::OtherFocusReason);
        return;
    case Qt::Key_End:
        m_boxes.last()->setFocus(Qt::OtherFocusReason);
        return;
    default:
        AnchoredPopup::keyPressEvent(e);
    }
}

void AllergenPicker::closedOn(QAbstractButton *button)
{
    // the marks are the button's description, heard with it as the focus comes back: said once
    if (marks().isEmpty())
        a11y::say(button, QStringLiteral("Sin alérgenos"));
}

} // namespace menus
