// The share module: the QR code (libqrencode), the picture for phones with its PNG files (deflated by
// ISA-L) and the door poster with its table cards. Loaded on first use, like the print module, so none
// of it is in the start.
#include "pages/menus/share/sheet.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QThreadPool>

#include <isa-l.h>
#include <qrencode.h>

#include <algorithm>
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

struct Placed
{
    size_t block;
    qreal y;
    qreal height;
};

// The picture's blocks measured once, whatever the height of its pages.
struct Measured
{
    explicit Measured(const share::Sheet &s);

    QFont font(const Block &b) const { return fontOf(family, b.px, b.bold, b.italic); }

    QString family;
    qreal width = share::kImageWidth - 2 * kMargin;
    std::vector<Block> blocks;
    std::vector<qreal> heights;
    std::vector<qreal> priceWidths;
    // a page after the first says whose menu it continues
    QString continued;
    qreal continuedHeight = 0;
};

Measured::Measured(const share::Sheet &s) : family(s.family), blocks(blocksOf(s))
{
    continued = s.nombre.isEmpty() ? s.bar
                : s.bar.isEmpty()  ? s.nombre
                                   : s.bar + QStringLiteral(" · ") + s.nombre;
    continuedHeight =
        heightOf(fontOf(family, share::kMinTextPx, true), width, continued, Qt::AlignHCenter) + 24;
    heights.resize(blocks.size());
    priceWidths.resize(blocks.size());
    const auto measure = [this](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const Block &b = blocks[i];
            const QFont f = font(b);
            priceWidths[i] = b.price.isEmpty() ? 0 : QFontMetricsF(f).horizontalAdvance(b.price);
            const qreal w = b.price.isEmpty() ? width : width - priceWidths[i] - kPriceGap;
            heights[i] = heightOf(f, w, b.text, int(b.align)) + (b.rule ? kRuleRoom : 0);
        }
    };
    // every page waits for the measures: a long menu's are taken on two threads
    const size_t half =
        QThread::idealThreadCount() > 1 && blocks.size() > 200 ? blocks.size() / 2 : blocks.size();
    QThreadPool helper;
    if (half < blocks.size())
        helper.start([&] { measure(half, blocks.size()); });
    measure(0, half);
    helper.waitForDone();
}

// The picture's pages, laid out once: a page ends where the next block (with those it keeps with)
// would pass its foot; a block taller than a page on its own still gets a page of its own, never a
// smaller type. Any page is drawn on any thread, several at once.
class Pages final : public share::SheetPages
{
public:
    Pages(std::shared_ptr<const Measured> measured, int height);
    int count() const override { return int(m_pages.size()); }
    void draw(int number, QImage &image) const override;
    const std::shared_ptr<const Measured> &measured() const { return m_measured; }

private:
    static constexpr qreal kFooter = 84;
    void drawBlock(QPainter &p, size_t block, qreal y, qreal height) const;

    std::shared_ptr<const Measured> m_measured;
    const Measured &m;
    int m_height;
    std::vector<std::vector<Placed>> m_pages;
};

Pages::Pages(std::shared_ptr<const Measured> measured, int height)
    : m_measured(std::move(measured)), m(*m_measured), m_height(height)
{
    const qreal bottom = height - kFooter;
    m_pages.emplace_back();
    qreal y = kMargin;
    for (size_t i = 0; i < m.blocks.size(); ++i) {
        const bool pageStart = m_pages.back().empty();
        qreal gap = pageStart ? 0 : m.blocks[i].gap;
        // what must stand on the same page as this block
        qreal together = gap + m.heights[i];
        for (size_t k = i; k + 1 < m.blocks.size() && m.blocks[k].keepWithNext; ++k)
            together += m.blocks[k + 1].gap + m.heights[k + 1];
        if (!pageStart && y + together > bottom) {
            m_pages.emplace_back();
            y = kMargin + m.continuedHeight;
            gap = 0;
        }
        y += gap;
        m_pages.back().push_back({i, y, m.heights[i]});
        y += m.heights[i];
    }
}

void Pages::drawBlock(QPainter &p, size_t block, qreal y, qreal height) const
{
    const Block &b = m.blocks[block];
    p.setFont(m.font(b));
    p.setPen(b.color);
    qreal w = m.width;
    if (!b.price.isEmpty()) {
        const qreal priceWidth = m.priceWidths[block];
        p.drawText(QRectF(kMargin + m.width - priceWidth, y, priceWidth + 1, height),
                   Qt::AlignLeft | Qt::AlignTop, b.price);
        w -= priceWidth + kPriceGap;
    }
    p.drawText(QRectF(kMargin, y, w, height), int(b.align) | Qt::AlignTop | Qt::TextWordWrap, b.text);
    if (b.rule) {
        p.setPen(QPen(kBrown, 2));
        const qreal under = y + height - kRuleRoom / 2;
        p.drawLine(QPointF(kMargin, under), QPointF(kMargin + m.width, under));
    }
}

void Pages::draw(int number, QImage &image) const
{
    // the same image page after page: a new one costs its memory afresh, which a long menu feels
    if (image.size() != QSize(share::kImageWidth, m_height) || image.format() != QImage::Format_RGB32)
        image = QImage(share::kImageWidth, m_height, QImage::Format_RGB32);
    image.fill(kPaper);
    // fonts are made here, on the thread that draws: a font keeps the engine of the thread it was last
    // used on
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // a frame, so the picture keeps its edge on a white chat background
    p.setPen(QPen(kBrown, 6));
    p.drawRect(QRectF(18, 18, share::kImageWidth - 36, m_height - 36));
    const int count = this->count();
    const std::vector<Placed> &page = m_pages[size_t(number - 1)];
    qreal shift = 0;
    if (count == 1 && !page.empty()) {
        // one page: the menu stands in the middle of it
        const qreal used = page.back().y + page.back().height - kMargin;
        shift = qMax<qreal>(0, (m_height - kFooter - kMargin - used) / 2);
    }
    if (number > 1) {
        p.setFont(fontOf(m.family, share::kMinTextPx, true));
        p.setPen(kGrey);
        p.drawText(QRectF(kMargin, kMargin, m.width, m.continuedHeight),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m.continued);
    }
    for (const Placed &placed : page)
        drawBlock(p, placed.block, placed.y + shift, placed.height);
    if (count > 1) {
        p.setFont(fontOf(m.family, share::kMinTextPx, true));
        p.setPen(kBrown);
        p.drawText(QRectF(kMargin, m_height - kFooter, m.width, kFooter - 30),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1/%2").arg(number).arg(count));
    }
}

// A page as a PNG of 256 colours at most. The page's own colours when it has no more (text in one
// ink on the paper); text in several inks blends each with the paper in more shades than that, and
// then shades within a few units on every channel share one entry, the commonest of them, so the paper
// and each ink stay exact. Deflated by ISA-L: zlib took four times as long as drawing the page.
class Png final : public share::PngWriter
{
public:
    QString write(const QImage &page, const QString &path, QImage *written) override;

private:
    // where colour `c` is, or would go, in m_slots
    size_t slotOf(QRgb c) const
    {
        size_t at = (c * 2654435761u) & (m_slots.size() - 1);
        while (m_slots[at].used && m_slots[at].colour != c)
            at = (at + 1) & (m_slots.size() - 1);
        return at;
    }
    // the number of `c` in m_colours, added when new
    int numberOf(QRgb c);
    // where the run of row[x]'s colour ends
    static int runEnd(const QRgb *row, int x, int w)
    {
        const QRgb c = row[x++];
        // eight pixels at a time, two in each word: independent of one another, unlike a comparison
        // of each pixel
        const quint64 twice = quint64(c) << 32 | c;
        const auto differs = [&twice](const QRgb *at) {
            quint64 word;
            std::memcpy(&word, at, sizeof word);
            return word ^ twice;
        };
        while (x + 8 <= w &&
               (differs(row + x) | differs(row + x + 2) | differs(row + x + 4) | differs(row + x + 6)) == 0)
            x += 8;
        while (x < w && row[x] == c)
            ++x;
        return x;
    }
    void choosePalette();
    void deflate();
    void chunk(const char *type, const uchar *data, size_t size);

    struct Slot
    {
        QRgb colour = 0;
        int number = 0;
        bool used = false;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(1024);
    std::vector<QRgb> m_colours;
    std::vector<qsizetype> m_pixels;               // how many pixels each colour has
    std::vector<uchar> m_entry;                    // each colour's entry in the palette
    std::vector<std::pair<QRgb, size_t>> m_byCube; // each colour's cube, and the colour
    struct Run
    {
        int end; // where the next begins on its row
        int number;
    };
    std::vector<Run> m_runs;
    std::vector<QRgb> m_palette;
    std::vector<uchar> m_rows; // as the PNG holds them: a filter byte, then the row's entries
    std::vector<uchar> m_deflated;
    std::vector<uchar> m_levelBuffer = std::vector<uchar>(ISAL_DEF_LVL1_DEFAULT);
    QByteArray m_file;
};

int Png::numberOf(QRgb c)
{
    size_t at = slotOf(c);
    if (m_slots[at].used)
        return m_slots[at].number;
    if (2 * (m_colours.size() + 1) > m_slots.size()) {
        std::vector<Slot> old(m_slots.size() * 2);
        std::swap(old, m_slots);
        for (const Slot &s : old)
            if (s.used)
                m_slots[slotOf(s.colour)] = s;
        at = slotOf(c);
    }
    m_slots[at] = {c, int(m_colours.size()), true};
    m_colours.push_back(c);
    m_pixels.push_back(0);
    return m_slots[at].number;
}

void Png::choosePalette()
{
    m_entry.assign(m_colours.size(), 0);
    m_palette.clear();
    if (m_colours.size() <= 256) {
        m_palette = m_colours;
        for (size_t i = 0; i < m_colours.size(); ++i)
            m_entry[i] = uchar(i);
        return;
    }
    // shades in cubes `step` units a side: the smallest cubes that leave 256 at most, which cubes as
    // large as the whole range always do
    for (int step = 2;; ++step) {
        m_byCube.clear();
        for (size_t i = 0; i < m_colours.size(); ++i) {
            const QRgb c = m_colours[i];
            m_byCube.push_back({qRgb(qRed(c) / step, qGreen(c) / step, qBlue(c) / step), i});
        }
        std::sort(m_byCube.begin(), m_byCube.end());
        int cubes = 1;
        for (size_t k = 1; k < m_byCube.size() && cubes <= 256; ++k)
            cubes += m_byCube[k].first != m_byCube[k - 1].first;
        if (cubes > 256)
            continue;
        for (size_t k = 0; k < m_byCube.size();) {
            size_t commonest = m_byCube[k].second;
            const QRgb cube = m_byCube[k].first;
            for (; k < m_byCube.size() && m_byCube[k].first == cube; ++k) {
                const size_t i = m_byCube[k].second;
                m_entry[i] = uchar(m_palette.size());
                if (m_pixels[i] > m_pixels[commonest])
                    commonest = i;
            }
            m_palette.push_back(m_colours[commonest]);
        }
        return;
    }
}

void Png::deflate()
{
    // ISA-L has no bound of its own: stored blocks add 5 bytes in 65535 at worst
    m_deflated.resize(m_rows.size() + m_rows.size() / 1024 + 1024);
    isal_zstream z;
    isal_deflate_init(&z);
    z.gzip_flag = IGZIP_ZLIB;
    z.level = 1;
    z.level_buf = m_levelBuffer.data();
    z.level_buf_size = uint32_t(m_levelBuffer.size());
    z.end_of_stream = 1;
    z.flush = NO_FLUSH;
    z.next_in = m_rows.data();
    z.avail_in = uint32_t(m_rows.size());
    z.next_out = m_deflated.data();
    z.avail_out = uint32_t(m_deflated.size());
    if (isal_deflate(&z) != COMP_OK || z.internal_state.state != ZSTATE_END)
        m_deflated.clear();
    else
        m_deflated.resize(z.total_out);
}

void Png::chunk(const char *type, const uchar *data, size_t size)
{
    const auto bigEndian = [this](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        m_file.append(bytes, 4);
    };
    bigEndian(quint32(size));
    const qsizetype typeAt = m_file.size();
    m_file.append(type, 4);
    m_file.append(reinterpret_cast<const char *>(data), qsizetype(size));
    bigEndian(
        crc32_gzip_refl(0, reinterpret_cast<const uchar *>(m_file.constData()) + typeAt, uint64_t(size) + 4));
}

QString Png::write(const QImage &page, const QString &path, QImage *written)
{
    const QImage image =
        page.format() == QImage::Format_RGB32 ? page : page.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    for (Slot &s : m_slots)
        s.used = false;
    m_colours.clear();
    m_pixels.clear();
    // most of a page is paper: the page is read once, as runs of one colour along each row, and a
    // colour is looked up once a run; a row like the one above it (paper, the frame) takes its runs
    m_runs.clear();
    size_t above = 0;
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const size_t first = m_runs.size();
        if (y > 0 && std::memcmp(row, image.constScanLine(y - 1), size_t(w) * sizeof(QRgb)) == 0) {
            for (size_t r = above; r < first; ++r) {
                const Run run = m_runs[r];
                m_pixels[size_t(run.number)] += run.end - (r == above ? 0 : m_runs[r - 1].end);
                m_runs.push_back(run);
            }
        } else {
            for (int x = 0; x < w;) {
                const int end = runEnd(row, x, w);
                const int number = numberOf(row[x]);
                m_pixels[size_t(number)] += end - x;
                m_runs.push_back({end, number});
                x = end;
            }
        }
        above = first;
    }
    choosePalette();
    m_rows.resize(size_t(w + 1) * size_t(h));
    uchar *out = m_rows.data();
    for (auto run = m_runs.cbegin(); run != m_runs.cend();) {
        *out++ = 0; // no filter: it makes the deflating slower and the file no smaller
        for (int x = 0; x < w; ++run) {
            std::memset(out + x, m_entry[size_t(run->number)], size_t(run->end - x));
            x = run->end;
        }
        out += w;
    }
    deflate();
    if (m_deflated.empty())
        return path + QStringLiteral(" could not be compressed");
    m_file.resize(0); // its memory kept for the next page
    m_file.append("\x89PNG\r\n\x1a\n", 8);
    uchar header[13] = {uchar(w >> 24), uchar(w >> 16), uchar(w >> 8), uchar(w),     uchar(h >> 24),
                        uchar(h >> 16), uchar(h >> 8),  uchar(h),      8 /* bits */, 3 /* palette */};
    chunk("IHDR", header, sizeof header);
    std::vector<uchar> palette;
    for (QRgb c : m_palette)
        palette.insert(palette.end(), {uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c))});
    chunk("PLTE", palette.data(), palette.size());
    chunk("IDAT", m_deflated.data(), m_deflated.size());
    chunk("IEND", nullptr, 0);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_file) != m_file.size() || !file.flush())
        return path + QStringLiteral(" could not be written: ") + file.errorString();
    if (written) {
        *written = QImage(w, h, QImage::Format_Indexed8);
        written->setColorTable(QList<QRgb>(m_palette.begin(), m_palette.end()));
        for (int y = 0; y < h; ++y)
            std::memcpy(written->scanLine(y), m_rows.data() + size_t(y) * size_t(w + 1) + 1, size_t(w));
    }
    return {};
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

extern "C" Q_DECL_EXPORT share::SheetPages *barClientSheetPages(const share::Sheet *sheet, int height,
                                                                const share::SheetPages *measured)
{
    const auto *same = dynamic_cast<const Pages *>(measured);
    return new Pages(same ? same->measured() : std::make_shared<const Measured>(*sheet), height);
}

extern "C" Q_DECL_EXPORT share::PngWriter *barClientPngWriter()
{
    return new Png;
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
