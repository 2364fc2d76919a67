// The client's text fields as a screen reader gets them: their text and selection whole, nothing of a
// hidden one; Qt's own fields (its dialogs') with Qt's interface; every field's context menu by
// Shift+F10 or the Menu key; and the print preview by keyboard.
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_print.h"
#include "support/printing.h"
#include "utils/drop_down.h"
#include "utils/form_field.h"
#include "utils/text_fields.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// The notifications shown in `window`, as heard_test reads them.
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

// What Orca 43 reads of a text from `start` to `end`: the span of the attribute runs it finds there,
// one after the other, each taken from where the last one ended.
QString readByRuns(QAccessibleTextInterface *text, int start, int end)
{
    int first = -1;
    int last = -1;
    for (int offset = start; offset < end;) {
        int runStart = 0;
        int runEnd = 0;
        text->attributes(offset, &runStart, &runEnd);
        if (first < 0)
            first = std::max(runStart, offset);
        last = runEnd;
        offset = std::max(runEnd, offset + 1);
    }
    const int from = std::max(first, start);
    const int to = std::min(last, end);
    return first < 0 || to <= from ? QString() : text->text(from, to);
}

// The class of the interface a screen reader is given for `w`.
std::string interfaceClass(QWidget *w)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(w);
    return node ? typeid(*node).name() : std::string();
}

bool qtCutsRuns()
{
    return a11y::cutsTextIntoEmptyRuns(QVersionNumber::fromString(QLatin1String(qVersion())));
}

struct Window
{
    Window()
    {
        a11y::mendTextFields();
        window.resize(400, 300);
        layout = new QVBoxLayout(&window);
    }
    void show()
    {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QVBoxLayout *layout;
};

TEST(TextFields, TheTextAndItsSelectionAreReadWhole)
{
    const char *cases[] = {"14.5", "Bar Pepe", "Crustáceos", "x"};
    Window w;
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        auto *form = new FormField(QStringLiteral("Nombre"), {}, &w.window);
        QLineEdit *field = form->edit();
        field->setText(QString::fromUtf8(c));
        field->selectAll();
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::EditableText);
        EXPECT_FALSE(node->state().passwordEdit);
        QAccessibleTextInterface *text = node->textInterface();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(node->editableTextInterface(), nullptr);
        const int count = text->characterCount();
        EXPECT_EQ(count, field->text().size());
        EXPECT_EQ(readByRuns(text, 0, count), QString::fromUtf8(c));
        ASSERT_EQ(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, count);
        EXPECT_EQ(readByRuns(text, start, end), QString::fromUtf8(c));
    }
    {
        SCOPED_TRACE("part of the text selected");
        auto *field = new menus::MenuEdit(QStringLiteral("Plato"), 14, &w.window);
        field->setText(QStringLiteral("Merluza a la plancha"));
        field->setSelection(8, 4);
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(field)->textInterface();
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(readByRuns(text, start, end), "a la");
    }
    {
        SCOPED_TRACE("the client's drop-down");
        DropDown list(QStringLiteral("Provincia"), QStringLiteral("Provincias"),
                      QStringLiteral("Selecciona"));
        list.setChoices({QStringLiteral("MADRID")});
        list.showChoice(QStringLiteral("MADRID"));
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&list)->textInterface();
        EXPECT_EQ(readByRuns(text, 0, text->characterCount()), "MADRID");
    }
}

// The mend answers for the client's own fields only, and only on a Qt that cuts a field's text: a
// field of Qt's own dialogs, or any field the client did not make, keeps Qt's interface.
TEST(TextFields, QtsOwnFieldsKeepQtsInterface)
{
    Window w;
    QFileDialog dialog(&w.window, QStringLiteral("Guardar PDF"), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(QStringLiteral("menu-Bar-Pepe.pdf"));
    auto *fileName = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(fileName, nullptr);
    auto *plain = new QLineEdit(QStringLiteral("menu-Bar-Pepe.pdf"), &w.window);
    for (QLineEdit *stock : {fileName, plain}) {
        SCOPED_TRACE(stock == plain ? "a plain line edit" : "the file dialog's");
        EXPECT_EQ(interfaceClass(stock), "19QAccessibleLineEdit");
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(stock)->textInterface();
        ASSERT_NE(text, nullptr);
        // what the mend is for, as Qt reads it
        if (qtCutsRuns()) {
            EXPECT_EQ(readByRuns(text, 0, text->characterCount()), "menu-Bar-Pepe.pd");
        }
    }

    auto *form = new FormField(QStringLiteral("Nombre"), {}, &w.window);
    auto *menuEdit = new menus::MenuEdit(QStringLiteral("PRECIO"), 14, &w.window);
    for (QLineEdit *own : {form->edit(), static_cast<QLineEdit *>(menuEdit)}) {
        SCOPED_TRACE(own == menuEdit ? "the composer's field" : "a form's field");
        own->setText(QStringLiteral("14.5"));
        const bool mended = interfaceClass(own).find("TextFieldAccessible") != std::string::npos;
        EXPECT_EQ(mended, qtCutsRuns()) << interfaceClass(own);
    }
}

TEST(TextFields, TheMendIsForTheQtThatCutsTheText)
{
    const struct
    {
        const char *qt;
        bool cuts;
    } cases[] = {{"6.2.4", true}, {"6.4.0", true}, {"6.4.2", true}, {"6.5.0", false}, {"6.8.2", false}};
    for (const auto &c : cases)
        EXPECT_EQ(a11y::cutsTextIntoEmptyRuns(QVersionNumber::fromString(QLatin1String(c.qt))), c.cuts)
            << c.qt;
}

// A hidden field gives a screen reader nothing of its text: no text interface (so the AT-SPI bridge
// passes on none of the characters Qt's line edit puts in its text events), no attributes, no value
// but its masks; whether it was hidden before its interface was made or after.
TEST(TextFields, AHiddenFieldGivesNothingOfItsText)
{
    const struct
    {
        const char *name;
        QLineEdit::EchoMode echo;
        const char *value;
    } modes[] = {
        {"Password", QLineEdit::Password, "*******"},
        {"NoEcho", QLineEdit::NoEcho, ""},
        {"PasswordEchoOnEdit", QLineEdit::PasswordEchoOnEdit, "*******"},
    };
    Window w;
    w.show();
    for (const auto &m : modes) {
        for (const bool hiddenFirst : {true, false}) {
            SCOPED_TRACE(std::string(m.name) + (hiddenFirst ? ", hidden at once" : ", hidden later"));
            // a field Qt reads whole is Qt's own until it is hidden: only one hidden from the start
            // gets the client's interface there
            if (!hiddenFirst && !qtCutsRuns())
                continue;
            auto *form = new FormField(QStringLiteral("Contraseña"));
            w.layout->addWidget(form);
            form->show();
            QLineEdit *field = form->edit();
            if (hiddenFirst)
                field->setEchoMode(m.echo);
            form->setText(QStringLiteral("secreto"));
            field->setFocus();
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(field);
            ASSERT_NE(node, nullptr);
            if (!hiddenFirst) {
                ASSERT_NE(node->textInterface(), nullptr);
                field->setEchoMode(m.echo);
            }
            EXPECT_TRUE(node->state().passwordEdit);
            EXPECT_EQ(node->textInterface(), nullptr);
            EXPECT_EQ(node->editableTextInterface(), nullptr);
            EXPECT_EQ(node->text(QAccessible::Value), m.value);
            for (const QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Help})
                EXPECT_FALSE(node->text(t).contains(QStringLiteral("secr"))) << node->text(t).toStdString();
        }
    }
    {
        SCOPED_TRACE("shown again");
        auto *form = new FormField(QStringLiteral("Contraseña"), {}, &w.window);
        form->setHidden(true);
        form->setText(QStringLiteral("secreto"));
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(form->edit());
        EXPECT_EQ(node->textInterface(), nullptr);
        form->setHidden(false);
        ASSERT_NE(node->textInterface(), nullptr);
        EXPECT_EQ(readByRuns(node->textInterface(), 0, 7), "secreto");
    }
}

TEST(TextFields, ShiftF10AndTheMenuKeyOpenTheContextMenuWithItsFirstEntryChosen)
{
    struct Case
    {
        const char *name;
        std::function<void(QLineEdit *)> press;
        bool opens;
    };
    const auto menuKey = [](QLineEdit *field) {
        // what Qt makes of the Menu key before it reaches the field
        const QPoint pos = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, field->mapToGlobal(pos));
        QApplication::sendEvent(field, &event);
    };
    const Case cases[] = {
        {"Shift+F10", [](QLineEdit *f) { QTest::keyClick(f, Qt::Key_F10, Qt::ShiftModifier); }, true},
        {"the Menu key", menuKey, true},
        {"F10 alone", [](QLineEdit *f) { QTest::keyClick(f, Qt::Key_F10); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        auto *field = new QLineEdit(QStringLiteral("Bar Pepe"));
        w.layout->addWidget(field);
        w.show();
        field->setFocus();
        c.press(field);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!c.opens) {
            EXPECT_EQ(menu, nullptr);
            EXPECT_TRUE(notices(&w.window).isEmpty());
            continue;
        }
        ASSERT_NE(menu, nullptr);
        // the first entry that can be chosen: nothing to undo yet, so not "Undo"
        QAction *chosen = menu->activeAction();
        ASSERT_NE(chosen, nullptr);
        EXPECT_TRUE(chosen->isEnabled());
        EXPECT_FALSE(chosen->isSeparator());
        const QList<QAction *> entries = menu->actions();
        for (QAction *before : entries.mid(0, entries.indexOf(chosen)))
            EXPECT_TRUE(before->isSeparator() || !before->isEnabled()) << before->text().toStdString();
        EXPECT_EQ(notices(&w.window), QStringList{QStringLiteral("Menú contextual")});
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    }
    {
        SCOPED_TRACE("a field that shows no menu");
        Window w;
        auto *field = new QLineEdit(QStringLiteral("Bar Pepe"));
        field->setContextMenuPolicy(Qt::NoContextMenu);
        w.layout->addWidget(field);
        w.show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(notices(&w.window).isEmpty());
    }
}

TEST(PrintPreview, PrintingIsReachedByTabAndCtrlPAndEscapeGoesBack)
{
    Window w;
    auto *imprimir = new QPushButton(QStringLiteral("IMPRIMIR"));
    w.layout->addWidget(imprimir);
    w.show();
    imprimir->setFocus();
    auto document = std::make_unique<QTextDocument>();
    document->setPlainText(QStringLiteral("Menú del día"));
    ASSERT_EQ(menus::openPrintPreview(&w.window, std::move(document)), QString());
    QDialog *preview = w.window.findChild<QDialog *>();
    ASSERT_NE(preview, nullptr);
    // the offscreen platform leaves the activation to the test
    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview; }));
    QPointer<QDialog> alive(preview);

    // the focus starts on the client's own print button
    auto *print = qobject_cast<QPushButton *>(QApplication::focusWidget());
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->window(), preview);
    EXPECT_EQ(print->text(), "Imprimir");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(print)->text(QAccessible::Name), "Imprimir");

    // Tab goes round the window's stops and comes back to it; every stop has a name
    QStringList stops;
    for (int i = 0; i < 12 && (stops.isEmpty() || QApplication::focusWidget() != print); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QAccessibleInterface *stop = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        stops << stop->text(QAccessible::Name);
    }
    EXPECT_EQ(QApplication::focusWidget(), print) << stops.join(u',').toStdString();
    EXPECT_FALSE(stops.contains(QString())) << stops.join(u',').toStdString();

    // Ctrl+P anywhere in the window opens Qt's print dialog, which is then left from "Cancelar"; opened
    // again, it starts on its default button, not where it was left, and its file button has a name
    int printDialogShown = 0;
    QStringList startedOn;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Print Support is the print module's, not linked here
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->inherits("QPrintDialog"))
            return;
        auto *start = qobject_cast<QPushButton *>(dialog->focusWidget());
        startedOn << (start && start->isDefault() ? QStringLiteral("default") : QStringLiteral("other"));
        for (QToolButton *button : dialog->findChildren<QToolButton *>())
            EXPECT_NE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), "...");
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (!button->isDefault() && button->isVisible())
                button->setFocus();
        ++printDialogShown;
        dialog->reject();
    });
    watch.start(100);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int open = 1; open <= 2; ++open) {
        preview->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return printDialogShown == open; }));
    }
    watch.stop();
    EXPECT_EQ(startedOn, QStringList({"default", "default"}));
    ASSERT_FALSE(alive.isNull());

    // Escape closes the preview; its window gone, the focus goes back to "IMPRIMIR"
    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }));
    EXPECT_EQ(w.window.focusWidget(), imprimir);
}

} // namespace
