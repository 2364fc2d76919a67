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

QStringList tellApart(const QStringList &names, const QString &unnamed)
{
    QHash<QString, int> uses;
    for (const QString &name : names)
        ++uses[name.trimmed()];
    QStringList told;
    told.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i].trimmed();
        const QString number = QString::number(i + 1);
        if (name.isEmpty())
            told << (unnamed.isEmpty() ? number : unnamed + u' ' + number);
        else
            told << (uses.value(name) > 1 ? name + QStringLiteral(" (") + number + u')' : name);
    }
    return told;
}

} // namespace a11y
