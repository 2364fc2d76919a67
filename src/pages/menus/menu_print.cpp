#include "pages/menus/menu_print.h"

#include "pages/menus/allergens.h"
#include "pages/menus/menu_record.h"
#include "providers/http_post.h"

#include <QGuiApplication>
#include <QLibrary>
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

const QColor kMarksColor(0x6d, 0x4c, 0x41);

} // namespace

std::unique_ptr<QTextDocument> menuDocument(const Json &menu, const QString &bar)
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QGuiApplication::font().family());
    font.setPointSize(11);
    doc->setDefaultFont(font);
    // a name with no break in it still wraps rather than runs off the page
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(wrap);
    const QString nombre = textMember(menu, "nombre");
    doc->setMetaInformation(QTextDocument::DocumentTitle,
                            bar.isEmpty() ? nombre : bar + QStringLiteral(" - ") + nombre);

    QTextCursor c(doc.get());
    if (!bar.isEmpty())
        paragraph(c, bar, textFormat(20, true), Qt::AlignHCenter);
    paragraph(c, nombre, textFormat(16, true), Qt::AlignHCenter, 4);
    if (const QString fecha = textMember(menu, "fecha"); !fecha.isEmpty())
        paragraph(c, QStringLiteral("Fecha: ") + fecha, textFormat(11), Qt::AlignHCenter, 4);
    if (const QString precio = textMember(menu, "precio"); !precio.isEmpty())
        paragraph(c, QStringLiteral("Precio: ") + precio, textFormat(12, true), Qt::AlignHCenter, 4);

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
    for (const Json &tipo : arrayMember(menu, "tiposPlato")) {
        paragraph(c, textMember(tipo, "nombre"), textFormat(14, true), Qt::AlignLeft, 14);
        const Json &platos = arrayMember(tipo, "platos");
        if (platos.empty())
            continue;
        QTextTable *dishes = c.insertTable(int(platos.size()), 2, table);
        int row = 0;
        for (const Json &plato : platos) {
            QTextCursor cell = dishes->cellAt(row, 0).firstCursorPosition();
            cell.insertText(textMember(plato, "nombre"), textFormat(11));
            const QStringList marks = allergens::marksOf(plato);
            if (!marks.isEmpty())
                cell.insertText(QStringLiteral("   ") + allergens::shortForm(marks),
                                textFormat(9, true, kMarksColor));
            for (const QString &m : marks)
                if (!used.contains(m))
                    used << m;
            QTextCursor price = dishes->cellAt(row, 1).firstCursorPosition();
            price.setBlockFormat(right);
            price.insertText(textMember(plato, "precio"), textFormat(11));
            ++row;
        }
        c.movePosition(QTextCursor::End);
    }

    if (!used.isEmpty()) {
        paragraph(c, QStringLiteral("Alérgenos"), textFormat(12, true), Qt::AlignLeft, 20);
        for (const allergens::Allergen &a : allergens::all())
            if (used.contains(a.name)) {
                paragraph(c, a.code, textFormat(9, true, kMarksColor));
                c.insertText(QStringLiteral("  ") + a.name, textFormat(10));
            }
    }
    return doc;
}

QString pdfFileName(const QString &bar, const Json &menu, QDate today)
{
    QString fecha = textMember(menu, "fecha").trimmed();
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

QString writeMenuPdf(const Json &menu, const QString &bar, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        std::unique_ptr<QTextDocument> doc = menuDocument(menu, bar);
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(doc->metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("bar-client"));
        doc->print(&writer);
    }
    return file.commit() ? QString() : file.errorString();
}

QString openPrintPreview(QWidget *parent, std::unique_ptr<QTextDocument> document)
{
    using Preview = QWidget *(*)(QWidget *, QTextDocument *);
    // the print module sits beside the HTTP module; never unloaded: its windows live in it
    static const std::pair<Preview, QString> module = [] {
        QLibrary library(httpModuleDir() + QLatin1Char('/') + QStringLiteral(BAR_PRINT_MODULE));
        if (!library.load())
            return std::pair<Preview, QString>(
                nullptr,
                QStringLiteral("the print module could not be loaded: %1").arg(library.errorString()));
        if (auto preview = reinterpret_cast<Preview>(library.resolve("barClientPrintPreview")))
            return std::pair<Preview, QString>(preview, {});
        return std::pair<Preview, QString>(nullptr, QStringLiteral("the print module has no entry point"));
    }();
    if (!module.first)
        return module.second;
    module.first(parent, document.release());
    return {};
}

} // namespace menus
