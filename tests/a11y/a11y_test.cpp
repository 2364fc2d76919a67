// What a screen reader finds on every screen: each control a person can use has a name and a role.
#include "a11y/screen_states.h"

#include <QAccessible>
#include <QListView>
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

// A name made of the icon font's private-use glyphs is noise to a screen reader.
bool hasPrivateUseGlyph(const QString &name)
{
    for (const QChar ch : name)
        if ((ch.unicode() >= 0xE000 && ch.unicode() <= 0xF8FF))
            return true;
    return false;
}

// Collects every shown control or Tab stop without a name, every Tab stop that presents no control role,
// every label whose accessible name hides the text it shows, every name of private-use glyphs and every
// nameless pop-up list; `stops` gets the role and name of each control reachable by Tab.
void walk(QAccessibleInterface *node, QStringList &offenders, QStringList &names,
          QMultiHash<QString, QString> &stops)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child)
            continue;
        const QAccessible::Role role = child->role();
        const QString name = child->text(QAccessible::Name).trimmed();
        // a drop-down's list is closed (and so invisible) here, yet it is heard as soon as it opens
        if (node->role() == QAccessible::ComboBox && role == QAccessible::List && name.isEmpty())
            offenders << QStringLiteral("nameless pop-up list of: ") + describe(node);
        if (child->state().invisible || child->state().offscreen)
            continue;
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
        if (hasPrivateUseGlyph(name))
            offenders << QStringLiteral("named by icon glyphs: ") + describe(child);
        if (tabStop && isControl(role) && !name.isEmpty())
            stops.insert(QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role)) +
                             u' ' + name,
                         describe(child));
        walk(child, offenders, names, stops);
    }
}

// Two controls of one screen that a screen reader announces alike.
QStringList soundAlike(const QMultiHash<QString, QString> &stops)
{
    QStringList alike;
    for (const QString &heard : stops.uniqueKeys())
        if (stops.count(heard) > 1)
            alike << QStringLiteral("heard alike as \"") + heard + QStringLiteral("\": ") +
                         QStringList(stops.values(heard)).join(QStringLiteral(" | "));
    return alike;
}

} // namespace

TEST(Accessibility, EveryControlOnEveryScreenHasANameAndARoleAndSoundsLikeNoOther)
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
        QMultiHash<QString, QString> stops;
        walk(root, offenders, names, stops);
        offenders << soundAlike(stops);
        EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
        // the walk reached the screen's own controls
        EXPECT_TRUE(names.contains(QStringLiteral("Abrir menú de navegación")))
            << names.join(u'|').toStdString();
    }
}

// While a person moves through an open drop-down, the list view reports the highlighted row as its
// child at that row's place among the rows it shows: that child must be the highlighted row.
TEST(Accessibility, AnOpenDropDownAnnouncesTheRowItHighlights)
{
    Client app;
    ASSERT_TRUE(screenCases().at(4).reach(app)) << screenCases().at(4).name;
    const QList<DropDown *> lists = app.top()->findChildren<DropDown *>();
    ASSERT_EQ(lists.size(), 2);
    for (DropDown *list : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        // heard as its field, with what it shows as the value
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(list);
        EXPECT_FALSE(box->text(QAccessible::Name).isEmpty());
        EXPECT_NE(box->text(QAccessible::Name), list->shownText());
        EXPECT_EQ(box->text(QAccessible::Value), list->shownText());

        list->setFocus(Qt::TabFocusReason);
        list->showPopup();
        auto *view = qobject_cast<QListView *>(list->view());
        ASSERT_TRUE(view && QTest::qWaitFor([&] { return view->isVisible(); }, 2000));
        QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(view);
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(view, Qt::Key_Down);
            const QModelIndex highlighted = view->currentIndex();
            ASSERT_TRUE(highlighted.isValid());
            int place = 0;
            for (int row = 0; row < highlighted.row(); ++row)
                place += view->isRowHidden(row) ? 0 : 1;
            QAccessibleInterface *announced = popup->child(place);
            ASSERT_NE(announced, nullptr);
            EXPECT_EQ(announced->text(QAccessible::Name), highlighted.data().toString()) << "step " << step;
        }
        list->hidePopup();
    }
}
