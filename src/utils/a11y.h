#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

// What a person hears through a screen reader, kept in one place for every screen.
namespace a11y {

// Makes `label` show its text as it is: a service's message, a name or a price is never markup.
QLabel *plainText(QLabel *label);

// Return and Enter press a focused button, as Space does; true when `e` was taken.
bool pressOnReturn(QAbstractButton *button, QKeyEvent *e);

// Has a screen reader speak, once and without moving the focus, the text `w` now shows (a label's
// text, otherwise its accessible name).
void announce(QWidget *w);
// The same for `text`, in the window of `context`.
void say(QWidget *context, const QString &text);
// Tells a screen reader that `w`, which has the focus, has it still: a pop-up list that follows the
// keys while the focus stays in its field takes the reader along, and the reader stays there, on a
// list that is gone, after it closes.
void refocus(QWidget *w);

// How long a control the focus left must outlive the move: Orca hears of it some 100 to 300 ms later,
// and says nothing of the new focus when the control it left is gone by then.
inline constexpr int kFocusNewsMs = 2000;
// Frees `w`, hidden, on a later turn; when it holds the focus or was the last to lose it, only once
// kFocusNewsMs have passed.
void retireHeard(QWidget *w);

// Makes `w` a panel that a screen reader names by `title` as the focus enters it; call it before `w`
// is shown.
void titled(QWidget *w, const QString &title);
// Keeps the panel `w`'s name (titled) only until the focus first moves on from where it arrived:
// a reader that comes back to it from a pop-up, the preview or a dialog says the control, not the
// panel and every label in it again. The window's title still names the screen.
void namedOnArrival(QWidget *w);
// Gives the focus to the first control inside `w` that Tab reaches; false when there is none.
bool focusFirstControl(QWidget *w);

// Marks `field` as one of the client's own text fields, the ones the mend of utils/text_fields.h
// answers for; Qt's own (its dialogs') keep Qt's interface. Before the field is first shown.
void ownTextField(QLineEdit *field);
bool isOwnTextField(const QObject *object);

// Empties `field` (an entry ready for the next one) without a screen reader hearing its selection go.
void clearQuietly(QLineEdit *field);

// Makes `row` (a record's line: a bar, a dish) a stop of Tab that a screen reader hears by the name set
// with setName, the whole record at once, before the buttons inside it that act on it. It shows a
// frame while it has the focus.
void readingStop(QWidget *row);

// Sets `w`'s accessible name unless it already has it: each change is an event for a screen reader.
void setName(QWidget *w, const QString &name);

// How a screen reader tells apart items of one list that people name: each by its name, with its
// number (from 1) when the name is blank or shared; `unnamed` goes before the number of a blank one.
QStringList tellApart(const QStringList &names, const QString &unnamed);
// How many items share each trimmed name: what tellApart counts, for a list that names its items itself.
QHash<QString, int> nameUses(const QStringList &names);
// The same for one item of a long list: `uses` is how many items share its trimmed name, `place` its
// number from 1.
QString toldApart(const QString &name, int uses, qsizetype place, const QString &unnamed);

} // namespace a11y
