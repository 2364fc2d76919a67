#pragma once

#include <QPagedPaintDevice>
#include <QTextDocument>

// A printed document's pages with a footer of the document's own: compiled into the client (the PDF)
// and into the print module (the preview and the printer), so both print the same pages.
namespace paged {

// The dynamic property of a QTextDocument that holds its footer, "%1" standing for the page's number
// and "%2" for the number of pages ("Página %1 de %2").
inline constexpr const char *kFooterProperty = "barClientPageFooter";

// Prints `document` on `device` as QTextDocument::print does (2 cm margins, the pages the device asks
// for), its footer centred under each page; a document without a footer is left to
// QTextDocument::print, which numbers its pages.
void print(const QTextDocument &document, QPagedPaintDevice *device);

} // namespace paged
