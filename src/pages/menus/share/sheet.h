#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QImage;
class QPagedPaintDevice;

// The menu as customers read it away from the printed page (the picture for phones, the door poster,
// the table cards): every text already put in the page's languages and its prices as Spain prints
// them, so that what draws it (the share module) decides nothing about the menu.
namespace share {

struct SheetDish
{
    QString nombre;
    QString marks; // "GLU · HUE"
    QStringList translations;
    QString precio; // "5,50 €", or as typed
};

struct SheetSection
{
    QString nombre;
    QStringList translations;
    std::vector<SheetDish> dishes;
};

struct Sheet
{
    QString bar;
    QString nombre;
    QStringList nombreTranslations;
    QString date;         // "jueves, 17 de diciembre de 2026 / dijous, 17 de desembre de 2026"
    QString precio;       // "Precio / Preu: 14,50 €"; empty without a price
    QString iva;          // "IVA incluido / IVA inclòs"; empty when no price is shown
    QString priceOnly;    // "14,50 €": the poster's big figure
    QStringList includes; // one sentence a language
    std::vector<SheetSection> sections;
    QString legendTitle; // "Alérgenos / Al·lèrgens"
    QStringList legend;  // "GLU  Gluten / Gluten", the marks used
    QString menuDelDia;  // "Menú del día / Menú del dia"
    QStringList scan;    // "Escanea para ver la carta", one a language
    QString address;     // where the QR leads; empty: no QR
    QString family;      // the font family
};

// The picture's pages; "%1/%2" numbers them when there are more than one.
inline constexpr int kImageWidth = 1080;
inline constexpr int kPostHeight = 1350;
inline constexpr int kStoryHeight = 1920;
// No body text smaller than this at kImageWidth, whatever the length of the menu.
inline constexpr int kMinTextPx = 28;

// The picture's pages `height` pixels high, laid out once by the share module; any of them is drawn on
// any thread, several at once.
class SheetPages
{
public:
    virtual ~SheetPages() = default;
    virtual int count() const = 0;
    // Page `number` (from 1) into `image`, which is made only when it is not already of the page's size.
    virtual void draw(int number, QImage &image) const = 0;
};

// Writes pages as PNG files of 256 colours at most. One for each thread that writes: it keeps its
// memory from one page to the next.
class PngWriter
{
public:
    virtual ~PngWriter() = default;
    // `page` as a PNG file at `path`; the error, empty when written. `written`, when given, gets the
    // picture as the file holds it.
    virtual QString write(const QImage &page, const QString &path, QImage *written) = 0;
};

} // namespace share

// The share module's entry points (share_module.cpp), resolved by name when first needed.
extern "C" {
// Fills `modules` (row by row, 1 dark, 0 light) with the QR code of `utf8` and gives its width, or
// 0 when it cannot be encoded or does not fit `capacity`.
using BarClientQrEncode = int (*)(const char *utf8, unsigned char *modules, int capacity);
// The pages of the picture `height` pixels high (kImageWidth wide); the caller deletes them. `measured`,
// when given, are the same sheet's pages at another height, whose measures of the text are taken
// rather than measured again.
using BarClientSheetPages = share::SheetPages *(*)(const share::Sheet *sheet, int height,
                                                   const share::SheetPages *measured);
// A writer of pages as PNG files; the caller deletes it.
using BarClientPngWriter = share::PngWriter *(*)();
// The door poster on the device's first page, the table cards on the next.
using BarClientPaintPoster = void (*)(const share::Sheet *sheet, QPagedPaintDevice *device);
}
