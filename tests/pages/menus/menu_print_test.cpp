// The menu printed here: the PDF read back with poppler's tools, the file name, and the composer's two
// buttons, of which "IMPRIMIR" loads the print module only then.
#include "menu_model/languages.h"
#include "menu_records.h"
#include "my_app.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_print.h"
#include "pages/menus/menus.h"
#include "pages/menus/page_texts.h"
#include "providers/menu_library.h"
#include "support/printing.h"
#include "support/typing.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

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

// Runs of white space, the no-break space among them, as one space.
QString squeezed(QString text)
{
    return text.replace(QChar(0xA0), QLatin1Char(' '))
        .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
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
    QString write(const Json &menu, const QString &bar, const QStringList &languages = {})
    {
        const QString path = m_dir.filePath(QStringLiteral("menu.pdf"));
        EXPECT_EQ(menus::writeMenuPdf(menuOf(menu), bar, path, languages), QString());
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
         {"Bar Tito", "Menú del día", "jueves, 17 de diciembre de 2026", "Precio: 14,50 €", "IVA incluido",
          "Primeros", "Segundos", "Sopa castellana GLU · HUE 5,50 €", "Ensalada mixta 4,00 €",
          "Merluza a la plancha PES 12,00 €", "Alérgenos", "GLU Gluten", "HUE Huevos", "PES Pescado"})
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
    for (const char *absent : {"Alérgenos", "Precio", "GLU"})
        EXPECT_FALSE(plainText.contains(QString::fromUtf8(absent))) << absent;
    // without a publication date the page is dated today
    EXPECT_TRUE(plainText.contains(
        QLocale(QLocale::Spanish, QLocale::Spain).toString(QDate::currentDate(), QLocale::LongFormat)))
        << plainText.toStdString();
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

TEST(MenuPrintPrice, APlainNumberPrintsAsSpainPrintsAPriceAndAnythingElseAsTyped)
{
    const struct
    {
        const char *typed;
        const char *printed;
    } cases[] = {
        {"14.5", "14,50 €"},
        {"14,5", "14,50 €"},
        {"14", "14,00 €"},
        {"14.50", "14,50 €"},
        {" 14,50 € ", "14,50 €"},
        {"€14.5", "14,50 €"},
        {"0", "0,00 €"},
        {"1250", "1250,00 €"}, // four digits stand ungrouped in Spain
        {"12500", "12.500,00 €"},
        {"1.250,5", "1250,50 €"},
        {"1,250.50", "1250,50 €"},
        {"1.234.567", "1.234.567,00 €"},
        {"1234567,89", "1.234.567,89 €"},
        // a lone group of three is thousands or a slip of a third decimal: not for the page to guess
        {"14.505", "14.505"},
        {"1,250", "1,250"},
        {"-3", "-3"},
        {"14,5 euros", "14,5 euros"},
        {"a consultar", "a consultar"},
        {"S/M", "S/M"},
        {"14..5", "14..5"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(menus::printedPrice(QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.printed).replace(QStringLiteral(" €"), QStringLiteral("\u00a0€")))
            << c.typed;
}

TEST(MenuPrintTexts, WhatAMenuIncludesReadsAsASentenceInEachLanguage)
{
    const struct
    {
        const char *code;
        QStringList items;
        const char *sentence;
    } cases[] = {
        {"", {"pan"}, "Incluye pan"},
        {"", {"pan", "bebida", "postre"}, "Incluye pan, bebida y postre"},
        {"", {"pan", "bebida", "postre", "café"}, "Incluye pan, bebida, postre y café"},
        {"ca", {"pan", "bebida", "postre"}, "Inclou pa, beguda i postres"},
        {"gl", {"pan", "café"}, "Inclúe pan e café"},
        {"eu", {"pan", "bebida"}, "Ogia eta edaria barne"},
        {"en", {"bebida", "postre", "café"}, "Includes drink, dessert and coffee"},
        {"fr", {"café"}, "Inclus\u00a0: café"},
        {"de", {"pan", "bebida"}, "Inklusive Brot und Getränk"},
        {"", {}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(menus::PageTexts::includes(QString::fromLatin1(c.code), c.items),
                  QString::fromUtf8(c.sentence))
            << c.code << " " << c.items.join(',').toStdString();
    // every catalogue is in the client; the application itself has none of them installed
    for (const languages::Language &l : languages::all())
        EXPECT_NE(menus::PageTexts::in(l.code, "IVA incluido"), "IVA incluido") << l.code.toStdString();
    EXPECT_EQ(QCoreApplication::translate("MenuPage", "IVA incluido"), "IVA incluido");
}

Json bilingualMenu()
{
    Json menu = smallMenu();
    menu["incluye"] = {"pan", "bebida", "postre"};
    menu["traducciones"] = {{"ca", "Menú del dia"}, {"en", "Set menu"}};
    Json &primeros = menu["tiposPlato"][0];
    primeros["traducciones"] = {{"ca", "Primers"}, {"en", "Starters"}};
    // only the English of the soup: its Catalan line is left out, not printed empty
    primeros["platos"][0]["traducciones"] = {{"en", "Castilian soup"}};
    Json &merluza = menu["tiposPlato"][1]["platos"][0];
    merluza["traducciones"] = {{"ca", "Lluç a la planxa"}, {"en", "Grilled hake"}};
    merluza["precio"] = "12.5";
    return menu;
}

TEST_F(MenuPrint, ABilingualPageShowsEachNameWithItsTranslationsAndEveryFixedTextInEachLanguage)
{
    const QString pdf = write(bilingualMenu(), QStringLiteral("Bar Tito"), {"ca", "en"});
    EXPECT_EQ(pagesOf(pdf), 1);
    const QString text = squeezed(popplerOutput("pdftotext", pdf));
    for (const char *expected : {
             "Menú del día Menú del dia Set menu",
             "jueves, 17 de diciembre de 2026 / dijous, 17 de desembre de 2026 / Thursday, 17 December 2026",
             "Precio / Preu / Price: 14,50 €",
             "IVA incluido / IVA inclòs / VAT included",
             "Incluye pan, bebida y postre Inclou pa, beguda i postres Includes bread, drink and dessert",
             "Primeros Primers Starters",
             "Sopa castellana GLU · HUE 5,50 € Castilian soup",
             "Merluza a la plancha PES Lluç a la planxa Grilled hake",
             "12,50 €",
             "Alérgenos / Al·lèrgens / Allergens",
             "GLU Gluten / Cereals que contenen gluten / Cereals containing gluten",
             "HUE Huevos / Ous / Eggs",
             "PES Pescado / Peix / Fish",
             "Página 1 de 1 / Pàgina 1 de 1 / Page 1 of 1",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " is not in:\n"
                                                                << text.toStdString();

    // for a bar without languages the same record prints in Spanish alone, Qt numbering its pages
    const QString spanish =
        squeezed(popplerOutput("pdftotext", write(bilingualMenu(), QStringLiteral("Bar Tito"))));
    for (const char *absent : {"Grilled hake", "Lluç", "VAT", "Inclou", "Allergens", "Página", "Cereals"})
        EXPECT_FALSE(spanish.contains(QString::fromUtf8(absent))) << absent << " is in:\n"
                                                                  << spanish.toStdString();
    EXPECT_TRUE(spanish.contains("Precio: 14,50 € IVA incluido Incluye pan, bebida y postre Primeros Sopa"))
        << spanish.toStdString();
}

TEST_F(MenuPrint, TheFooterNumbersEveryPageOfALongBilingualMenu)
{
    Json menu = Json{{"nombre", "Carta"}, {"tiposPlato", Json::array()}};
    for (int i = 1; i <= 20; ++i) {
        Json platos = Json::array();
        for (int j = 1; j <= 10; ++j)
            platos.push_back(Json{{"nombre", "Plato " + std::to_string(i) + "-" + std::to_string(j)},
                                  {"precio", "9"},
                                  {"traducciones", {{"de", "Gericht"}, {"fr", "Plat"}}}});
        menu["tiposPlato"].push_back(Json{{"nombre", "Tipo " + std::to_string(i)}, {"platos", platos}});
    }
    const QString pdf = write(menu, QString(), {"de", "fr"});
    const int pages = pagesOf(pdf);
    ASSERT_GT(pages, 2);
    const QString text = squeezed(popplerOutput("pdftotext", pdf));
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(
            QStringLiteral("Página %1 de %2 / Seite %1 von %2 / Page %1 sur %2").arg(page).arg(pages)))
            << page;
    EXPECT_TRUE(text.contains("Plato 20-10 9,00 € Gericht Plat")) << text.right(400).toStdString();
}

// The menu of items a context menu shows, read as a screen reader reads them: no '&', no shortcut.
QStringList itemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    return texts;
}

TEST(QtSpanish, ATextFieldsContextMenuAndThePdfDialogSpeakSpanish)
{
    QTranslator *spanish = installQtSpanish();
    ASSERT_NE(spanish, nullptr) << "qt6-translations-l10n is not installed: scripts/setup installs it";
    QStandardPaths::setTestModeEnabled(true);
    MenusState s(QVariantMap{{QStringLiteral("idbar"), QStringLiteral("b-spanish")}});
    s.resize(560, 760);
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));

    // the owner's right click (or the menu key) on the menu's name
    QLineEdit *field = s.nombreField();
    QContextMenuEvent click(QContextMenuEvent::Keyboard, field->rect().center(),
                            field->mapToGlobal(field->rect().center()));
    QCoreApplication::sendEvent(field, &click);
    QMenu *menu = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(itemTexts(menu), QStringList({"Deshacer", "Rehacer", "Cortar", "Copiar", "Pegar", "Borrar",
                                            "Seleccionar todo"}));
    menu->close();

    testsupport::click(s.guardarPdfButton());
    auto *dialog = s.findChild<QFileDialog *>();
    ASSERT_NE(dialog, nullptr);
    QStringList buttons;
    for (const QAbstractButton *b : dialog->findChild<QDialogButtonBox *>()->buttons())
        buttons << b->text().remove(QLatin1Char('&'));
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Cancelar", "Guardar"}));
    QStringList tips;
    for (const char *name : {"backButton", "forwardButton", "toParentButton", "newFolderButton",
                             "listModeButton", "detailModeButton"})
        if (const auto *b = dialog->findChild<QToolButton *>(QLatin1String(name)))
            tips << b->toolTip();
    EXPECT_EQ(tips, QStringList({"Atrás", "Siguiente", "Directorio superior", "Crear nueva carpeta",
                                 "Vista de lista", "Vista detallada"}));
    dialog->reject();
    QCoreApplication::removeTranslator(spanish);
    delete spanish;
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
        EXPECT_EQ(menus::pdfFileName(
                      c.bar, menuOf(Json{{"nombre", "x"}, {"tiposPlato", Json::array()}, {"fecha", c.fecha}}),
                      today),
                  c.name)
            << c.bar.toStdString();
}

TEST(MenuPrintScreen, TheButtonsSavePickAFileAndOpenThePreview)
{
    QStandardPaths::setTestModeEnabled(true);
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    MenusState s(QVariantMap{{QStringLiteral("idbar"), QStringLiteral("b-print")},
                             {QStringLiteral("bar"), QStringLiteral("Bar Tito")}});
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
    // the folder's name and the file's, not the whole path
    EXPECT_EQ(s.frame()->snackBarText(),
              "PDF guardado en " + QDir(dir.path()).dirName() + " como " + proposed);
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

// A PDF written off the screen's thread, before anything else of the run printed a page in those
// languages: the page's catalogues are still the application's, made on its thread (one made on a pool
// thread would belong to a thread that ends, and outlive the application).
TEST(MenuPrintScreen, APdfInOtherLanguagesUsesCataloguesOfTheApplication)
{
    QStandardPaths::setTestModeEnabled(true);
    const QString idBar = QStringLiteral("b-print-idiomas");
    const MenuLibrary library{Json(toStd(idBar))};
    library.setLanguages({{"ca", "en"}, {}});
    const QFuture<MenuShelf> kept = library.read();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept.isFinished(); }, 10000));
    MenusState s(QVariantMap{{QStringLiteral("idbar"), idBar}});
    s.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.printLanguages() == QStringList({"ca", "en"}); }, 10000));
    testsupport::type(s.nombreField(), QStringLiteral("Carta"));
    testsupport::type(s.precioField(), QStringLiteral("14"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("menu.pdf"));
    s.savePdf(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.frame()->snackBarText().isEmpty(); }, 20000));
    EXPECT_EQ(s.frame()->snackBarText(), "PDF guardado en " + QDir(dir.path()).dirName() + " como menu.pdf");
    for (const char *code : {"ca", "en"}) {
        const auto *catalogue = qApp->findChild<QTranslator *>(QStringLiteral("menu_page_%1").arg(code),
                                                               Qt::FindDirectChildrenOnly);
        ASSERT_NE(catalogue, nullptr) << code;
        EXPECT_EQ(catalogue->thread(), qApp->thread()) << code;
    }
    // and the page written off the screen's thread has its texts in each language
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        EXPECT_TRUE(
            squeezed(popplerOutput("pdftotext", path)).contains("IVA incluido / IVA inclòs / VAT included"));
    }
}

} // namespace
