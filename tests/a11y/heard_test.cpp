// What a screen reader is given to say: each result as a notification of the words shown, a drop-down's
// choice as its text, each screen as a named panel with the focus on its first control, and the focus
// kept where the work is.
#include "a11y/screen_states.h"
#include "pages/menus/language_choice.h"
#include "pages/menus/share/share_row.h"
#include "utils/a11y.h"
#include "utils/widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace a11y;

namespace {

// The notifications a screen reader would speak now: showing objects of that role in the window.
QStringList notices(QWidget *window)
{
    QStringList said;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        if (i && i->role() == QAccessible::Notification && !i->state().invisible)
            said << i->text(QAccessible::Name);
    }
    return said;
}

// Every notification object still there, shown or not: each message makes one.
qsizetype noticesMade(QWidget *window)
{
    qsizetype made = 0;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        made += i && i->role() == QAccessible::Notification;
    }
    return made;
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

} // namespace

TEST(Heard, EachResultIsOneNotificationOfTheWordsShown)
{
    struct Case
    {
        const char *name;
        std::function<QString(Client &)> act; // returns the words shown
    };
    const std::vector<Case> cases = {
        {"the form's errors, together",
         [](Client &app) {
             auto *s = app.open<LoginState>(QStringLiteral("login"));
             click(s->entrarButton());
             return s->emailField()->errorText() + QStringLiteral(". ") + s->passwordField()->errorText();
         }},
        {"the transient message",
         [](Client &app) {
             app.top()->frame()->showSnackBar(QStringLiteral("Enviando datos"));
             return app.top()->frame()->snackBarText();
         }},
        {"a reply's message",
         [](Client &app) {
             auto *s = app.open<LoginState>(QStringLiteral("login"));
             type(s->emailField()->edit(), QStringLiteral("nadie@ejemplo.es"));
             type(s->passwordField()->edit(), QStringLiteral("no-es-esta"));
             click(s->entrarButton());
             auto *line = s->findChild<QLabel *>(QStringLiteral("mensaje"));
             EXPECT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }, kReplyMs));
             return line->text().trimmed();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Client app;
        const QString shown = c.act(app);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(notices(app.window.get()), QStringList{shown});
    }
    {
        SCOPED_TRACE("the game: each move as its cell's name, then the winner");
        Client app;
        auto *s = qobject_cast<InicioState *>(app.top());
        // one notice shows at a time; 1 again is taken and 6 comes after the win: those say nothing
        const std::pair<int, const char *> presses[] = {
            {1, "Casilla 1 X"}, {4, "Casilla 4 O"}, {1, nullptr}, {2, "Casilla 2 X"},
            {5, "Casilla 5 O"}, {3, "Casilla 3 X"}, {6, nullptr}};
        for (const auto &[cell, heard] : presses) {
            const QStringList before = notices(app.window.get());
            const qsizetype made = noticesMade(app.window.get());
            click(s->cellButton(cell));
            if (!heard) {
                EXPECT_EQ(noticesMade(app.window.get()), made) << cell;
                EXPECT_EQ(notices(app.window.get()), before) << cell;
            } else if (s->winnerText().isEmpty()) {
                EXPECT_EQ(notices(app.window.get()), QStringList{QString::fromLatin1(heard)}) << cell;
            } else {
                // the winning move, then the winner, each an object of its own
                EXPECT_EQ(noticesMade(app.window.get()), made + 2);
                EXPECT_EQ(notices(app.window.get()), QStringList{s->winnerText()});
            }
        }
        EXPECT_FALSE(s->winnerText().isEmpty());
    }
}

TEST(Heard, EveryMessageHasItsOwnObjectAndNoneStaysBehind)
{
    Client app;
    QWidget *w = app.window.get();
    say(w, QStringLiteral("Enviando datos"));
    say(w, QStringLiteral("Bar registrado"));
    // a screen reader reads each object's name when it gets to it: the first is still there to read
    QStringList named;
    for (QWidget *notice : w->findChildren<QWidget *>(QStringLiteral("screenReaderNotice")))
        named << notice->accessibleName();
    EXPECT_EQ(named, (QStringList{QStringLiteral("Enviando datos"), QStringLiteral("Bar registrado")}));
    EXPECT_EQ(notices(w), QStringList{QStringLiteral("Bar registrado")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices(w).isEmpty(); }, ScreenFrame::kSnackBarMs + 2000));
}

TEST(Heard, ADropDownGivesItsChoiceAsTextAndTellsAnArrowKeysChange)
{
    Client app;
    Account::shared().signIn();
    auto *s = app.open<BaresState>(QStringLiteral("bares"));
    ASSERT_NE(s, nullptr);
    DropDown *list = s->provinceList();
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(list)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Selecciona una provincia"));

    list->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(list, QStringLiteral("MADRID"));
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("MADRID"));
    // a typed name moves the pop-up's current row, which Orca reads: nothing more to say
    EXPECT_TRUE(notices(app.window.get()).isEmpty());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(notices(app.window.get()), QStringList{QStringLiteral("Provincia, ") + list->currentText()});
}

TEST(Heard, OpeningAScreenNamesItAndFocusesItsFirstControl)
{
    struct Case
    {
        const char *route;
        const char *title;
        bool opensOnAField;
    };
    const Case screens[] = {
        {"login", "LOGIN", true},        {"registro", "REGISTRO", true},   {"usuario", "USUARIO", false},
        {"bares", "Registro bar", true}, {"misbares", "MIS BARES", false}, {"inicio", "3 en raya", false},
    };
    Client app;
    // the stack of screens is no layered pane, which Orca would name at every move into it
    EXPECT_NE(QAccessible::queryAccessibleInterface(app.nav)->role(), QAccessible::LayeredPane);
    for (const auto &[route, title, opensOnAField] : screens) {
        SCOPED_TRACE(route);
        ScreenState *s = app.open<ScreenState>(QString::fromLatin1(route));
        ASSERT_NE(s, nullptr);
        QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(s);
        EXPECT_EQ(panel->role(), QAccessible::Pane);
        EXPECT_EQ(panel->text(QAccessible::Name), QString::fromUtf8(title));
        ASSERT_NE(focused(), nullptr);
        EXPECT_TRUE(s->isAncestorOf(focused()));
        // on the screen's own first control, not the app bar's
        EXPECT_TRUE(!opensOnAField ||
                    (qobject_cast<QLineEdit *>(focused()) && s->frame()->body()->isAncestorOf(focused())));
    }
}

TEST(Heard, TheFocusStaysWhereTheWorkIs)
{
    {
        SCOPED_TRACE("forgotten password");
        Client app;
        auto *s = app.open<LoginState>(QStringLiteral("login"));
        click(s->olvidoButton());
        EXPECT_EQ(focused(), s->resetEmailField()->edit());
    }
    {
        SCOPED_TRACE("MIS BARES: the first bar, heard whole, then its buttons");
        Client app;
        Account::shared().signIn();
        auto *bars = app.open<MisbaresState>(QStringLiteral("misbares"));
        ASSERT_NE(bars, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bars->items().size() == 2; }, kReplyMs));
        const MisbaresState::BarItem &first = bars->items()[0];
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.box && focused() == first.box; }, kReplyMs));
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(first.box);
        EXPECT_EQ(bar->role(), QAccessible::ListItem);
        QStringList shown{first.nombre->text().trimmed()};
        for (const QLabel *line : first.lines)
            shown << line->text();
        EXPECT_EQ(bar->text(QAccessible::Name), shown.join(QStringLiteral(", ")));
        EXPECT_TRUE(shown[1].startsWith(QStringLiteral("tel: 9"))) << shown.join(u'|').toStdString();
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), first.editar);
    }
    {
        SCOPED_TRACE("Editar, then the composer");
        Client app;
        ASSERT_TRUE(reachMyBarsEditing(app));
        auto *bars = qobject_cast<MisbaresState *>(app.top());
        EXPECT_TRUE(bars->editForm()->isAncestorOf(focused()));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(bars->editForm())->text(QAccessible::Name),
                  QStringLiteral("ACTUALICE SU BAR"));

        click(bars->items()[0].crearMenu);
        auto *s = qobject_cast<MenusState *>(app.top());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(s)->text(QAccessible::Name),
                  QStringLiteral("CREAR MENÚ para Bar Tito"));
        for (const char *tipo : {"Primeros", "Segundos"}) {
            type(s->tipoPlatoField(), QString::fromLatin1(tipo));
            click(s->addTipoPlatoButton());
            // the focus goes to the dish type just added
            EXPECT_EQ(focused(), s->item(s->itemCount() - 1)->nameField()) << tipo;
        }
        // the layout shows what it was given on a later turn
        ASSERT_TRUE(QTest::qWaitFor([&] { return s->item(1)->nameField()->isVisible(); }, 2000));
        // Tab as the owner works: the entry, the dish types in order, then the page's languages,
        // sending and printing
        QWidget *languages = s->languageChoice()->listButton();
        share::ShareRow *share = s->findChild<share::ShareRow *>();
        const std::pair<QWidget *, QWidget *> steps[] = {
            {s->addTipoPlatoButton(), s->item(0)->nameField()},
            {s->item(0)->addPlatoButton(), s->item(1)->nameField()},
            {s->item(1)->addPlatoButton(), languages},
            {languages, s->sendButton()},
            {s->sendButton(), share->addressField()},
            {share->addressField(), s->imprimirButton()},
            {s->imprimirButton(), s->guardarPdfButton()},
            {s->guardarPdfButton(), share->imageButton()},
            {share->imageButton(), share->posterButton()},
        };
        for (const auto &[from, to] : steps) {
            from->setFocus(Qt::TabFocusReason);
            QTest::keyClick(focused(), Qt::Key_Tab);
            EXPECT_EQ(focused(), to) << from->accessibleName().toStdString();
        }
        s->sendButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), languages);
        // after a dish's delete, the same button of the nearest dish left, then the new dish's name
        menus::TipoPlatoItem *primeros = s->item(0);
        for (const char *plato : {"Sopa", "Gazpacho", "Ensalada"}) {
            type(primeros->platoNombre(), QString::fromLatin1(plato));
            type(primeros->platoPrecio(), QStringLiteral("5"));
            click(primeros->addPlatoButton());
            // the focus is on the dish just added, which says itself whole
            menus::PlatoLine *added = primeros->line(primeros->lineCount() - 1);
            EXPECT_EQ(s->window()->focusWidget(), added) << plato;
            EXPECT_EQ(QAccessible::queryAccessibleInterface(added)->text(QAccessible::Name),
                      QString::fromLatin1(plato) + QStringLiteral(", 5"));
        }
        ASSERT_EQ(primeros->lineCount(), 3);
        // this bar has kept menus: a remembered-dish list has shown, and offscreen the window gets the
        // activation back only when asked (which puts the focus back where it was, a turn later)
        s->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(s->window()));
        QCoreApplication::processEvents();
        // the dish's buttons come after it
        primeros->line(2)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), primeros->line(2)->alergenos());
        const auto deleteDish = [&](int j, bool marks) {
            menus::PlatoLine *line = primeros->line(j);
            QToolButton *button = marks ? line->alergenos() : line->borrar();
            button->setFocus(Qt::TabFocusReason);
            // the marks button's own action opens a list; the delete is the same, asked from there
            if (marks)
                s->delPlato(0, j);
            else
                QTest::keyClick(button, Qt::Key_Space);
            QCoreApplication::processEvents();
        };
        deleteDish(1, false); // Gazpacho: Ensalada takes its place
        EXPECT_EQ(focused(), primeros->line(1)->borrar());
        deleteDish(1, true); // Ensalada, the last: the one above
        EXPECT_EQ(focused(), primeros->line(0)->alergenos());
        deleteDish(0, false);
        EXPECT_EQ(focused(), primeros->platoNombre());
        // after a delete, the nearest dish type left, then the entry for a new one
        s->item(0)->borrar()->setFocus(Qt::TabFocusReason);
        click(s->item(0)->borrar());
        QCoreApplication::processEvents();
        ASSERT_EQ(s->itemCount(), 1);
        EXPECT_TRUE(s->item(0)->isAncestorOf(focused()));
        s->item(0)->borrar()->setFocus(Qt::TabFocusReason);
        click(s->item(0)->borrar());
        QCoreApplication::processEvents();
        EXPECT_EQ(focused(), s->tipoPlatoField());
    }
}

// A control the focus is taken from as it goes outlives the move long enough for a screen reader to
// hear of it (Orca drops what it would say of the new focus when the one it left is gone); one without
// the focus goes on the next turn.
TEST(Heard, AControlTakenWithTheFocusOutlivesTheMove)
{
    QWidget window;
    auto *stay = new QPushButton(QStringLiteral("Queda"), &window);
    auto *held = new QPushButton(QStringLiteral("Borrar"), &window);
    auto *other = new QPushButton(QStringLiteral("Otro"), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    held->setFocus();
    const QPointer<QPushButton> heldGone = held, otherGone = other;
    a11y::retireHeard(other);
    // the focus is moved on before the control goes, as a dish's delete does
    stay->setFocus();
    a11y::retireHeard(held);
    QTest::qWait(50);
    EXPECT_TRUE(otherGone.isNull());
    ASSERT_FALSE(heldGone.isNull());
    EXPECT_FALSE(heldGone->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return heldGone.isNull(); }, a11y::kFocusNewsMs + 2000));
}
