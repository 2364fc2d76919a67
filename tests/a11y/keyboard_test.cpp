// Every screen used from the keyboard alone: Tab walks the controls in reading order, Return in a
// field presses the form's main button, and the drawer opens from the menu button and closes on Escape.
#include "a11y/screen_states.h"

#include <QAccessible>

using namespace a11y;

namespace {

// Gives a widget's class and accessible name for failure messages, such as QLineEdit "Email". Null
// is allowed because QApplication::focusWidget() returns null when nothing has the focus, and the
// tests pass that result straight in.
QString nameOf(QWidget *w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    const QString name = i ? i->text(QAccessible::Name) : QString();
    return QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" \"") + name + u'"';
}

// The separator goes between the names only, so callers write the line break and indent before the
// first one themselves.
QString namesOf(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (QWidget *w : widgets)
        names << nameOf(w);
    return names.join(QStringLiteral("\n  "));
}

// Left to right within a row, rows from top to bottom.
bool readsBefore(const QRect &a, const QRect &b)
{
    // QRect::bottom() is top + height - 1. A 40 high widget at 0 and another at 10 overlap by 39 -
    // 10 = 29; with the second at 50 the result is 39 - 50 = -11, negative for separate rows.
    const int overlap = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top());
    // Half the smaller height makes one row, so a low button beside a tall field is ordered by its
    // left edge; in the example 29 >= 20. The comparisons are strict: two equal left edges in one
    // row read in neither order.
    if (overlap >= qMin(a.height(), b.height()) / 2)
        return a.left() < b.left();
    return a.center().y() < b.center().y();
}

// Counts the presses of a button: a shared piece through its options map (which also keeps the
// screen's own action from running), any other button through its click.
struct PressCount
{
    // Build it before the key is sent. Both callbacks hold this object's address, so it has to
    // stay where it was built; its QObject member already rules out copying.
    explicit PressCount(QAbstractButton *button)
    {
        if (auto *piece = qobject_cast<PieceButton *>(button))
            piece->options()->insert(QStringLiteral("onPressed"), callback([this] { ++presses; }));
        else
            QObject::connect(button, &QAbstractButton::clicked, &guard, [this] { ++presses; });
    }
    int presses = 0;
    // The context of the clicked connection, which Qt drops when this object is destroyed.
    // submitPairs() names one button for several fields, so without it a later press could also
    // call the lambda of an earlier, dead count.
    QObject guard;
};

// The fields of a screen whose Return presses a button, with that button.
std::vector<std::pair<QWidget *, QAbstractButton *>> submitPairs(ScreenState *s)
{
    // qobject_cast gives null for other screen types, so the attempts go on until one fits. A
    // screen named in none of them, such as InicioState, gets an empty list and its case presses
    // nothing.
    if (auto *l = qobject_cast<LoginState *>(s))
        return {{l->emailField()->edit(), l->entrarButton()},
                {l->passwordField()->edit(), l->entrarButton()},
                {l->resetEmailField()->edit(), l->resetButton()}};
    if (auto *r = qobject_cast<RegistroState *>(s))
        return {{r->emailField()->edit(), r->registroButton()},
                {r->nombreField()->edit(), r->registroButton()},
                {r->telField()->edit(), r->registroButton()}};
    if (auto *u = qobject_cast<UsuarioState *>(s))
        return {{u->nombreField()->edit(), u->actualizarButton()},
                {u->telField()->edit(), u->actualizarButton()}};
    std::vector<std::pair<QWidget *, QAbstractButton *>> pairs;
    for (const char *key : {"nombre", "tel", "address", "cp"}) {
        if (auto *b = qobject_cast<BaresState *>(s))
            pairs.emplace_back(b->field(key)->edit(), b->registroButton());
        if (auto *m = qobject_cast<MisbaresState *>(s))
            pairs.emplace_back(m->editField(key)->edit(), m->actualizarButton());
    }
    // item(0) must exist: the composer's case in screenCases() adds two dish types before this
    // runs. Both fields of a dish type press that type's own button.
    if (auto *m = qobject_cast<MenusState *>(s))
        pairs = {{m->tipoPlatoField(), m->addTipoPlatoButton()},
                 {m->item(0)->platoNombre(), m->item(0)->addPlatoButton()},
                 {m->item(0)->platoPrecio(), m->item(0)->addPlatoButton()},
                 {m->fechaField(), m->publicarButton()}};
    return pairs;
}

} // namespace

// Walks the focus ring once by key presses, then makes three checks on the recorded chain: it
// closes, it misses nothing, and each step moves forward. They use EXPECT, so a broken ring still
// gets the other two reports.
TEST(Keyboard, TabVisitsEveryControlInReadingOrder)
{
    for (const ScreenCase &c : screenCases()) {
        SCOPED_TRACE(c.name);
        Client app;
        ASSERT_TRUE(c.reach(app));
        ScreenState *screen = app.top();
        QWidget *first = app.menuButton();
        first->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), first);

        QList<QWidget *> chain{first};
        // 100 caps a walk that never repeats a widget. Otherwise it ends on the menu button, on
        // lost focus, or on a widget already seen, which means a smaller ring that leaves the menu
        // button out.
        for (int step = 0; step < 100; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            if (w == first || !w || chain.contains(w))
                break;
            chain << w;
        }
        EXPECT_EQ(QApplication::focusWidget(), first)
            << "Tab does not come round:\n  " << namesOf(chain).toStdString();

        QStringList missed;
        // Qt::TabFocus is one bit of the policy, so Qt::StrongFocus passes the mask too. Hidden
        // and disabled widgets are left out, as Tab skips them.
        for (QWidget *w : screen->findChildren<QWidget *>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !chain.contains(w))
                missed << nameOf(w);
        EXPECT_TRUE(missed.isEmpty())
            << "never reached by Tab:\n  " << missed.join(QStringLiteral("\n  ")).toStdString();

        QStringList backwards;
        for (qsizetype i = 1; i < chain.size(); ++i) {
            // Neighbours in the chain may have different parents, so both rectangles are put into
            // the screen's coordinates before they are compared.
            const QRect a(chain[i - 1]->mapTo(screen, QPoint()), chain[i - 1]->size());
            const QRect b(chain[i]->mapTo(screen, QPoint()), chain[i]->size());
            if (!screen->isAncestorOf(chain[i]) || !readsBefore(a, b))
                backwards << nameOf(chain[i - 1]) + QStringLiteral(" -> ") + nameOf(chain[i]);
        }
        EXPECT_TRUE(backwards.isEmpty())
            << "against the reading order:\n  " << backwards.join(QStringLiteral("\n  ")).toStdString()
            << "\nwhole chain:\n  " << namesOf(chain).toStdString();
    }
}

// Exactly one press is expected, so a key that does nothing and one that fires twice both fail.
// The count is read at once, so the press has to happen while the key is handled.
TEST(Keyboard, ReturnInAFieldPressesItsFormsMainButton)
{
    for (const ScreenCase &c : screenCases()) {
        SCOPED_TRACE(c.name);
        Client app;
        ASSERT_TRUE(c.reach(app));
        for (const auto &[field, button] : submitPairs(app.top())) {
            SCOPED_TRACE((nameOf(field) + QStringLiteral(" -> ") + nameOf(button)).toStdString());
            PressCount count(button);
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(count.presses, 1);
        }
    }
}

// Each step relies on where the last one left the focus: opening puts it on inicio, six Tabs bring
// it back there, Shift+Tab moves it to misbares, and Escape is sent from there.
TEST(Keyboard, MenuButtonOpensTheDrawerAndEscapeClosesIt)
{
    for (const ScreenCase &c : screenCases()) {
        SCOPED_TRACE(c.name);
        Client app;
        ASSERT_TRUE(c.reach(app));
        ScreenFrame *frame = app.top()->frame();
        QAbstractButton *menu = app.menuButton();
        menu->setFocus(Qt::TabFocusReason);
        QTest::keyClick(menu, Qt::Key_Space);
        ASSERT_TRUE(frame->isDrawerOpen());
        EXPECT_EQ(QApplication::focusWidget(), app.drawerEntry(QStringLiteral("inicio")));

        // while it is open, Tab goes round the drawer's entries and nothing behind it
        QList<QWidget *> visited{QApplication::focusWidget()};
        // Six steps plus the starting entry make seven widgets, so with six entries the last is
        // the first again.
        for (int step = 0; step < 6; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QStringList outside;
        for (QWidget *w : visited)
            if (!frame->drawer()->isAncestorOf(w))
                outside << nameOf(w);
        EXPECT_TRUE(outside.isEmpty())
            << "Tab left the open drawer for:\n  " << outside.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_EQ(visited.first(), visited.last())
            << "the six entries do not come round:\n  " << namesOf(visited).toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), app.drawerEntry(QStringLiteral("misbares")))
            << nameOf(QApplication::focusWidget()).toStdString();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(frame->isDrawerOpen());
        EXPECT_EQ(QApplication::focusWidget(), menu)
            << "focus is on " << nameOf(QApplication::focusWidget()).toStdString();
    }
    {
        SCOPED_TRACE("an entry chosen with the keyboard opens its screen");
        Client app;
        QTest::keyClick(app.menuButton(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), app.drawerEntry(QStringLiteral("login")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return app.top()->objectName() == QStringLiteral("login"); }, 2000));
    }
}

// Return on a focused button presses it, whatever kind of button it is.
TEST(Keyboard, ReturnOnAFocusedButtonPressesIt)
{
    using Pick = std::function<QAbstractButton *(Client &)>;
    // The numbers are positions in screenCases(), so a case moved or inserted there must be
    // followed here: the casts expect that very screen. The buttons are given as functions because
    // they can be looked up only once the client has reached its state.
    const std::vector<std::pair<size_t, std::vector<std::pair<const char *, Pick>>>> screens = {
        {0,
         {{"board cell", [](Client &app) { return qobject_cast<InicioState *>(app.top())->cellButton(1); }},
          {"home menu button", [](Client &app) { return app.menuButton(); }}}},
        {1,
         {{"page button", [](Client &app) { return qobject_cast<LoginState *>(app.top())->entrarButton(); }},
          {"app bar menu button", [](Client &app) { return app.menuButton(); }}}},
        {5,
         {{"bar's edit button",
           [](Client &app) -> QAbstractButton * {
               return qobject_cast<MisbaresState *>(app.top())->items()[1].editar;
           }},
          {"bar's menu button",
           [](Client &app) -> QAbstractButton * {
               return qobject_cast<MisbaresState *>(app.top())->items()[1].crearMenu;
           }}}},
        {6,
         {{"AÑADIR TIPO PLATO",
           [](Client &app) -> QAbstractButton * {
               return qobject_cast<MenusState *>(app.top())->addTipoPlatoButton();
           }},
          {"AÑADIR PLATO",
           [](Client &app) -> QAbstractButton * {
               return qobject_cast<MenusState *>(app.top())->item(0)->addPlatoButton();
           }},
          {"PUBLICAR",
           [](Client &app) -> QAbstractButton * {
               return qobject_cast<MenusState *>(app.top())->publicarButton();
           }},
          {"send",
           [](Client &app) -> QAbstractButton * {
               return qobject_cast<MenusState *>(app.top())->sendButton();
           }}}},
    };
    for (const auto &[index, buttons] : screens) {
        const ScreenCase &c = screenCases().at(index);
        SCOPED_TRACE(c.name);
        Client app;
        ASSERT_TRUE(c.reach(app));
        QCoreApplication::processEvents(); // rows just built show once the loop runs
        for (const auto &[what, pick] : buttons) {
            SCOPED_TRACE(what);
            QAbstractButton *button = pick(app);
            ASSERT_TRUE(button && button->isVisible());
            PressCount count(button);
            button->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), button);
            QTest::keyClick(button, Qt::Key_Return);
            // Unlike the field test, this one allows the press to arrive after the key has been
            // handled, within two seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return count.presses == 1; }, 2000)) << count.presses;
        }
    }
}
