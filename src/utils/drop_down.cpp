#include "utils/drop_down.h"

#include "utils/a11y.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QListView>
#include <QWheelEvent>

namespace {

// Qt's own interface names a combo box after its current item alone; this one gives the field as the
// name and the shown item as the value, and keeps the pop-up list as its one child. Orca 43 reads a
// combo box's value from its text, so the shown item is its text too.
class DropDownAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DropDownAccessible(DropDown *list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // the text: what the list shows, read only, no caret and no selection
    QString text(int startOffset, int endOffset) const override
    {
        return list()->shownText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(list()->shownText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // one run over the whole text: Orca 43 reads a text by its runs, and an empty one loses a character
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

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

void DropDown::keyPressEvent(QKeyEvent *e)
{
    const int before = currentIndex();
    QComboBox::keyPressEvent(e);
    // Orca 43 hears no change of a closed combo box from Qt 6.4; a typed name moves the pop-up's
    // current row, which it does read, so only the moving keys are told
    const bool moving = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
                        e->key() == Qt::Key_PageDown || e->key() == Qt::Key_Home || e->key() == Qt::Key_End;
    if (moving && currentIndex() != before && !view()->isVisible())
        a11y::say(this, accessibleName() + QStringLiteral(", ") + shownText());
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
