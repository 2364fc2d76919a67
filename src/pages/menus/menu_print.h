#pragma once

#include "utils/json.h"

#include <QDate>
#include <QString>

#include <memory>

class QTextDocument;
class QWidget;

namespace menus {

// The menu as it is printed: the bar's name, the menu's name, its date when set, its price, each dish
// type with its dishes, their prices and allergen marks, and a legend of the marks used; A4, in the
// client's font, wrapped and paginated.
std::unique_ptr<QTextDocument> menuDocument(const Json &menu, const QString &bar);

// "menu-<bar>-<date>.pdf": the menu's date when set, else `today`; only what a file name can hold.
QString pdfFileName(const QString &bar, const Json &menu, QDate today);

// Writes the printed menu as a PDF at `path`; the error, empty when it is written.
QString writeMenuPdf(const Json &menu, const QString &bar, const QString &path);

// Opens the print preview of `document` (the print dialog is a button of it), a window of its own
// over `parent`. Qt Print Support lives in a module loaded here, on first use, never at start.
// The error, empty when the preview is open.
QString openPrintPreview(QWidget *parent, std::unique_ptr<QTextDocument> document);

} // namespace menus
