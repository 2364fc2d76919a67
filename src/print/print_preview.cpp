// The client's print module: Qt Print Support and what it pulls in are loaded only when an owner
// first prints (see menus::openPrintPreview).
#include "print/paged_print.h"

#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

extern "C" Q_DECL_EXPORT QWidget *barClientPrintPreview(QWidget *parent, QTextDocument *document)
{
    auto *dialog = new QPrintPreviewDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    document->setParent(dialog);
    dialog->setWindowTitle(QStringLiteral("Vista previa de impresión"));
    dialog->setAccessibleName(dialog->windowTitle());
    QPrinter *printer = dialog->printer();
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setDocName(document->metaInformation(QTextDocument::DocumentTitle));
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, document,
                     [document](QPrinter *p) { paged::print(*document, p); });
    // not exec(): the window is the owner's to close, the client goes on meanwhile
    dialog->open();
    return dialog;
}
