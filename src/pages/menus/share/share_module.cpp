// The share module: the QR code (libqrencode), the picture for phones and the door poster with its
// table cards. Loaded on first use, like the print module, so none of it is in the start.
#include "pages/menus/share/sheet.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <cstring>
#include <memory>

namespace {

const QColor kInk(0x21, 0x21, 0x21);
const QColor kBrown(0x6d, 0x4c, 0x41);
const QColor kGrey(0x5f, 0x5f, 0x5f);
const QColor kPaper(0xff, 0xf8, 0xee);

struct QrDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

// A light border of four modules, as the standard asks, so the code reads on any background.
constexpr int kQuietZone = 4;

struct Qr
{
    int width = 0;
    std::vector<unsigned char> modules;
    bool dark(int x, int y) const { return modules[size_t(y * width + x)] != 0; }
};

Qr encode(const QString &text)
{
    Qr qr;
    const QByteArray utf8 = text.toUtf8();
    // M: a card that is scratched or folded still reads
    std::unique_ptr<QRcode, QrDeleter> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!code)
        return qr;
    qr.width = code->width;
    qr.modules.resize(size_t(code->width) * size_t(code->width));
    for (size_t i = 0; i < qr.modules.size(); ++i)
        qr.modules[i] = code->data[i] & 1;
    return qr;
}

// The code in `box` (a square), its quiet zone inside it; dark modules as runs of a row, so a PDF
// holds sharp shapes that any printer and viewer keeps sharp.
void drawQr(QPainter &p, const Qr &qr, const QRectF &box)
{
    p.fillRect(box, Qt::white);
    if (qr.width == 0)
        return;
    const qreal module = box.width() / (qr.width + 2 * kQuietZone);
    QPainterPath dark;
    for (int y = 0; y < qr.width; ++y)
        for (int x = 0; x < qr.width;) {
            if (!qr.dark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < qr.width && qr.dark(end, y))
                ++end;
            dark.addRect(box.left() + (x + kQuietZone) * module, box.top() + (y + kQuietZone) * module,
                         (end - x) * module, module);
            x = end;
        }
    dark.setFillRule(Qt::WindingFill);
    p.fillPath(dark, Qt::black);
}

QFont fontOf(const QString &family, qreal px, bool bold = false, bool italic = false)
{
    QFont f(family);
    f.setPixelSize(qMax(1, qRound(px)));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

qreal heightOf(const QFont &font, qreal width, const QString &text, int flags)
{
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, width, 1e6), flags | Qt::TextWordWrap, text)
        .height();
}

// One line or paragraph of the picture.
struct Block
{
    QString text;
    qreal px;
    bool bold = false;
    bool italic = false;
    QColor color = kInk;
    Qt::Alignment align = Qt::AlignHCenter;
    qreal gap = 0;             // space above
    QString price;             // right-aligned beside the text
    bool keepWithNext = false; // a dish type's name is never the last line of a page
    bool rule = false;         // a line under it
};

Block line(QString text, qreal px, bool bold = false, bool italic = false, QColor color = kInk,
           Qt::Alignment align = Qt::AlignHCenter, qreal gap = 0)
{
    Block b;
    b.text = std::move(text);
    b.px = px;
    b.bold = bold;
    b.italic = italic;
    b.color = color;
    b.align = align;
    b.gap = gap;
    return b;
}

std::vector<Block> blocksOf(const share::Sheet &s)
{
    using share::kMinTextPx;
    std::vector<Block> b;
    const auto add = [&b](Block block) -> Block & { return b.emplace_back(std::move(block)); };
    if (!s.bar.isEmpty())
        add(line(s.bar, 60, true, false, kBrown));
    if (!s.nombre.isEmpty())
        add(line(s.nombre, 46, true, false, kInk, Qt::AlignHCenter, 8));
    for (const QString &t : s.nombreTranslations)
        add(line(t, 32, false, true, kGrey));
    add(line(s.date, 30, false, false, kInk, Qt::AlignHCenter, 14));
    if (!s.precio.isEmpty())
        add(line(s.precio, 42, true, false, kInk, Qt::AlignHCenter, 14));
    if (!s.iva.isEmpty())
        add(line(s.iva, kMinTextPx, false, false, kInk, Qt::AlignHCenter, s.precio.isEmpty() ? 14.0 : 0.0));
    for (int i = 0; i < s.includes.size(); ++i)
        add(line(s.includes[i], i == 0 ? 32.0 : 30.0, false, i > 0, i == 0 ? kInk : kGrey, Qt::AlignHCenter,
                 i == 0 ? 10.0 : 0.0));
    for (const share::SheetSection &section : s.sections) {
        Block &heading = add(line(section.nombre, 42, true, false, kBrown, Qt::AlignLeft, 30));
        heading.keepWithNext = true;
        heading.rule = section.translations.isEmpty();
        for (int i = 0; i < section.translations.size(); ++i) {
            Block &t = add(line(section.translations[i], 30, false, true, kGrey, Qt::AlignLeft));
            t.keepWithNext = true;
            t.rule = i == section.translations.size() - 1;
        }
        for (const share::SheetDish &dish : section.dishes) {
            Block &dishLine = add(line(dish.nombre, 34, false, false, kInk, Qt::AlignLeft, 12));
            dishLine.price = dish.precio;
            dishLine.keepWithNext = !dish.marks.isEmpty() || !dish.translations.isEmpty();
            for (const QString &t : dish.translations)
                add(line(t, kMinTextPx, false, true, kGrey, Qt::AlignLeft)).keepWithNext =
                    !dish.marks.isEmpty();
            if (!dish.marks.isEmpty())
                add(line(dish.marks, kMinTextPx, true, false, kBrown, Qt::AlignLeft));
            b.back().keepWithNext = false;
        }
    }
    if (!s.legend.isEmpty()) {
        add(line(s.legendTitle, 32, true, false, kInk, Qt::AlignLeft, 30)).keepWithNext = true;
        for (const QString &text : s.legend)
            add(line(text, kMinTextPx, false, false, kInk, Qt::AlignLeft));
    }
    return b;
}

constexpr qreal kMargin = 72;
constexpr qreal kPriceGap = 24;
constexpr qreal kRuleRoom = 12;

qreal blockHeight(const Block &b, const QString &family, qreal width)
{
    const QFont font = fontOf(family, b.px, b.bold, b.italic);
    qreal w = width;
    if (!b.price.isEmpty())
        w -= QFontMetricsF(font).horizontalAdvance(b.price) + kPriceGap;
    return heightOf(font, w, b.text, int(b.align)) + (b.rule ? kRuleRoom : 0);
}

void drawBlock(QPainter &p, const Block &b, const QString &family, qreal y, qreal width, qreal height)
{
    const QFont font = fontOf(family, b.px, b.bold, b.italic);
    p.setFont(font);
    p.setPen(b.color);
    qreal w = width;
    if (!b.price.isEmpty()) {
        const qreal priceWidth = QFontMetricsF(font).horizontalAdvance(b.price);
        p.drawText(QRectF(kMargin + width - priceWidth, y, priceWidth + 1, height),
                   Qt::AlignLeft | Qt::AlignTop, b.price);
        w -= priceWidth + kPriceGap;
    }
    p.drawText(QRectF(kMargin, y, w, height), int(b.align) | Qt::AlignTop | Qt::TextWordWrap, b.text);
    if (b.rule) {
        p.setPen(QPen(kBrown, 2));
        const qreal under = y + height - kRuleRoom / 2;
        p.drawLine(QPointF(kMargin, under), QPointF(kMargin + width, under));
    }
}

struct Placed
{
    size_t block;
    qreal y;
    qreal height;
};

// The blocks page by page: a page ends where the next block (with those it keeps with) would pass
// `bottom`; a block taller than a page on its own still gets a page of its own, never a smaller type.
std::vector<std::vector<Placed>> paginate(const std::vector<Block> &blocks, const QString &family,
                                          qreal width, qreal top, qreal bottom, qreal continuedTop)
{
    std::vector<qreal> heights;
    heights.reserve(blocks.size());
    for (const Block &b : blocks)
        heights.push_back(blockHeight(b, family, width));
    std::vector<std::vector<Placed>> pages(1);
    qreal y = top;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const bool pageStart = pages.back().empty();
        qreal gap = pageStart ? 0 : blocks[i].gap;
        // what must stand on the same page as this block
        qreal together = gap + heights[i];
        for (size_t k = i; k + 1 < blocks.size() && blocks[k].keepWithNext; ++k)
            together += blocks[k + 1].gap + heights[k + 1];
        if (!pageStart && y + together > bottom) {
            pages.emplace_back();
            y = continuedTop;
            gap = 0;
        }
        y += gap;
        pages.back().push_back({i, y, heights[i]});
        y += heights[i];
    }
    return pages;
}

void sheetImages(const share::Sheet &s, int height, const std::function<void(QImage, int, int)> &out)
{
    const qreal width = share::kImageWidth - 2 * kMargin;
    const std::vector<Block> blocks = blocksOf(s);
    const qreal footer = 84;
    // a page after the first says whose menu it continues
    const QString continued = s.nombre.isEmpty() ? s.bar
                              : s.bar.isEmpty()  ? s.nombre
                                                 : s.bar + QStringLiteral(" · ") + s.nombre;
    const QFont continuedFont = fontOf(s.family, share::kMinTextPx, true);
    const qreal continuedHeight = heightOf(continuedFont, width, continued, Qt::AlignHCenter) + 24;
    const auto pages = paginate(blocks, s.family, width, kMargin, height - footer, kMargin + continuedHeight);
    const int count = int(pages.size());
    for (int n = 0; n < count; ++n) {
        QImage image(share::kImageWidth, height, QImage::Format_RGB32);
        image.fill(kPaper);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // a frame, so the picture keeps its edge on a white chat background
        p.setPen(QPen(kBrown, 6));
        p.drawRect(QRectF(18, 18, share::kImageWidth - 36, height - 36));
        const std::vector<Placed> &page = pages[size_t(n)];
        qreal shift = 0;
        if (count == 1 && !page.empty()) {
            // one page: the menu stands in the middle of it
            const qreal used = page.back().y + page.back().height - kMargin;
            shift = qMax<qreal>(0, (height - footer - kMargin - used) / 2);
        }
        if (n > 0) {
            p.setFont(continuedFont);
            p.setPen(kGrey);
            p.drawText(QRectF(kMargin, kMargin, width, continuedHeight),
                       Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, continued);
        }
        for (const Placed &placed : page)
            drawBlock(p, blocks[placed.block], s.family, placed.y + shift, width, placed.height);
        if (count > 1) {
            p.setFont(fontOf(s.family, share::kMinTextPx, true));
            p.setPen(kBrown);
            p.drawText(QRectF(kMargin, height - footer, width, footer - 30),
                       Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1/%2").arg(n + 1).arg(count));
        }
        p.end();
        out(std::move(image), n + 1, count);
    }
}

// Poster and cards are laid out in millimetres of an A4 page.
struct Page
{
    QPainter &p;
    qreal unit; // device pixels a millimetre
    QString family;

    QFont font(qreal mm, bool bold = false, bool italic = false) const
    {
        return fontOf(family, mm * unit, bold, italic);
    }
    // `text` centred across [left, left + width] from `top` (mm); where it ends (mm).
    qreal centred(const QString &text, const QFont &f, qreal left, qreal top, qreal width,
                  const QColor &color = kInk) const
    {
        if (text.isEmpty())
            return top;
        p.setFont(f);
        p.setPen(color);
        QRectF used;
        p.drawText(QRectF(left * unit, top * unit, width * unit, 1e6),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text, &used);
        return used.bottom() / unit;
    }
    void qr(const Qr &code, qreal left, qreal top, qreal side) const
    {
        drawQr(p, code, QRectF(left * unit, top * unit, side * unit, side * unit));
    }
};

constexpr qreal kA4Width = 210;
constexpr qreal kA4Height = 297;

void paintPosterPage(const Page &a4, const share::Sheet &s, const Qr &code)
{
    const qreal left = 20, width = kA4Width - 40;
    qreal y = 22;
    y = a4.centred(s.bar, a4.font(14, true), left, y, width, kBrown) + 6;
    y = a4.centred(s.menuDelDia, a4.font(11, true), left, y, width) + 3;
    y = a4.centred(s.date, a4.font(5), left, y, width) + 8;
    if (!s.priceOnly.isEmpty()) {
        y = a4.centred(s.priceOnly, a4.font(24, true), left, y, width, kBrown) + 1;
        y = a4.centred(s.iva, a4.font(5), left, y, width) + 4;
    }
    for (int i = 0; i < s.includes.size(); ++i)
        y = a4.centred(s.includes[i], a4.font(i == 0 ? 6 : 5, false, i > 0), left, y, width,
                       i ? kGrey : kInk) +
            1;
    if (code.width == 0)
        return;
    // the code takes what is left of the page, between 50 and 80 mm
    const qreal scanRoom = 8 + 6 * s.scan.size() + 10;
    const qreal side = qBound<qreal>(50, kA4Height - 15 - scanRoom - (y + 8), 80);
    y += 8;
    a4.qr(code, (kA4Width - side) / 2, y, side);
    y += side + 2;
    y = a4.centred(s.address, a4.font(4), left, y, width, kGrey) + 3;
    for (int i = 0; i < s.scan.size(); ++i)
        y = a4.centred(s.scan[i], a4.font(i == 0 ? 6 : 5, i == 0, i > 0), left, y, width) + 1;
}

// Two columns of four cards, 95 by 69 mm, cut along dashed lines.
void paintCardsPage(const Page &a4, const share::Sheet &s, const Qr &code)
{
    constexpr int columns = 2, rows = 4;
    constexpr qreal margin = 10;
    const qreal cardW = (kA4Width - 2 * margin) / columns, cardH = (kA4Height - 2 * margin) / rows;
    QPen cut(kGrey, 0.3 * a4.unit, Qt::DashLine);
    a4.p.setPen(cut);
    for (int c = 0; c <= columns; ++c)
        a4.p.drawLine(QPointF((margin + c * cardW) * a4.unit, 0),
                      QPointF((margin + c * cardW) * a4.unit, kA4Height * a4.unit));
    for (int r = 0; r <= rows; ++r)
        a4.p.drawLine(QPointF(0, (margin + r * cardH) * a4.unit),
                      QPointF(kA4Width * a4.unit, (margin + r * cardH) * a4.unit));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const qreal left = margin + c * cardW, top = margin + r * cardH;
            const qreal textW = cardW - 8;
            qreal y = a4.centred(s.bar, a4.font(5, true), left + 4, top + 4, textW, kBrown) + 1;
            const qreal scanRoom = 4.5 * s.scan.size() + 3;
            const qreal side = qMin<qreal>(cardH - (y - top) - scanRoom - 2, 44);
            a4.qr(code, left + (cardW - side) / 2, y, side);
            y += side;
            for (int i = 0; i < s.scan.size(); ++i)
                y = a4.centred(s.scan[i], a4.font(3.4, i == 0, i > 0), left + 4, y, textW) + 0.3;
        }
}

} // namespace

extern "C" Q_DECL_EXPORT int barClientQrEncode(const char *utf8, unsigned char *modules, int capacity)
{
    const Qr qr = encode(QString::fromUtf8(utf8));
    if (qr.width == 0 || qr.width * qr.width > capacity)
        return 0;
    std::memcpy(modules, qr.modules.data(), qr.modules.size());
    return qr.width;
}

extern "C" Q_DECL_EXPORT void barClientSheetImages(const share::Sheet *sheet, int height,
                                                   const std::function<void(QImage, int, int)> *page)
{
    sheetImages(*sheet, height, *page);
}

extern "C" Q_DECL_EXPORT void barClientPaintPoster(const share::Sheet *sheet, QPagedPaintDevice *device)
{
    QPainter p(device);
    if (!p.isActive())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const Qr code = encode(sheet->address);
    const Page a4{p, device->width() / kA4Width, sheet->family};
    paintPosterPage(a4, *sheet, code);
    if (code.width == 0)
        return;
    device->newPage();
    paintCardsPage(a4, *sheet, code);
}
