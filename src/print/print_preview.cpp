// The client's print module: Qt Print Support and what it pulls in are loaded only when an owner
// first prints (see menus::openPrintPreview).
#include "print/paged_print.h"

#include <QBoxLayout>
#include <QChildEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

// Qt's toolbar is reached by mouse alone and its buttons are named by Qt's catalogue: printing gets
// a button of the client's own, which Tab reaches, Ctrl+P presses and the focus starts on. It
// triggers the toolbar's print action, the last one Qt puts there, so Qt's print dialog follows.
void addPrintButton(QPrintPreviewDialog *dialog)
{
    auto *toolbar = dialog->findChild<QToolBar *>();
    auto *layout = qobject_cast<QBoxLayout *>(dialog->layout());
    if (!toolbar || toolbar->actions().isEmpty() || !layout)
        return;
    QAction *print = toolbar->actions().constLast();
    auto *button = new QPushButton(QStringLiteral("Imprimir"), dialog);
    button->setObjectName(QStringLiteral("printButton"));
    button->setShortcut(QKeySequence::Print);
    button->setAccessibleDescription(QStringLiteral("Control+P"));
    QObject::connect(button, &QPushButton::clicked, print, &QAction::trigger);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 4, 8, 8);
    row->addStretch(1);
    row->addWidget(button);
    layout->addLayout(row);
    button->setFocus();
}

// Qt's print dialog starts on the button that had the focus when it was last closed ("Cancelar", so
// Return cancels) and names its file button "...": it starts on its default button, and the button
// says what it does.
class PrintDialogStart : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // polished, not added: a child is added before it is a print dialog
        if (event->type() == QEvent::ChildPolished) {
            if (auto *dialog = qobject_cast<QPrintDialog *>(static_cast<QChildEvent *>(event)->child()))
                dialog->installEventFilter(this);
        } else if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QPrintDialog *>(watched))
                QTimer::singleShot(0, dialog, [dialog] { start(dialog); });
        }
        return false;
    }

private:
    static void start(QPrintDialog *dialog)
    {
        for (QToolButton *button : dialog->findChildren<QToolButton *>())
            if (button->text() == QLatin1String("..."))
                button->setAccessibleName(QStringLiteral("Elegir archivo"));
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->isDefault() && button->isVisible()) {
                button->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        if (auto *box = dialog->findChild<QDialogButtonBox *>())
            if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
                ok->setFocus(Qt::OtherFocusReason);
    }
};

// The preview window over `parent`, titled `title`; `paint` prints the pages on the printer it is given.
QPrintPreviewDialog *openPreview(QWidget *parent, const QString &title, std::function<void(QPrinter *)> paint)
{
    auto *dialog = new QPrintPreviewDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Vista previa de impresión"));
    dialog->setAccessibleName(dialog->windowTitle());
    QPrinter *printer = dialog->printer();
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setDocName(title);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, std::move(paint));
    // the page area and the page number are Tab stops, otherwise heard without a name (the zoom box
    // is heard by its value, as Qt names a combo box on Linux)
    if (auto *pages = dialog->findChild<QPrintPreviewWidget *>())
        if (auto *view = pages->findChild<QGraphicsView *>())
            view->setAccessibleName(QStringLiteral("Páginas del menú"));
    if (auto *toolbar = dialog->findChild<QToolBar *>())
        for (QLineEdit *field : toolbar->findChildren<QLineEdit *>())
            if (!field->parentWidget()->inherits("QComboBox"))
                field->setAccessibleName(QStringLiteral("Página"));
    addPrintButton(dialog);
    dialog->installEventFilter(new PrintDialogStart(dialog));
    // where the menu went, for the client to say once the preview is accepted (after printing)
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, printer] {
        const bool toFile =
            printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
        dialog->setProperty("printedToFile", toFile ? printer->outputFileName() : QString());
        dialog->setProperty("printedToPrinter", printer->printerName());
    });
    // the zoom box's field is named by what it holds, not by its value
    if (auto *toolbar = dialog->findChild<QToolBar *>())
        for (QAction *action : toolbar->actions())
            if (auto *zoom = qobject_cast<QComboBox *>(toolbar->widgetForAction(action))) {
                // Qt names a combo box on Linux by its value: a label tells what the value is
                auto *label = new QLabel(QStringLiteral("Ampliación:"), toolbar);
                label->setBuddy(zoom);
                label->setContentsMargins(6, 0, 4, 0);
                toolbar->insertWidget(action, label);
                if (zoom->lineEdit())
                    zoom->lineEdit()->setAccessibleName(label->text());
            }
    // not exec(): the window is the owner's to close, the client goes on meanwhile; Escape closes it
    // and the focus goes back to where it was
    dialog->open();
    return dialog;
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget *barClientPrintPreview(QWidget *parent, QTextDocument *document)
{
    auto *dialog = openPreview(parent, document->metaInformation(QTextDocument::DocumentTitle),
                               [document](QPrinter *p) { paged::print(*document, p); });
    document->setParent(dialog);
    return dialog;
}

// Pages drawn by `paint` (the door poster and the table cards), which the window keeps a copy of.
extern "C" Q_DECL_EXPORT QWidget *barClientPaintedPreview(QWidget *parent, const QString &title,
                                                          std::function<void(QPagedPaintDevice *)> *paint)
{
    return openPreview(parent, title, [paint = *paint](QPrinter *p) { paint(p); });
}
