#include "pages/menus/share/share.h"

#include "menu_model/allergens.h"
#include "menu_model/languages.h"
#include "pages/menus/menu_print.h"
#include "pages/menus/page_texts.h"
#include "utils/log.h"
#include "utils/module_folder.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QLocale>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSemaphore>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>
#include <QUrl>

#include <functional>

namespace share {

namespace {

const char *const kMenuDelDia = QT_TRANSLATE_NOOP("MenuPage", "Menú del día");
const char *const kEscanea = QT_TRANSLATE_NOOP("MenuPage", "Escanea para ver la carta");
// the same words as the printed page's
const char *const kPrecio = "Precio";
const char *const kIvaIncluido = "IVA incluido";
const char *const kAlergenos = "Alérgenos";

// Spanish for the page's own language (no code)
QLocale localeOf(const QString &code)
{
    for (const languages::Language &l : languages::all())
        if (l.code == code)
            return l.locale;
    return QLocale(QLocale::Spanish, QLocale::Spain);
}

struct Module
{
    BarClientQrEncode qr = nullptr;
    BarClientSheetImages images = nullptr;
    BarClientPaintPoster poster = nullptr;
    QString error;
};

// In the client's module folder, loaded once, on the first picture, poster or page with a QR; never
// unloaded.
const Module &module()
{
    static const Module loaded = [] {
        Module m;
        QLibrary library(moduleFolder() + QLatin1Char('/') + QStringLiteral(BAR_SHARE_MODULE));
        if (!library.load()) {
            m.error = QStringLiteral("the share module could not be loaded: %1").arg(library.errorString());
            return m;
        }
        m.qr = reinterpret_cast<BarClientQrEncode>(library.resolve("barClientQrEncode"));
        m.images = reinterpret_cast<BarClientSheetImages>(library.resolve("barClientSheetImages"));
        m.poster = reinterpret_cast<BarClientPaintPoster>(library.resolve("barClientPaintPoster"));
        if (!m.qr || !m.images || !m.poster)
            m.error = QStringLiteral("the share module lacks an entry point");
        return m;
    }();
    if (!loaded.error.isEmpty()) {
        static const bool told = (applog::console(loaded.error), true);
        Q_UNUSED(told);
    }
    return loaded;
}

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
    if (!s.priceOnly.isEmpty())
        s.precio = texts.joined(kPrecio) + QStringLiteral(": ") + s.priceOnly;
    bool dishPrices = false;
    QStringList used;
    for (const model::TipoPlato &tipo : menu.tiposPlato) {
        SheetSection section{tipo.nombre, translationsOf(tipo.traducciones, codes), {}};
        for (const model::Plato &plato : tipo.platos) {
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
    for (const allergens::Allergen &a : allergens::all())
        if (used.contains(a.name))
            s.legend << a.code + QStringLiteral("  ") + texts.joined(a.name.toUtf8().constData());
    s.menuDelDia = texts.joined(kMenuDelDia);
    s.scan = texts.all(kEscanea);
    s.address = address;
    s.family = QGuiApplication::font().family();
    return s;
}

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
    const int width = m.qr(text.toUtf8().constData(), modules.data(), int(modules.size()));
    if (width == 0) {
        applog::console(QStringLiteral("menu QR: the address does not fit a QR code"));
        return {};
    }
    constexpr int quiet = 4;
    const int side = (width + 2 * quiet) * moduleSize;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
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
    doc->addResource(QTextDocument::ImageResource, name, code);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setTopMargin(24);
    c.insertBlock(centred);
    QTextImageFormat image;
    image.setName(name.toString());
    // 3.5 cm: a phone reads it from an arm's length
    image.setWidth(132);
    image.setHeight(132);
    c.insertImage(image);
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

bool sheetImages(const Sheet &sheet, int height, const std::function<void(QImage, int, int)> &page)
{
    const Module &m = module();
    if (!m.images)
        return false;
    m.images(&sheet, height, &page);
    return true;
}

std::vector<QImage> sheetImages(const Sheet &sheet, int height)
{
    std::vector<QImage> pages;
    sheetImages(sheet, height, [&pages](QImage image, int, int) { pages.push_back(std::move(image)); });
    return pages;
}

Pictures writePictures(const Sheet &sheet, const model::Menu &menu, const QString &bar, QDate today,
                       const QString &folder)
{
    Pictures out;
    // encoding a PNG takes far longer than drawing its page: the pages are encoded on every core, and
    // the drawing waits while a few are waiting, so a long menu never holds all its pages in memory
    QThreadPool encoders;
    QSemaphore room(2 * encoders.maxThreadCount());
    QMutex written;
    for (const auto &[height, suffix] :
         {std::pair{kPostHeight, QString()}, std::pair{kStoryHeight, QStringLiteral("-historia")}}) {
        const bool first = height == kPostHeight;
        const bool drawn = sheetImages(sheet, height, [&](QImage image, int number, int) {
            const QString name = imageFileName(bar, menu, today, suffix, number);
            room.acquire();
            encoders.start([&, image = std::move(image), name, number, first] {
                // a page holds a few colours and their blends with the paper: 256 of them keep it
                // sharp, and a PNG of them is written in a fraction of the time
                const QImage page =
                    image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
                const QString path = folder + QLatin1Char('/') + name;
                const bool saved = page.save(path, "PNG", 80);
                {
                    const QMutexLocker lock(&written);
                    if (!saved)
                        out.error = path + QStringLiteral(" could not be written");
                    if (first && number == 1) {
                        out.first = page;
                        out.firstName = name;
                    }
                }
                room.release();
            });
        });
        if (!drawn) {
            out.error = QStringLiteral("the share module could not draw the picture");
            break;
        }
    }
    encoders.waitForDone();
    return out;
}

QString imageFileName(const QString &bar, const model::Menu &menu, QDate today, const QString &suffix,
                      int page)
{
    QString name = menus::pdfFileName(bar, menu, today);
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        QPdfWriter writer(&file);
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
    return menus::openPaintedPreview(
        parent, sheet.bar + QStringLiteral(" - ") + sheet.menuDelDia,
        [poster = m.poster, sheet](QPagedPaintDevice *device) { poster(&sheet, device); },
        std::move(printed));
}

} // namespace share
