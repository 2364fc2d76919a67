#include "utils/a11y.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>

namespace a11y {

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

void announce(QWidget *w)
{
    QAccessibleEvent alert(w, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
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

QStringList tellApart(const QStringList &names, const QString &unnamed)
{
    QHash<QString, int> uses;
    for (const QString &name : names)
        ++uses[name.trimmed()];
    QStringList told;
    told.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        told << toldApart(names[i], uses.value(names[i].trimmed()), i + 1, unnamed);
    return told;
}

} // namespace a11y
