#include "utils/drop_down.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QListView>
#include <QWheelEvent>

namespace {

// Qt's own interface names a combo box after its current item alone; this one gives the field as the
// name and the shown item as the value, and keeps the pop-up list as its one child.
class DropDownAccessible : public QAccessibleWidget
{
public:
    explicit DropDownAccessible(DropDown *list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return list()->shownText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == list()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    DropDown *list() const { return static_cast<DropDown *>(widget()); }
};

QAccessibleInterface *dropDownInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("DropDown"))
        if (auto *list = qobject_cast<DropDown *>(object))
            return new DropDownAccessible(list);
    return nullptr;
}

} // namespace

DropDown::DropDown(const QString &field, const QString &listName, const QString &hint, QWidget *parent)
    : QComboBox(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(dropDownInterface);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setAccessibleName(field);
    view()->setAccessibleName(listName);
    // The hint is no row of the list: a hidden row shifted what the pop-up announced by one.
    setPlaceholderText(hint);
    // the wheel gives no focus: scrolling the form over the list leaves it alone
    setFocusPolicy(Qt::StrongFocus);
    if (auto *rows = qobject_cast<QListView *>(view()))
        rows->setUniformItemSizes(true);
}

void DropDown::setChoices(const QStringList &choices)
{
    clear();
    addItems(choices);
    setCurrentIndex(-1);
}

void DropDown::showChoice(const QString &choice)
{
    const int row = choice.isEmpty() ? -1 : findText(choice);
    if (currentIndex() != row)
        setCurrentIndex(row);
}

QString DropDown::shownText() const
{
    return currentIndex() < 0 ? placeholderText() : currentText();
}

void DropDown::wheelEvent(QWheelEvent *e)
{
    // left to the scrolling form underneath
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}
