/*
 * Turns a menu into a Sheet, plain text already translated and formatted, and passes it to the
 * share module to be drawn as phone pictures, a poster or table cards; the module also makes the
 * QR codes. module() loads that library and hands out its functions as pointers, which stay null
 * on failure, so callers test the one they need before calling. Pictures are laid out on the
 * calling thread, then drawn and written by several threads that share one counter. Build the
 * Sheet on the UI thread, or after PageTexts::loadCatalogues() has run there.
 */
#include "pages/menus/share/share.h"

#include "menu_model/allergens.h"
#include "menu_model/languages.h"
#include "pages/menus/menu_print.h"
#include "pages/menus/page_texts.h"
#include "utils/log.h"
#include "utils/module_folder.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QLocale>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <memory>

namespace share {

namespace {

// The macro yields the Spanish literal unchanged, and that literal is the key the catalogues are
// searched by: rewording it here alone loses its translations.
const char *const kMenuDelDia = QT_TRANSLATE_NOOP("MenuPage", "Menú del día");
const char *const kEscanea = QT_TRANSLATE_NOOP("MenuPage", "Escanea para ver la carta");
// the same words as the printed page's
const char *const kPrecio = "Precio";
const char *const kIvaIncluido = "IVA incluido";
const char *const kAlergenos = "Alérgenos";

// Spanish for the page's own language (no code)
QLocale localeOf(const QString &code)
{
    // An unknown code ends in Spanish too, which is why writtenDate() filters its codes through
    // chosenOf() first.
    for (const languages::Language &l : languages::all())
        if (l.code == code)
            return l.locale;
    return QLocale(QLocale::Spanish, QLocale::Spain);
}

// A null pointer comes with a non-empty `error`, so a caller that finds its function missing can
// return `error` as the reason.
struct Module
{
    BarClientQrEncode qr = nullptr;
    BarClientSheetPages pages = nullptr;
    BarClientPngWriter png = nullptr;
    BarClientPaintPoster poster = nullptr;
    QString error;
};

// In the client's module folder, loaded once, on the first picture, poster or page with a QR; never
// unloaded.
const Module &module()
{
    // A failed load is kept like a good one: it is not tried again while the program runs. The
    // QLibrary object going out of scope does not unload the library, so the pointers stay valid.
    static const Module loaded = [] {
        Module m;
        QLibrary library(moduleFolder() + QLatin1Char('/') + QStringLiteral(BAR_SHARE_MODULE));
        if (!library.load()) {
            m.error = QStringLiteral("the share module could not be loaded: %1").arg(library.errorString());
            return m;
        }
        // The casts check nothing: a name or signature changed in the module must be changed here
        // as well.
        m.qr = reinterpret_cast<BarClientQrEncode>(library.resolve("barClientQrEncode"));
        m.pages = reinterpret_cast<BarClientSheetPages>(library.resolve("barClientSheetPages"));
        m.png = reinterpret_cast<BarClientPngWriter>(library.resolve("barClientPngWriter"));
        m.poster = reinterpret_cast<BarClientPaintPoster>(library.resolve("barClientPaintPoster"));
        if (!m.qr || !m.pages || !m.png || !m.poster)
            m.error = QStringLiteral("the share module lacks an entry point");
        return m;
    }();
    if (!loaded.error.isEmpty()) {
        // The static's initialiser does the logging, so the error reaches the console once,
        // however often module() is called.
        static const bool told = (applog::console(loaded.error), true);
        Q_UNUSED(told);
    }
    return loaded;
}

// Codes without a translation are skipped, so the result can be shorter than `codes` and a
// position in it does not tell the language.
QStringList translationsOf(const model::Translations &record, const QStringList &codes)
{
    QStringList out;
    for (const QString &code : codes)
        if (const QString text = record.of(code); !text.isEmpty())
            out << text;
    return out;
}

} // namespace

QDate menuDate(const model::Menu &menu, QDate today)
{
    // Anything but a real ISO date gives way to `today`: an empty field, "17/12/2026" or
    // "2026-02-30".
    const QDate typed = QDate::fromString(menu.fecha().value_or(QString()).trimmed(), Qt::ISODate);
    return typed.isValid() ? typed : today;
}

QString writtenDate(QDate date, const QStringList &languages)
{
    const auto inFull = [date](const QString &code) {
        const QLocale locale = localeOf(code);
        // Qt's Basque pattern puts the month's "-ren" after its inflected form ("abenduakren"): it
        // goes after the name itself, "abenduaren"
        if (locale.language() == QLocale::Basque)
            return QStringLiteral("%1(e)ko %2ren %3(a), %4")
                .arg(date.year())
                .arg(locale.standaloneMonthName(date.month()))
                .arg(date.day())
                .arg(locale.dayName(date.dayOfWeek()));
        return locale.toString(date, QLocale::LongFormat);
    };
    // The empty code gives the Spanish date, which therefore comes first.
    QStringList written{inFull({})};
    for (const QString &code : languages::chosenOf(languages))
        written << inFull(code);
    return written.join(QStringLiteral(" / "));
}

Sheet sheetOf(const model::Menu &menu, const QString &bar, const QStringList &languages,
              const QString &address, QDate today)
{
    const menus::PageTexts texts(languages);
    const QStringList &codes = texts.languages();
    Sheet s;
    s.bar = bar.trimmed();
    s.nombre = menu.nombre.trimmed();
    s.nombreTranslations = translationsOf(menu.traducciones(), codes);
    s.date = writtenDate(menuDate(menu, today), codes);
    s.priceOnly = menus::printedPrice(menu.precio().value_or(QString()));
    // `precio` is the labelled line, as "Precio: 14,50 €" when no language is added; `priceOnly`
    // keeps the bare amount, which the poster prints large.
    if (!s.priceOnly.isEmpty())
        s.precio = texts.joined(kPrecio) + QStringLiteral(": ") + s.priceOnly;
    bool dishPrices = false;
    QStringList used;
    for (const model::TipoPlato &tipo : menu.tiposPlato) {
        SheetSection section{tipo.nombre, translationsOf(tipo.traducciones, codes), {}};
        for (const model::Plato &plato : tipo.platos) {
            // One priced dish is enough for the tax line below, even when the menu has no price of
            // its own.
            dishPrices = dishPrices || !plato.precio.trimmed().isEmpty();
            section.dishes.push_back({plato.nombre, allergens::shortForm(plato.alergenos()),
                                      translationsOf(plato.traducciones(), codes),
                                      menus::printedPrice(plato.precio)});
            for (const QString &m : plato.alergenos())
                if (!used.contains(m))
                    used << m;
        }
        s.sections.push_back(std::move(section));
    }
    if (!s.priceOnly.isEmpty() || dishPrices)
        s.iva = texts.joined(kIvaIncluido);
    if (const QStringList &items = menu.incluye(); !items.isEmpty()) {
        s.includes << menus::PageTexts::includes({}, items);
        for (const QString &code : codes)
            s.includes << menus::PageTexts::includes(code, items);
    }
    s.legendTitle = texts.joined(kAlergenos);
    // Walking the full table puts the legend in the table's order, not the dishes', and lists an
    // allergen once however many dishes have it.
    for (const allergens::Allergen &a : allergens::all())
        if (used.contains(a.name))
            s.legend << a.code + QStringLiteral("  ") + texts.joined(a.name.toUtf8().constData());
    s.menuDelDia = texts.joined(kMenuDelDia);
    s.scan = texts.all(kEscanea);
    s.address = address;
    // Only the family's name travels: the module makes its own fonts from it on the thread that
    // draws.
    s.family = QGuiApplication::font().family();
    return s;
}

// The scheme must be typed: a bare host name is refused. The text is returned as typed, not as
// QUrl would rewrite it.
QString acceptedAddress(const QString &typed)
{
    const QString text = typed.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty() || text.contains(QLatin1Char(' ')))
        return {};
    return text;
}

QImage qrImage(const QString &text, int moduleSize)
{
    const Module &m = module();
    if (!m.qr)
        return {};
    // version 40, the largest, is 177 modules a side
    std::vector<unsigned char> modules(177 * 177);
    // The rows come packed at the code's own width, not at 177, hence the index y * width + x
    // below. A width of 0 means no code was made.
    const int width = m.qr(text.toUtf8().constData(), modules.data(), int(modules.size()));
    if (width == 0) {
        applog::console(QStringLiteral("menu QR: the address does not fit a QR code"));
        return {};
    }
    // The module returns the bare code, so the light border is added here. A code 25 modules wide
    // at 8 pixels a module gives (25 + 8) * 8 = 264 pixels a side.
    constexpr int quiet = 4;
    const int side = (width + 2 * quiet) * moduleSize;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // A new QImage holds undefined pixels; filling it with white also draws the quiet zone, so
    // only dark modules are painted after this.
    image.fill(0);
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            if (modules[size_t(y * width + x)])
                for (int dy = 0; dy < moduleSize; ++dy)
                    for (int dx = 0; dx < moduleSize; ++dx)
                        image.setPixel((x + quiet) * moduleSize + dx, (y + quiet) * moduleSize + dy, 1);
    return image;
}

void appendQr(QTextCursor &c, const QString &address, const QStringList &languages)
{
    const QImage code = qrImage(address, 8);
    if (code.isNull())
        return;
    QTextDocument *doc = c.document();
    const QUrl name(QStringLiteral("bar-client:qr"));
    // The document keeps the picture under this name, and the image format below refers to it by
    // name only.
    doc->addResource(QTextDocument::ImageResource, name, code);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setTopMargin(24);
    c.insertBlock(centred);
    QTextImageFormat image;
    image.setName(name.toString());
    // 3.5 cm: a phone reads it from an arm's length
    image.setWidth(132);
    // At 96 dots an inch, 132 / 96 * 2.54 is 3.49 cm. Both sides must be equal or the modules stop
    // being square.
    image.setHeight(132);
    c.insertImage(image);
    // insertBlock() has already taken its copy of the format, so the space stays above the code
    // and the lines under it stand close.
    centred.setTopMargin(0);
    QTextCharFormat small;
    small.setFontPointSize(9);
    small.setForeground(QColor(0x5f, 0x5f, 0x5f));
    c.insertBlock(centred);
    c.insertText(address, small);
    c.insertBlock(centred);
    small.setFontPointSize(10);
    small.setForeground(Qt::black);
    c.insertText(menus::PageTexts(languages).joined(kEscanea), small);
}

std::vector<QImage> sheetImages(const Sheet &sheet, int height)
{
    std::vector<QImage> images;
    const Module &m = module();
    if (!m.pages)
        return images;
    // The module hands over ownership of the layout, so it is deleted here once its pages,
    // numbered from 1, are drawn.
    const std::unique_ptr<SheetPages> pages(m.pages(&sheet, height, nullptr));
    for (int n = 1; n <= pages->count(); ++n)
        pages->draw(n, images.emplace_back());
    return images;
}

Pictures writePictures(const Sheet &sheet, const model::Menu &menu, const QString &bar, QDate today,
                       const QString &folder)
{
    Pictures out;
    const Module &m = module();
    if (!m.pages || !m.png) {
        out.error = QStringLiteral("the share module could not draw the picture");
        return out;
    }
    // Owns the layouts that `pages` points into. The vector may move its pointers as it grows, but
    // the layouts themselves stay where they are.
    std::vector<std::unique_ptr<SheetPages>> sizes;
    struct Page
    {
        const SheetPages *of;
        int number;
        QString path;
    };
    std::vector<Page> pages;
    for (const auto &[height, suffix] :
         {std::pair{kPostHeight, QString()}, std::pair{kStoryHeight, QStringLiteral("-historia")}}) {
        // The second size is given the first one's layout to reuse its text measures, which do not
        // depend on the page's height.
        const SheetPages *laid =
            sizes.emplace_back(m.pages(&sheet, height, sizes.empty() ? nullptr : sizes.front().get())).get();
        for (int n = 1; n <= laid->count(); ++n)
            pages.push_back(
                {laid, n, folder + QLatin1Char('/') + imageFileName(bar, menu, today, suffix, n)});
    }
    // each page is drawn and written whole by one thread, on every core, each thread with its own
    // memory kept from page to page; a long menu never holds more than a page a thread
    std::atomic<size_t> next = 0;
    QMutex told;
    // Captures the locals by reference, so no helper may outlive this function: waitForDone() must
    // come before the return.
    const auto work = [&] {
        QImage canvas;
        const std::unique_ptr<PngWriter> png(m.png());
        // Each thread takes the next free number, so no page is drawn twice. Page 0 is the first
        // post page, the one whose written image is asked back.
        for (size_t i = next++; i < pages.size(); i = next++) {
            pages[i].of->draw(pages[i].number, canvas);
            QImage written;
            const QString error = png->write(canvas, pages[i].path, i == 0 ? &written : nullptr);
            // Guards `out` alone; the drawing and writing before it run in parallel.
            const QMutexLocker lock(&told);
            if (!error.isEmpty()) {
                // one page that cannot be written: the others would not be either
                next = pages.size();
                if (out.error.isEmpty())
                    out.error = error;
            }
            if (i == 0) {
                out.first = std::move(written);
                out.firstName = QFileInfo(pages[i].path).fileName();
            }
        }
    };
    QThreadPool helpers;
    // With 8 cores, 7 helpers and this thread share the work; a single core still gets one helper.
    helpers.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
    for (int k = 0; k < helpers.maxThreadCount(); ++k)
        helpers.start(work);
    // and this thread too
    work();
    helpers.waitForDone();
    return out;
}

QString imageFileName(const QString &bar, const model::Menu &menu, QDate today, const QString &suffix,
                      int page)
{
    QString name = menus::pdfFileName(bar, menu, today);
    // Relies on pdfFileName() ending in ".pdf". The story's second page becomes
    // "menu-<bar>-<date>-historia-2.png".
    name.chop(4); // ".pdf"
    name += suffix;
    if (page > 1)
        name += QStringLiteral("-%1").arg(page);
    return name + QStringLiteral(".png");
}

QString writePosterPdf(const Sheet &sheet, const QString &path)
{
    const Module &m = module();
    if (!m.poster)
        return m.error;
    // QSaveFile writes to a temporary file, so one already at `path` stays whole unless commit()
    // succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        // The writer holds a pointer to `file`, so it is gone before commit() closes and renames
        // it.
        QPdfWriter writer(&file);
        // Without margins the device is as wide as the paper; the poster divides that width by 210
        // to get its pixels a millimetre, and margins would shrink the scale.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(sheet.bar + QStringLiteral(" - ") + sheet.menuDelDia);
        writer.setCreator(QStringLiteral("bar-client"));
        m.poster(&sheet, &writer);
    }
    return file.commit() ? QString() : file.errorString();
}

QString openPosterPreview(QWidget *parent, const Sheet &sheet, std::function<void(const QString &)> printed)
{
    const Module &m = module();
    if (!m.poster)
        return m.error;
    // The painting function holds its own copy of the sheet, so it can run again after this call
    // has returned.
    return menus::openPaintedPreview(
        parent, sheet.bar + QStringLiteral(" - ") + sheet.menuDelDia,
        [poster = m.poster, sheet](QPagedPaintDevice *device) { poster(&sheet, device); },
        std::move(printed));
}

} // namespace share
