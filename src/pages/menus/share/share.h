#pragma once

#include "menu_model/menu.h"
#include "pages/menus/share/sheet.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QTextCursor;
class QWidget;

// Today's menu where customers look: the picture for phones, the door poster and the table cards,
// the date as each of the page's languages writes it. The drawing lives in the share module, loaded
// on first use.
namespace share {

// The menu's date: its publication date when one was typed (AAAA-MM-DD), otherwise `today`.
QDate menuDate(const model::Menu &menu, QDate today);
// `date` in Spanish and in each of `languages`, as each writes it in full, one after the other:
// "jueves, 17 de diciembre de 2026 / dijous, 17 de desembre de 2026".
QString writtenDate(QDate date, const QStringList &languages);

// The menu as customers read it, in Spanish and the page's `languages`; `address` is where its QR
// leads (empty: none).
Sheet sheetOf(const model::Menu &menu, const QString &bar, const QStringList &languages,
              const QString &address, QDate today);

// The address as kept: trimmed; empty when it is not an http(s) address with a host.
QString acceptedAddress(const QString &typed);

// The QR code of `address` at the end of the printed page, centred, the address written under it and
// "Escanea para ver la carta" in the page's `languages`; nothing when the code cannot be made.
void appendQr(QTextCursor &cursor, const QString &address, const QStringList &languages);

// The QR code of `text` drawn `module` pixels a module, with its quiet zone; null when the share module
// is missing or the text does not fit a code (the console is told).
QImage qrImage(const QString &text, int module);

// The picture's pages, `height` pixels high, all at once: for a menu known to be short. None when the
// share module is missing.
std::vector<QImage> sheetImages(const Sheet &sheet, int height);

// Writes the picture's pages for a post and for a story in `folder`, several at a time; the first post
// page as written and its file name, or the error.
struct Pictures
{
    QImage first;
    QString firstName;
    QString error;
};
Pictures writePictures(const Sheet &sheet, const model::Menu &menu, const QString &bar, QDate today,
                       const QString &folder);

// "menu-<bar>-<date>.png", then "-2", "-3" for the pages after the first; `suffix` before the number
// ("-historia" for the story's size).
QString imageFileName(const QString &bar, const model::Menu &menu, QDate today, const QString &suffix = {},
                      int page = 1);

// Writes the door poster and the table cards as one PDF (two A4 pages); the error, empty when written.
QString writePosterPdf(const Sheet &sheet, const QString &path);
// The poster and cards in the print preview, over `parent`; the error, empty when it is open. Once they
// are printed, `printed` gets the sentence that says where they went.
QString openPosterPreview(QWidget *parent, const Sheet &sheet,
                          std::function<void(const QString &)> printed = {});

} // namespace share
