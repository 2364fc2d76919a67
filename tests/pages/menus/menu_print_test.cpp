// The menu printed here: the PDF read back with poppler's tools, the file name, and the composer's two
// buttons, of which "IMPRIMIR" loads the print module only then.
#include "pages/menus/menu_items.h"
#include "pages/menus/menu_print.h"
#include "pages/menus/menus.h"
#include "providers/bares_provider.h"
#include "support/printing.h"
#include "support/typing.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a poppler tool prints for the PDF; the test is skipped without the tool.
QString popplerOutput(const char *tool, const QString &pdf, QStringList arguments = {})
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return {};
    QProcess run;
    arguments << pdf;
    if (qstrcmp(tool, "pdftotext") == 0)
        arguments << QStringLiteral("-"); // to standard output
    run.start(program, arguments);
    if (!run.waitForFinished(60000))
        return {};
    return QString::fromUtf8(run.readAllStandardOutput());
}

QString squeezed(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

int pagesOf(const QString &pdf)
{
    const QString info = popplerOutput("pdfinfo", pdf);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString pageSizeOf(const QString &pdf)
{
    return QRegularExpression(QStringLiteral("Page size:\\s+([^\\n]*)"))
        .match(popplerOutput("pdfinfo", pdf))
        .captured(1);
}

Json smallMenu()
{
    return Json::parse(R"({"nombre":"Menú del día","tiposPlato":[
        {"nombre":"Primeros","platos":[
            {"nombre":"Sopa castellana","precio":"5,50","alergenos":["Gluten","Huevos"]},
            {"nombre":"Ensalada mixta","precio":"4"}]},
        {"nombre":"Segundos","platos":[
            {"nombre":"Merluza a la plancha","precio":"12","alergenos":["Pescado"]}]}],
        "precio":"14,50","fecha":"2026-12-17","idBar":"b1"})");
}

class MenuPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "poppler-utils is not installed: scripts/setup installs it";
        ASSERT_TRUE(m_dir.isValid());
    }
    QString write(const Json &menu, const QString &bar)
    {
        const QString path = m_dir.filePath(QStringLiteral("menu.pdf"));
        EXPECT_EQ(menus::writeMenuPdf(menu, bar, path), QString());
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(MenuPrint, ThePageHoldsTheMenuItsMarksAndTheirLegend)
{
    const QString pdf = write(smallMenu(), QStringLiteral("Bar Tito"));
    EXPECT_EQ(pagesOf(pdf), 1);
    EXPECT_TRUE(pageSizeOf(pdf).contains("(A4)")) << pageSizeOf(pdf).toStdString();
    const QString text = squeezed(popplerOutput("pdftotext", pdf, {QStringLiteral("-layout")}));
    for (const char *expected :
         {"Bar Tito", "Menú del día", "Fecha: 2026-12-17", "Precio: 14,50", "Primeros", "Segundos",
          "Sopa castellana GLU · HUE 5,50", "Ensalada mixta 4", "Merluza a la plancha PES 12", "Alérgenos",
          "GLU Gluten", "HUE Huevos", "PES Pescado"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " is not in:\n"
                                                                << text.toStdString();
    // the legend lists the marks used, no others
    EXPECT_FALSE(text.contains("Moluscos"));
    // a menu without marks has no legend, and no date or price line when it has none
    Json plain = smallMenu();
    plain.erase("fecha");
    plain.erase("precio");
    for (Json &tipo : plain["tiposPlato"])
        for (Json &p : tipo["platos"])
            p.erase("alergenos");
    const QString plainText = squeezed(popplerOutput("pdftotext", write(plain, QString())));
    EXPECT_TRUE(plainText.contains("Merluza a la plancha"));
    for (const char *absent : {"Alérgenos", "Fecha", "Precio", "GLU"})
        EXPECT_FALSE(plainText.contains(QString::fromUtf8(absent))) << absent;
}

TEST_F(MenuPrint, ABigMenuSpansPagesWithNoTextCut)
{
    Json menu = Json{{"nombre", "Carta grande"}, {"tiposPlato", Json::array()}, {"precio", "20"}};
    QStringList names;
    for (int i = 1; i <= 200; ++i) {
        Json platos = Json::array();
        for (int j = 1; j <= 20; ++j) {
            const std::string nombre = "Plato " + std::to_string(i) + "-" + std::to_string(j);
            platos.push_back(Json{{"nombre", nombre}, {"precio", std::to_string(j) + ",50"}});
            names << toQString(nombre);
        }
        menu["tiposPlato"].push_back(Json{{"nombre", "Tipo " + std::to_string(i)}, {"platos", platos}});
    }
    // a name far wider than the page, some of it without a single space
    const std::string wide = std::string(30, 'x') + " " + std::string(150, 'y') + " zzz";
    menu["tiposPlato"][0]["platos"].push_back(Json{{"nombre", wide}, {"precio", "99"}});
    const QString pdf = write(menu, QStringLiteral("Bar Tito"));
    EXPECT_GT(pagesOf(pdf), 40);
    QString text = popplerOutput("pdftotext", pdf);
    // every name and price is there whole, and the wide one, broken across lines, loses nothing
    const QString flat = squeezed(text);
    for (const QString &name : names)
        ASSERT_TRUE(flat.contains(name + QLatin1Char(' ')) || flat.endsWith(name)) << name.toStdString();
    EXPECT_TRUE(flat.contains("Tipo 200"));
    EXPECT_TRUE(QString(text)
                    .remove(QRegularExpression(QStringLiteral("\\s+")))
                    .contains(toQString(wide).remove(QLatin1Char(' '))))
        << text.mid(text.indexOf("xxx"), 600).toStdString();
}

TEST(MenuPrintFile, TheFileNameHoldsTheBarAndTheDate)
{
    const QDate today(2026, 12, 16);
    const struct
    {
        QString bar;
        const char *fecha;
        QString name;
    } cases[] = {
        {"Bar Tito", "2026-12-17", "menu-Bar-Tito-2026-12-17.pdf"},
        {"Bar Tito", "", "menu-Bar-Tito-2026-12-16.pdf"},
        {"Bar Tito", "1 de mayo", "menu-Bar-Tito-2026-12-16.pdf"},
        {"../../etc/La Caña", "", "menu-etc-La-Caña-2026-12-16.pdf"},
        {"", "2026-12-17", "menu-2026-12-17.pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(menus::pdfFileName(c.bar, Json{{"nombre", "x"}, {"fecha", c.fecha}}, today), c.name)
            << c.bar.toStdString();
}

TEST(MenuPrintScreen, TheButtonsSavePickAFileAndOpenThePreview)
{
    QStandardPaths::setTestModeEnabled(true);
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    noteBarName(QStringLiteral("b-print"), QStringLiteral("Bar Tito"));
    MenusState s(QVariantMap{{QStringLiteral("idbar"), QStringLiteral("b-print")}});
    s.resize(560, 760);
    s.show();
    testsupport::type(s.nombreField(), QStringLiteral("Carta"));
    EXPECT_EQ(s.imprimirButton()->text(), "IMPRIMIR");
    EXPECT_EQ(s.guardarPdfButton()->text(), "GUARDAR PDF");

    // "GUARDAR PDF" proposes the file in the Documents folder
    testsupport::click(s.guardarPdfButton());
    auto *dialog = s.findChild<QFileDialog *>();
    ASSERT_NE(dialog, nullptr);
    const QString proposed =
        QStringLiteral("menu-Bar-Tito-%1.pdf").arg(QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(dialog->directory().absolutePath(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().front()).fileName(), proposed);
    dialog->reject();

    QTemporaryDir dir;
    const QString path = dir.filePath(proposed);
    s.savePdf(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.frame()->snackBarText().isEmpty(); }, 20000));
    EXPECT_EQ(s.frame()->snackBarText(), "PDF guardado en " + path);
    EXPECT_TRUE(squeezed(popplerOutput("pdftotext", path)).contains("Bar Tito Carta"));

    // Print Support is not in the process until "IMPRIMIR"
    const auto printSupportLoaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6PrintSupport");
    };
    EXPECT_FALSE(printSupportLoaded());
    testsupport::click(s.imprimirButton());
    EXPECT_TRUE(printSupportLoaded());
    QWidget *preview = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->accessibleName() == "Vista previa de impresión")
            preview = w;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->parentWidget(), &s);
    preview->close();
}

} // namespace
