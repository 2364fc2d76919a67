#include "utils/text_fields.h"

#include "utils/a11y.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QValidator>
#include <QVersionNumber>

namespace a11y {

namespace {

// Qt 6.4's own interface of a line edit gives every offset an empty run of text attributes; Orca 43
// cuts what it reads of a field into those runs and so loses the last character ("14." for "14.5",
// "Bar Pep" for "Bar Pepe"). This is Qt's interface, word for word, but for the whole text being one
// run, and for a hidden field having no text interface: Qt's line edit tells the characters typed
// into a password field in its text-inserted and text-removed events, which the AT-SPI bridge passes
// on only for an object with a text interface (and Orca speaks them).
class TextFieldAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    explicit TextFieldAccessible(QLineEdit *field) : QAccessibleWidget(field, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // asked again for every event and every question: a field hidden later is hidden from then on
        if (t == QAccessible::TextInterface)
            return readable() ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
        if (t == QAccessible::EditableTextInterface)
            return readable() ? static_cast<QAccessibleEditableTextInterface *>(this) : nullptr;
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        QString str;
        if (t == QAccessible::Value) {
            if (field()->echoMode() == QLineEdit::Normal)
                str = field()->text();
            else if (field()->echoMode() != QLineEdit::NoEcho)
                str = QString(field()->text().size(), u'*');
        }
        if (str.isEmpty())
            str = QAccessibleWidget::text(t);
        if (str.isEmpty() && t == QAccessible::Description)
            str = field()->placeholderText();
        return str;
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        QString newText = text;
        if (const QValidator *validator = field()->validator()) {
            int pos = 0;
            if (validator->validate(newText, pos) != QValidator::Acceptable)
                return;
        }
        field()->setText(newText);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.readOnly = field()->isReadOnly();
        s.passwordEdit = field()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }

    // the mend: one run, from the first character to the last
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // a hidden text is not read at all, as in Qt's
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset || !readable())
            return {};
        return field()->text().mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        if (!readable())
            return hidden(startOffset, endOffset);
        return QAccessibleTextInterface::textBeforeOffset(atCursor(offset), type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        if (!readable())
            return hidden(startOffset, endOffset);
        return QAccessibleTextInterface::textAfterOffset(atCursor(offset), type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        if (!readable())
            return hidden(startOffset, endOffset);
        return QAccessibleTextInterface::textAtOffset(atCursor(offset), type, startOffset, endOffset);
    }
    int characterCount() const override { return int(field()->text().size()); }

    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0)
            return;
        *startOffset = field()->selectionStart();
        *endOffset = *startOffset + int(field()->selectedText().size());
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            field()->setSelection(startOffset, endOffset - startOffset);
    }
    void scrollToSubstring(int startIndex, int) override { field()->setCursorPosition(startIndex); }

    // measured from the caret, the one place a line edit tells on screen
    QRect characterRect(int offset) const override
    {
        const QString ch = text(offset, offset + 1);
        if (ch.isEmpty())
            return {};
        const QFontMetrics fm(field()->font());
        const QString shown = field()->text();
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = caret.left() + caret.width() / 2 + fm.horizontalAdvance(shown.left(offset)) -
                      fm.horizontalAdvance(shown.left(field()->cursorPosition()));
        QRect r(x, caret.top() + (caret.height() - fm.height()) / 2, fm.horizontalAdvance(ch), fm.height());
        r.moveTo(field()->mapToGlobal(r.topLeft()));
        return r;
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }

    void deleteText(int startOffset, int endOffset) override
    {
        field()->setText(field()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        field()->setText(field()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        field()->setText(field()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    QLineEdit *field() const { return static_cast<QLineEdit *>(widget()); }
    bool readable() const { return field()->echoMode() == QLineEdit::Normal; }
    int atCursor(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    static QString hidden(int *startOffset, int *endOffset)
    {
        *startOffset = *endOffset = -1;
        return {};
    }
};

bool qtCutsTextIntoEmptyRuns()
{
    static const bool cuts = cutsTextIntoEmptyRuns(QVersionNumber::fromString(QLatin1String(qVersion())));
    return cuts;
}

// The client's own fields only, as Qt Creator's factories answer for its own classes: where Qt reads a
// field whole, only a hidden one, which must give nothing away.
QAccessibleInterface *textFieldInterface(const QString &, QObject *object)
{
    auto *field = qobject_cast<QLineEdit *>(object);
    if (!field || !isOwnTextField(field))
        return nullptr;
    if (!qtCutsTextIntoEmptyRuns() && field->echoMode() == QLineEdit::Normal)
        return nullptr;
    return new TextFieldAccessible(field);
}

// Qt opens a field's context menu for the Menu key, but not for Shift+F10, and chooses no entry in
// it, so that a screen reader says nothing of it.
class ContextMenuKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // every event of the application passes here: the type first
        if (event->type() == QEvent::KeyPress)
            return shiftF10(watched, static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::ContextMenu && !m_delivering)
            return fromKeyboard(watched, static_cast<QContextMenuEvent *>(event));
        return false;
    }

private:
    static bool shiftF10(QObject *watched, QKeyEvent *key)
    {
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->hasFocus())
            return false;
        // where Qt puts the menu of the Menu key: at the caret
        const QPoint pos = w->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, pos, w->mapToGlobal(pos), key->modifiers());
        QCoreApplication::sendEvent(w, &menuEvent);
        return QApplication::activePopupWidget() != nullptr;
    }

    bool fromKeyboard(QObject *watched, QContextMenuEvent *event)
    {
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (!field || event->reason() != QContextMenuEvent::Keyboard)
            return false;
        // delivered here, parents and all, so that the menu is there to choose in
        m_delivering = true;
        QCoreApplication::sendEvent(field, event);
        m_delivering = false;
        event->accept();
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            menu && !menu->activeAction()) {
            // Qt keeps a pop-up out of its window's tree, so Orca says nothing of the menu itself
            say(field, QStringLiteral("Menú contextual"));
            const QList<QAction *> entries = menu->actions();
            for (QAction *entry : entries) {
                if (!entry->isSeparator() && entry->isVisible() && entry->isEnabled()) {
                    menu->setActiveAction(entry);
                    break;
                }
            }
        }
        return true;
    }

    bool m_delivering = false;
};

} // namespace

bool cutsTextIntoEmptyRuns(const QVersionNumber &qt)
{
    // measured with Orca on 6.4; the release that mended Qt's runs is not known, so 6.5 is taken as
    // the first without the fault
    return qt < QVersionNumber(6, 5);
}

void mendTextFields()
{
    static const bool installed = [] {
        // tried before Qt's own factory, which was installed with the application
        QAccessible::installFactory(textFieldInterface);
        qApp->installEventFilter(new ContextMenuKeys(qApp)); // freed with the application
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace a11y
