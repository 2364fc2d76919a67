// Every text field of the client, Qt's own dialogs' too, as a screen reader gets it: its text and its
// selection whole, its context menu by Shift+F10 or the Menu key; and the print preview by keyboard.
#include "pages/menus/menu_print.h"
#include "support/printing.h"
#include "utils/drop_down.h"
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
#include <QVBoxLayout>

#include <gtest/gtest.h>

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
    struct Case
    {
        const char *text;
        QLineEdit::EchoMode echo;
        const char *read; // what a screen reader gets of the whole text, and of its selection
    };
    const Case cases[] = {
        {"14.5", QLineEdit::Normal, "14.5"},
        {"Bar Pepe", QLineEdit::Normal, "Bar Pepe"},
        {"Crustáceos", QLineEdit::Normal, "Crustáceos"},
        {"x", QLineEdit::Normal, "x"},
        {"secreto", QLineEdit::Password, ""},
    };
    Window w;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto *field = new QLineEdit(&w.window);
        field->setEchoMode(c.echo);
        field->setText(QString::fromUtf8(c.text));
        field->selectAll();
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::EditableText);
        EXPECT_EQ(bool(node->state().passwordEdit), c.echo == QLineEdit::Password);
        QAccessibleTextInterface *text = node->textInterface();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(node->editableTextInterface(), nullptr);
        const int count = text->characterCount();
        EXPECT_EQ(count, field->text().size());
        EXPECT_EQ(readByRuns(text, 0, count), QString::fromUtf8(c.read));
        ASSERT_EQ(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, count);
        EXPECT_EQ(readByRuns(text, start, end), QString::fromUtf8(c.read));
    }
    {
        SCOPED_TRACE("part of the text selected");
        auto *field = new QLineEdit(QStringLiteral("Merluza a la plancha"), &w.window);
        field->setSelection(8, 4);
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(field)->textInterface();
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(readByRuns(text, start, end), "a la");
    }
    {
        SCOPED_TRACE("Qt's own file dialog");
        QFileDialog dialog(&w.window, QStringLiteral("Guardar PDF"), QDir::tempPath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.selectFile(QStringLiteral("menu-Bar-Pepe.pdf"));
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(name)->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(readByRuns(text, 0, text->characterCount()), "menu-Bar-Pepe.pdf");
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

    // Ctrl+P anywhere in the window opens Qt's print dialog, which is then left
    bool printDialogShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Print Support is the print module's, not linked here
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->inherits("QPrintDialog")) {
            printDialogShown = true;
            dialog->reject();
        }
    });
    watch.start(50);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return printDialogShown; }));
    watch.stop();
    ASSERT_FALSE(alive.isNull());

    // Escape closes the preview; its window gone, the focus goes back to "IMPRIMIR"
    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }));
    EXPECT_EQ(w.window.focusWidget(), imprimir);
}

} // namespace
