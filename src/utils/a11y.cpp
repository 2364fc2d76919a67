#include "utils/a11y.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace a11y {

namespace {

const QLatin1String kNoticeName("screenReaderNotice");
const char kPanelProperty[] = "a11yPanel";
const char kOwnFieldProperty[] = "a11yOwnTextField";
const char kStopProperty[] = "a11yReadingStop";
constexpr int kNoticeMs = 4000;

// Qt 6.4 passes neither an alert event nor a name or description change of an unfocused object on
// to AT-SPI; an object of the notification role that becomes showing is what Orca speaks by itself.
QAccessibleInterface *noticeInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("QWidget") && object && object->objectName() == kNoticeName)
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

// A plain widget is a filler, which Orca passes over even when it has a name; a named panel it
// speaks once, as the focus moves into it from outside.
QAccessibleInterface *panelInterface(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(kPanelProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Pane);
    return nullptr;
}

// A record's line that Tab stops at is an item of a list, which Orca reads by its name alone; its
// buttons are its children. A plain widget would be a filler, a panel would be read with every label
// in it.
QAccessibleInterface *stopInterface(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(kStopProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::ListItem);
    return nullptr;
}

// The frame of a line with the focus, drawn under what the line holds.
class StopFrame : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *row = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            row->update();
        } else if (event->type() == QEvent::Paint && row->hasFocus()) {
            QPainter painter(row);
            painter.setPen(QPen(row->palette().color(QPalette::Highlight), 2));
            painter.drawRect(row->rect().adjusted(1, 1, -1, -1));
        }
        return false;
    }
};

QObject *s_quiet = nullptr;
QAccessible::UpdateHandler s_platform = nullptr;

// The selection's and the caret's events of `s_quiet` are dropped; all else is passed on.
void dropSelectionNews(QAccessibleEvent *event)
{
    if (event->object() == s_quiet &&
        (event->type() == QAccessible::TextSelectionChanged || event->type() == QAccessible::TextCaretMoved))
        return;
    // passed on as if no handler were installed
    QAccessible::installUpdateHandler(s_platform);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(dropSelectionNews);
}

// Runs `change` on `field` without telling a screen reader of its selection or caret.
void withoutSelectionNews(QObject *field, const std::function<void()> &change)
{
    s_quiet = field;
    s_platform = QAccessible::installUpdateHandler(dropSelectionNews);
    change();
    QAccessible::installUpdateHandler(s_platform);
    s_quiet = nullptr;
}

// Qt 6.4 tells of a text field's caret and selection, which the field sets as it takes the focus,
// before it tells of the focus; Orca 43 then takes the field as focused without a word. The field
// takes the focus one turn later, after Qt has told of it.
class FocusBeforeCaret : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // every event of the application passes here: the type first, the cast only for a focus change
        if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) || m_delivering ||
            !QAccessible::isActive())
            return false;
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (!field) {
            // an editable combo box passes its focus events to its field itself, past this filter
            if (auto *box = qobject_cast<QComboBox *>(watched);
                box && box->lineEdit() && event->type() == QEvent::FocusOut)
                return leaveQuietly(box->lineEdit(), watched, event);
            return false;
        }
        if (event->type() == QEvent::FocusOut)
            return leaveQuietly(field, field, event);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        QTimer::singleShot(0, field, [this, field, reason, before = field->text()] {
            if (!field->hasFocus())
                return;
            // Keys typed meanwhile are the owner's text: coming by Tab would select it all, and the
            // next key would replace it
            QFocusEvent focusIn(QEvent::FocusIn, field->text() == before ? reason : Qt::OtherFocusReason);
            m_delivering = true;
            QCoreApplication::sendEvent(field, &focusIn);
            m_delivering = false;
        });
        return true;
    }

private:
    // A field drops its selection as the focus leaves it, and Qt tells of it; Orca 43 takes that for
    // the owner's unselecting, on the field it is still on, and says "Texto no seleccionado" before the
    // next control, at every Tab out of a filled field.
    bool leaveQuietly(QLineEdit *field, QObject *receiver, QEvent *event)
    {
        if (!field->hasSelectedText())
            return false;
        withoutSelectionNews(field, [&] {
            m_delivering = true;
            QCoreApplication::sendEvent(receiver, event);
            m_delivering = false;
        });
        return true;
    }

    bool m_delivering = false;
};

// The control the focus left last: what Orca still asks about as it hears of the move.
QPointer<QWidget> s_focusLeft;

void installFactories()
{
    static const bool installed = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp,
                         [](QWidget *old, QWidget *) { s_focusLeft = old; });
        QAccessible::installFactory(noticeInterface);
        QAccessible::installFactory(panelInterface);
        QAccessible::installFactory(stopInterface);
        qApp->installEventFilter(new FocusBeforeCaret(qApp)); // freed with the application
        return true;
    }();
    Q_UNUSED(installed);
}

// One object per message: Orca reads an object's name only when it gets to the event, so a second
// message on the same object would be heard in place of the first.
QWidget *newNotice(QWidget *window, const QString &text)
{
    installFactories();
    // the ones before are no longer on screen, but stay until Orca has read them
    for (QWidget *older : window->findChildren<QWidget *>(kNoticeName, Qt::FindDirectChildrenOnly))
        older->hide();
    // named before it has a parent: its interface is made once, on the first look
    auto *notice = new QWidget;
    notice->setObjectName(kNoticeName);
    notice->setAccessibleName(text);
    notice->setParent(window);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setFocusPolicy(Qt::NoFocus);
    notice->setGeometry(0, 0, 1, 1);
    // gone with what it said: flat review finds no old message
    QTimer::singleShot(kNoticeMs, notice, &QObject::deleteLater);
    return notice;
}

} // namespace

QLabel *plainText(QLabel *label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

bool pressOnReturn(QAbstractButton *button, QKeyEvent *e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // a held key presses once
    if (!e->isAutoRepeat())
        button->animateClick();
    e->accept();
    return true;
}

void say(QWidget *context, const QString &text)
{
    const QString spoken = text.simplified();
    if (!context || spoken.isEmpty())
        return;
    newNotice(context->window(), spoken)->show();
}

void refocus(QWidget *w)
{
    if (!w || !w->hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(w, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void titled(QWidget *w, const QString &title)
{
    installFactories();
    w->setProperty(kPanelProperty, true);
    setName(w, title);
}

namespace {

// Drops the panel's name at the first move of the focus inside it by the owner (Tab, or back from a
// pop-up or another window); moves made by code, as a list arrives, leave it to be heard.
class NameUntilMoved : public QObject
{
public:
    explicit NameUntilMoved(QWidget *panel) : QObject(panel), m_panel(panel)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // every event of the application passes here: the type first
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType() ||
            static_cast<QFocusEvent *>(event)->reason() == Qt::OtherFocusReason ||
            !m_panel->isAncestorOf(static_cast<QWidget *>(watched)))
            return false;
        qApp->removeEventFilter(this);
        m_panel->setAccessibleName(QString());
        deleteLater();
        return false;
    }

private:
    QWidget *m_panel;
};

} // namespace

void namedOnArrival(QWidget *w)
{
    new NameUntilMoved(w);
}

bool focusFirstControl(QWidget *w)
{
    for (QWidget *next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain()) {
        if (w->isAncestorOf(next) && next->isVisibleTo(w) && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()) {
            next->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

void announce(QWidget *w)
{
    const auto *label = qobject_cast<QLabel *>(w);
    say(w, label ? label->text() : w->accessibleName());
}

void ownTextField(QLineEdit *field)
{
    field->setProperty(kOwnFieldProperty, true);
}

bool isOwnTextField(const QObject *object)
{
    return object && object->property(kOwnFieldProperty).toBool();
}

void clearQuietly(QLineEdit *field)
{
    if (!field->text().isEmpty())
        withoutSelectionNews(field, [field] { field->clear(); });
}

void readingStop(QWidget *row)
{
    installFactories();
    static auto *const frame = new StopFrame(qApp); // freed with the application
    row->setProperty(kStopProperty, true);
    row->setFocusPolicy(Qt::TabFocus);
    row->installEventFilter(frame);
}

void setName(QWidget *w, const QString &name)
{
    if (w->accessibleName() != name)
        w->setAccessibleName(name);
}

QString toldApart(const QString &name, int uses, qsizetype place, const QString &unnamed)
{
    const QString shown = name.trimmed();
    const QString number = QString::number(place);
    if (shown.isEmpty())
        return unnamed.isEmpty() ? number : unnamed + u' ' + number;
    return uses > 1 ? shown + QStringLiteral(" (") + number + u')' : shown;
}

QHash<QString, int> nameUses(const QStringList &names)
{
    QHash<QString, int> uses;
    uses.reserve(names.size());
    for (const QString &name : names)
        ++uses[name.trimmed()];
    return uses;
}

QStringList tellApart(const QStringList &names, const QString &unnamed)
{
    const QHash<QString, int> uses = nameUses(names);
    QStringList told;
    told.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        told << toldApart(names[i], uses.value(names[i].trimmed()), i + 1, unnamed);
    return told;
}

void retireHeard(QWidget *w)
{
    installFactories();
    const auto holds = [w](QWidget *control) {
        return control && (control == w || w->isAncestorOf(control));
    };
    const bool heard = holds(QApplication::focusWidget()) || holds(s_focusLeft);
    w->hide();
    if (heard)
        QTimer::singleShot(kFocusNewsMs, w, &QObject::deleteLater);
    else
        w->deleteLater();
}

} // namespace a11y
