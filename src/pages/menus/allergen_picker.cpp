#include "pages/menus/allergen_picker.h"

#include "pages/menus/allergens.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScreen>

namespace menus {

AllergenPicker::AllergenPicker(QWidget *parent) : QListWidget(parent)
{
    setWindowFlags(Qt::Popup);
    for (const allergens::Allergen &a : allergens::all()) {
        auto *item = new QListWidgetItem(a.name + QStringLiteral("  (") + a.code + QLatin1Char(')'), this);
        item->setData(Qt::UserRole, a.name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            emit marksChanged(marks());
    });
}

void AllergenPicker::openFor(QAbstractButton *button, const QString &name, const QStringList &marks)
{
    m_button = button;
    setAccessibleName(name);
    setWindowTitle(name);
    m_filling = true;
    for (int r = 0; r < count(); ++r)
        item(r)->setCheckState(marks.contains(item(r)->data(Qt::UserRole).toString()) ? Qt::Checked
                                                                                      : Qt::Unchecked);
    m_filling = false;
    const int height = sizeHintForRow(0) * count() + 2 * frameWidth();
    resize(qMax(sizeHintForColumn(0) + 2 * frameWidth() + 8, 200), height);
    // below the button, or above it when the screen ends first
    QPoint at = button->mapToGlobal(QPoint(0, button->height()));
    if (const QScreen *screen = button->screen();
        screen && at.y() + height > screen->availableGeometry().bottom())
        at.setY(button->mapToGlobal(QPoint(0, 0)).y() - height);
    move(at);
    setCurrentRow(0);
    show();
    setFocus(Qt::PopupFocusReason);
}

QStringList AllergenPicker::marks() const
{
    QStringList out;
    for (int r = 0; r < count(); ++r)
        if (item(r)->checkState() == Qt::Checked)
            out << item(r)->data(Qt::UserRole).toString();
    return out;
}

void AllergenPicker::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        return;
    default:
        QListWidget::keyPressEvent(e);
    }
}

void AllergenPicker::hideEvent(QHideEvent *e)
{
    QListWidget::hideEvent(e);
    if (m_button)
        m_button->setFocus(Qt::PopupFocusReason);
}

} // namespace menus
