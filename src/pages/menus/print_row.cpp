/*
 * Takes the menu to paper or to a PDF when a button is pressed, asking the stored functions for
 * the menu, the bar's name, the languages and the address anew each time. Printing goes straight
 * to the preview; saving goes from a dialog to a worker thread, whose result comes back through a
 * future. Both buttons run the leaving check first and report to the screen through told(), while
 * technical errors go to the console.
 */
#include "pages/menus/print_row.h"

#include "pages/menus/menu_pieces.h"
#include "pages/menus/menu_print.h"
#include "pages/menus/page_texts.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/widgets.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPromise>
#include <QStandardPaths>
#include <QTextDocument>
#include <QThreadPool>

#include <memory>

namespace menus {

PrintRow::PrintRow(QWidget *screen, std::function<const model::Menu &()> menu, std::function<QString()> bar,
                   std::function<QStringList()> languages)
    : m_screen(screen), m_menu(std::move(menu)), m_bar(std::move(bar)), m_languages(std::move(languages))
{
    auto *row = bareRow();
    setLayout(row);
    m_imprimir = smallButton(QStringLiteral("IMPRIMIR"), [this] { printMenu(); });
    m_guardarPdf = smallButton(QStringLiteral("GUARDAR PDF"), [this] { askPdfPath(); });
    row->addWidget(m_imprimir);
    row->addWidget(m_guardarPdf);
    row->addStretch(1);
}

void PrintRow::printMenu()
{
    // Runs before the menu and the languages are read, so whatever it changes is already in the
    // document.
    m_beforeLeaving();
    const QString error =
        openPrintPreview(m_screen, menuDocument(m_menu(), m_bar(), m_languages(), m_address()),
                         [this](const QString &where) { emit told(where); });
    if (!error.isEmpty()) {
        applog::console(error);
        emit told(QStringLiteral("No se pudo abrir la impresión"));
    }
}

void PrintRow::askPdfPath()
{
    m_beforeLeaving();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // open() returns at once and the dialog deletes itself on closing; saving goes on from
    // fileSelected, so a cancelled dialog writes nothing.
    auto *dialog =
        new QFileDialog(m_screen, QStringLiteral("Guardar PDF"),
                        folder + QLatin1Char('/') + pdfFileName(m_bar(), m_menu(), QDate::currentDate()),
                        QStringLiteral("PDF (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, &PrintRow::savePdf);
    dialog->open();
}

void PrintRow::savePdf(const QString &path)
{
    // a long menu takes a second or more to lay out and write: not on the screen's thread, which loads
    // the page's catalogues first, as the application's
    PageTexts::loadCatalogues();
    // QPromise can only be moved; sharing it keeps the pool's function copyable.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> written = promise->future();
    promise->start();
    // The menu and the texts are copied here, before the worker starts, so edits made during the
    // writing do not reach the PDF.
    QThreadPool::globalInstance()->start(
        [promise, menu = m_menu(), bar = m_bar(), languages = m_languages(), address = m_address(), path] {
            promise->addResult(writeMenuPdf(menu, bar, path, languages, address));
            promise->finish();
        });
    live::then(std::move(written), this, [this, path](const QString &error) {
        if (!error.isEmpty())
            applog::console(QStringLiteral("menu PDF: %1 could not be written (%2)").arg(path, error));
        emit told(error.isEmpty() ? savedPdfSentence(path) : QStringLiteral("No se pudo guardar el PDF"));
    });
}

} // namespace menus
