#pragma once

#include "menu_model/menu.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QTextDocument;
class QWidget;

namespace menus {

// A price as Spain prints it: typed as a plain number ("14.5", "14,5", "14", "1.250,00", with or
// without "€"), "14,50 €"; anything else (a negative, "14.505", "a consultar") as typed, trimmed.
QString printedPrice(const QString &typed);

// The menu as it is printed: the bar's name, the menu's name, its date, its price with
// "IVA incluido" under it and what it includes, each dish type with its dishes, their prices and
// allergen marks, and a legend of the marks used; A4, in the client's font, wrapped and paginated.
// `languages`: the bar's chosen languages (languages.h), at most two: each name shows its translations
// under it, and every fixed text stands in Spanish and in each of them, the page's footer too. The date
// is the menu's publication date, else today, written out in each language. With an `address`, the
// page ends with its QR code.
std::unique_ptr<QTextDocument> menuDocument(const model::Menu &menu, const QString &bar,
                                            const QStringList &languages = {}, const QString &address = {});

// "menu-<bar>-<date>.pdf": the menu's date when set, else `today`; only what a file name can hold.
QString pdfFileName(const QString &bar, const model::Menu &menu, QDate today);

// Writes the printed menu as a PDF at `path`; the error, empty when it is written.
QString writeMenuPdf(const model::Menu &menu, const QString &bar, const QString &path,
                     const QStringList &languages = {}, const QString &address = {});

// Opens the print preview of `document` (the print dialog is a button of it), a window of its own
// over `parent`. Qt Print Support lives in a module loaded here, on first use, never at start.
// Once the pages are printed, `printed` gets the sentence that says where they went. The error, empty
// when the preview is open.
QString openPrintPreview(QWidget *parent, std::unique_ptr<QTextDocument> document,
                         std::function<void(const QString &)> printed = {});
// The same window for pages `paint` draws on the printer it is given, titled `title`.
QString openPaintedPreview(QWidget *parent, const QString &title,
                           std::function<void(QPagedPaintDevice *)> paint,
                           std::function<void(const QString &)> printed = {});

// What the owner hears of a PDF written at `path`: the folder's name and the file's, not the whole path.
QString savedPdfSentence(const QString &path);

} // namespace menus
