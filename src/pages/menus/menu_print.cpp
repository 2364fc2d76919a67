#include "pages/menus/menu_print.h"

#include "menu_model/allergens.h"
#include "menu_model/languages.h"
#include "pages/menus/page_texts.h"
#include "pages/menus/share/share.h"
#include "print/paged_print.h"
#include "utils/module_folder.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace menus {

namespace {

QTextCharFormat textFormat(qreal points, bool bold = false, const QColor &color = {})
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    if (color.isValid())
        f.setForeground(color);
    return f;
}

const QColor kMarksColor(0x6d, 0x4c, 0x41);
const QColor kTranslationColor(0x5f, 0x5f, 0x5f);

// A translation under the text it translates: smaller, italic and grey.
QTextCharFormat translationFormat(qreal points)
{
    QTextCharFormat f = textFormat(points, false, kTranslationColor);
    f.setFontItalic(true);
    return f;
}

// A new paragraph (the document's first one is used as it stands) with `text` in `format`.
void paragraph(QTextCursor &c, const QString &text, const QTextCharFormat &format,
               Qt::Alignment align = Qt::AlignLeft, qreal top = 0)
{
    QTextBlockFormat block;
    block.setAlignment(align);
    block.setTopMargin(top);
    if (c.document()->isEmpty() && c.block() == c.document()->firstBlock())
        c.setBlockFormat(block);
    else
        c.insertBlock(block);
    c.insertText(text, format);
}

// The record's translations into the page's languages, one a line, those it has.
void translations(QTextCursor &c, const model::Translations &record, const PageTexts &texts, qreal points,
                  Qt::Alignment align = Qt::AlignLeft)
{
    for (const QString &code : texts.languages())
        if (const QString text = record.of(code); !text.isEmpty())
            paragraph(c, text, translationFormat(points), align);
}

const char *const kPrecio = QT_TRANSLATE_NOOP("MenuPage", "Precio");
const char *const kIvaIncluido = QT_TRANSLATE_NOOP("MenuPage", "IVA incluido");
const char *const kAlergenos = QT_TRANSLATE_NOOP("MenuPage", "Alérgenos");
const char *const kPagina = QT_TRANSLATE_NOOP("MenuPage", "Página %1 de %2");

} // namespace

QString printedPrice(const QString &typed)
{
    const QString text = typed.trimmed();
    QString number = text;
    // the page prints the sign itself
    const QChar euro(0x20AC);
    if (number.endsWith(euro))
        number.chop(1);
    else if (number.startsWith(euro))
        number.remove(0, 1);
    number = number.trimmed();
    // "14", "14.5", "14,50"; "1.250,50" or "1,250.50" grouped; a lone group ("1.250", "14.505") could
    // be thousands or a slip of three decimals, so it stays as typed, like a negative
    static const QRegularExpression plain(QStringLiteral("^(\\d{1,9})(?:[.,](\\d{1,2}))?$"));
    static const QRegularExpression groupedByDots(
        QStringLiteral("^(\\d{1,3}(?:\\.\\d{3}){1,2})(?:,(\\d{1,2}))?$"));
    static const QRegularExpression groupedByCommas(
        QStringLiteral("^(\\d{1,3}(?:,\\d{3}){1,2})(?:\\.(\\d{1,2}))?$"));
    QString units, cents;
    if (const QRegularExpressionMatch m = plain.match(number); m.hasMatch()) {
        units = m.captured(1);
        cents = m.captured(2);
    } else {
        for (const QRegularExpression *grouped : {&groupedByDots, &groupedByCommas}) {
            const QRegularExpressionMatch m = grouped->match(number);
            if (!m.hasMatch())
                continue;
            const QString digits = m.captured(1).remove(QLatin1Char('.')).remove(QLatin1Char(','));
            const qsizetype groups = m.captured(1).size() - digits.size();
            if (groups >= 2 || !m.captured(2).isEmpty()) {
                units = digits;
                cents = m.captured(2);
            }
        }
    }
    if (units.isEmpty())
        return text;
    const QLocale spain(QLocale::Spanish, QLocale::Spain);
    const double value =
        QStringLiteral("%1.%2").arg(units, cents.isEmpty() ? QStringLiteral("0") : cents).toDouble();
    QString printed = spain.toCurrencyString(value, spain.currencySymbol(), 2);
    // Qt 6.4 groups a million as "1234.567,00 €"; Spain groups by threes from five digits on
    const QString separator = spain.groupSeparator();
    printed.remove(separator);
    const int point = printed.indexOf(spain.decimalPoint());
    int first = point;
    while (first > 0 && printed.at(first - 1).isDigit())
        --first;
    if (point - first >= 5)
        for (int at = point - 3; at > first; at -= 3)
            printed.insert(at, separator);
    return printed;
}

std::unique_ptr<QTextDocument> menuDocument(const model::Menu &menu, const QString &bar,
                                            const QStringList &languages, const QString &address)
{
    const PageTexts texts(languages);
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QGuiApplication::font().family());
    font.setPointSize(11);
    doc->setDefaultFont(font);
    // a name with no break in it still wraps rather than runs off the page
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(wrap);
    const QString &nombre = menu.nombre;
    doc->setMetaInformation(QTextDocument::DocumentTitle,
                            bar.isEmpty() ? nombre : bar + QStringLiteral(" - ") + nombre);
    // the Spanish page keeps Qt's own page numbers
    if (!texts.languages().isEmpty())
        doc->setProperty(paged::kFooterProperty, texts.joined(kPagina));

    QTextCursor c(doc.get());
    if (!bar.isEmpty())
        paragraph(c, bar, textFormat(20, true), Qt::AlignHCenter);
    paragraph(c, nombre, textFormat(16, true), Qt::AlignHCenter, 4);
    translations(c, menu.traducciones(), texts, 12, Qt::AlignHCenter);
    paragraph(c, share::writtenDate(share::menuDate(menu, QDate::currentDate()), texts.languages()),
              textFormat(11), Qt::AlignHCenter, 4);
    const QString precio = printedPrice(menu.precio().value_or(QString()));
    if (!precio.isEmpty())
        paragraph(c, texts.joined(kPrecio) + QStringLiteral(": ") + precio, textFormat(12, true),
                  Qt::AlignHCenter, 4);
    // prices shown to a consumer are final, taxes in: said once, under the menu's price or where it
    // would stand
    bool dishPrices = false;
    for (const model::TipoPlato &tipo : menu.tiposPlato)
        for (const model::Plato &plato : tipo.platos)
            dishPrices = dishPrices || !plato.precio.trimmed().isEmpty();
    if (!precio.isEmpty() || dishPrices)
        paragraph(c, texts.joined(kIvaIncluido), textFormat(10), Qt::AlignHCenter, precio.isEmpty() ? 4 : 0);
    if (const QStringList &items = menu.incluye(); !items.isEmpty()) {
        paragraph(c, PageTexts::includes({}, items), textFormat(11), Qt::AlignHCenter, 4);
        for (const QString &code : texts.languages())
            paragraph(c, PageTexts::includes(code, items), translationFormat(10), Qt::AlignHCenter);
    }

    QTextTableFormat table;
    table.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    table.setCellPadding(2);
    table.setCellSpacing(0);
    table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    table.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 80), QTextLength(QTextLength::PercentageLength, 20)});
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);

    QStringList used;
    for (const model::TipoPlato &tipo : menu.tiposPlato) {
        paragraph(c, tipo.nombre, textFormat(14, true), Qt::AlignLeft, 14);
        translations(c, tipo.traducciones, texts, 11);
        const std::vector<model::Plato> &platos = tipo.platos;
        if (platos.empty())
            continue;
        QTextTable *dishes = c.insertTable(int(platos.size()), 2, table);
        int row = 0;
        for (const model::Plato &plato : platos) {
            QTextCursor cell = dishes->cellAt(row, 0).firstCursorPosition();
            cell.insertText(plato.nombre, textFormat(11));
            const QStringList &marks = plato.alergenos();
            if (!marks.isEmpty())
                cell.insertText(QStringLiteral("   ") + allergens::shortForm(marks),
                                textFormat(9, true, kMarksColor));
            for (const QString &code : texts.languages())
                if (const QString text = plato.traducciones().of(code); !text.isEmpty()) {
                    cell.insertBlock();
                    cell.insertText(text, translationFormat(9.5));
                }
            for (const QString &m : marks)
                if (!used.contains(m))
                    used << m;
            QTextCursor price = dishes->cellAt(row, 1).firstCursorPosition();
            price.setBlockFormat(right);
            price.insertText(printedPrice(plato.precio), textFormat(11));
            ++row;
        }
        c.movePosition(QTextCursor::End);
    }

    if (!used.isEmpty()) {
        paragraph(c, texts.joined(kAlergenos), textFormat(12, true), Qt::AlignLeft, 20);
        for (const allergens::Allergen &a : allergens::all())
            if (used.contains(a.name)) {
                paragraph(c, a.code, textFormat(9, true, kMarksColor));
                c.insertText(QStringLiteral("  ") + texts.joined(a.name.toUtf8().constData()),
                             textFormat(10));
            }
    }
    if (!address.isEmpty())
        share::appendQr(c, address, texts.languages());
    return doc;
}

QString pdfFileName(const QString &bar, const model::Menu &menu, QDate today)
{
    QString fecha = menu.fecha().value_or(QString()).trimmed();
    if (!QDate::fromString(fecha, Qt::ISODate).isValid())
        fecha = today.toString(Qt::ISODate);
    // letters of any language, digits, '-' and '_' only: nothing a folder could take for a path
    QString name = bar.trimmed();
    name.replace(
        QRegularExpression(QStringLiteral("[^\\w-]+"), QRegularExpression::UseUnicodePropertiesOption),
        QStringLiteral("-"));
    name.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    return name.isEmpty() ? QStringLiteral("menu-%1.pdf").arg(fecha)
                          : QStringLiteral("menu-%1-%2.pdf").arg(name.left(80), fecha);
}

QString writeMenuPdf(const model::Menu &menu, const QString &bar, const QString &path,
                     const QStringList &languages, const QString &address)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        std::unique_ptr<QTextDocument> doc = menuDocument(menu, bar, languages, address);
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(doc->metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("bar-client"));
        paged::print(*doc, &writer);
    }
    return file.commit() ? QString() : file.errorString();
}

QString savedPdfSentence(const QString &path)
{
    const QFileInfo file(path);
    return QStringLiteral("PDF guardado en ") + file.dir().dirName() + QStringLiteral(" como ") +
           file.fileName();
}

namespace {

// An entry point of the print module, in the client's module folder, loaded on the first that is asked
// for and never unloaded: its windows live in it. Null, with the console's cause in `error`, when it
// cannot be had.
QFunctionPointer printModuleEntry(const char *name, QString &error)
{
    static QLibrary library(moduleFolder() + QLatin1Char('/') + QStringLiteral(BAR_PRINT_MODULE));
    if (!library.isLoaded() && !library.load()) {
        error = QStringLiteral("the print module could not be loaded: %1").arg(library.errorString());
        return nullptr;
    }
    QFunctionPointer entry = library.resolve(name);
    if (!entry)
        error = QStringLiteral("the print module has no entry point");
    return entry;
}

// The module leaves where the pages went on the preview as it is accepted, the print done.
void tellWherePrinted(QWidget *preview, QWidget *parent, std::function<void(const QString &)> printed)
{
    if (auto *dialog = qobject_cast<QDialog *>(preview); dialog && printed)
        QObject::connect(dialog, &QDialog::accepted, parent, [dialog, printed = std::move(printed)] {
            const QString file = dialog->property("printedToFile").toString();
            const QString printer = dialog->property("printedToPrinter").toString();
            printed(!file.isEmpty() ? savedPdfSentence(file)
                                    : QStringLiteral("Menú enviado a la impresora ") + printer);
        });
}

} // namespace

QString openPrintPreview(QWidget *parent, std::unique_ptr<QTextDocument> document,
                         std::function<void(const QString &)> printed)
{
    using Preview = QWidget *(*)(QWidget *, QTextDocument *);
    QString error;
    const auto preview = reinterpret_cast<Preview>(printModuleEntry("barClientPrintPreview", error));
    if (!preview)
        return error;
    tellWherePrinted(preview(parent, document.release()), parent, std::move(printed));
    return {};
}

QString openPaintedPreview(QWidget *parent, const QString &title,
                           std::function<void(QPagedPaintDevice *)> paint,
                           std::function<void(const QString &)> printed)
{
    using Preview = QWidget *(*)(QWidget *, const QString &, std::function<void(QPagedPaintDevice *)> *);
    QString error;
    const auto preview = reinterpret_cast<Preview>(printModuleEntry("barClientPaintedPreview", error));
    if (!preview)
        return error;
    tellWherePrinted(preview(parent, title, &paint), parent, std::move(printed));
    return {};
}

} // namespace menus
