// What a screen reader finds on every screen: each control a person can use has a name and a role.
#include "a11y/screen_states.h"

#include <QAccessible>
#include <QMetaEnum>

using namespace a11y;

namespace {

bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::HotkeyField:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface *node)
{
    const QObject *o = node->object();
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role())) + u' ' +
           (o ? QString::fromLatin1(o->metaObject()->className()) + u'#' + o->objectName() : QString()) +
           QStringLiteral(" description=\"") + node->text(QAccessible::Description) + u'"';
}

// Collects every shown control or Tab stop without a name, every Tab stop that presents no control role,
// and every label whose accessible name hides the text it shows.
void walk(QAccessibleInterface *node, QStringList &offenders, QStringList &names)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child || child->state().invisible || child->state().offscreen)
            continue;
        const QAccessible::Role role = child->role();
        const QString name = child->text(QAccessible::Name).trimmed();
        auto *widget = qobject_cast<QWidget *>(child->object());
        const bool tabStop = widget && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
        if (isControl(role))
            names << name;
        if ((isControl(role) || tabStop) && name.isEmpty())
            offenders << QStringLiteral("nameless: ") + describe(child);
        if (tabStop && !isControl(role) && child->childCount() == 0)
            offenders << QStringLiteral("reachable by Tab but no control role: ") + describe(child);
        if (role == QAccessible::StaticText && widget && !widget->accessibleName().isEmpty() &&
            widget->accessibleName() != widget->property("text").toString())
            offenders << QStringLiteral("label named over its text: ") + describe(child);
        walk(child, offenders, names);
    }
}

} // namespace

TEST(Accessibility, EveryControlOnEveryScreenHasANameAndARole)
{
    std::vector<ScreenCase> cases = screenCases();
    cases.push_back({"home with the drawer open", [](Client &app) {
                         click(app.menuButton());
                         return app.top()->frame()->isDrawerOpen();
                     }});
    for (const ScreenCase &c : cases) {
        SCOPED_TRACE(c.name);
        Client app;
        ASSERT_TRUE(c.reach(app));
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(app.window.get());
        ASSERT_NE(root, nullptr);
        QStringList offenders, names;
        walk(root, offenders, names);
        EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
        // the walk reached the screen's own controls
        EXPECT_TRUE(names.contains(QStringLiteral("Abrir menú de navegación")))
            << names.join(u'|').toStdString();
    }
}
