// The menu where customers look: the date in each language, the law's table, the picture for phones,
// the QR on the page, the poster and the cards (read back with zbarimg), and the composer's row.
#include "composer_fixture.h"
#include "menu_records.h"
#include "pages/menus/language_choice.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_print.h"
#include "pages/menus/share/law_checks.h"
#include "pages/menus/share/share.h"
#include "pages/menus/share/share_row.h"
#include "support/printing.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDate kThursday(2026, 12, 17);

// What a program prints, or empty when it is missing or fails.
QString run(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return {};
    QProcess p;
    p.start(path, arguments);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool haveTools()
{
    for (const char *tool : {"zbarimg", "pdftoppm", "pdftotext", "pdfinfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

// The QR codes zbarimg reads on page `page` of `pdf`, rendered as a phone's camera would see it.
QStringList codesOn(const QString &pdf, int page)
{
    const QString png = pdf + QStringLiteral("-%1").arg(page);
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, png});
    const QString out = run(QStringLiteral("zbarimg"),
                            {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                             QStringLiteral("-Sqrcode.enable"), png + QStringLiteral(".png")});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int pageCount(const QString &pdf)
{
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
        .match(run(QStringLiteral("pdfinfo"), {pdf}))
        .captured(1)
        .toInt();
}

QString pageText(const QString &pdf, int page)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
                QStringLiteral("-")})
        .replace(QChar(0xA0), QLatin1Char(' '))
        .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// 4 dish types of 5 dishes, marks on some, the name translated into Catalan.
model::Menu typicalMenu()
{
    Json menu = Json::parse(R"({"nombre":"Menú del día","tiposPlato":[],"precio":"14,50","fecha":"2026-12-17",
                                "incluye":["pan","bebida"],"traducciones":{"ca":"Menú del dia"}})");
    for (const char *tipo : {"Entrantes", "Primeros", "Segundos", "Postres"}) {
        Json platos = Json::array();
        for (int j = 1; j <= 5; ++j)
            platos.push_back(Json{{"nombre", std::string(tipo) + " " + std::to_string(j)},
                                  {"precio", std::to_string(j + 3) + ",50"},
                                  {"alergenos", j % 2 ? Json::array({"Gluten"}) : Json::array()}});
        menu["tiposPlato"].push_back(Json{{"nombre", tipo}, {"platos", platos}});
    }
    return menuOf(menu);
}

TEST(ShareDate, EachLanguageOfThePageWritesTheDateInFull)
{
    const struct
    {
        QStringList languages;
        const char *written;
    } cases[] = {
        {{}, "jueves, 17 de diciembre de 2026"},
        {{"ca", "en"},
         "jueves, 17 de diciembre de 2026 / dijous, 17 de desembre de 2026 / Thursday, 17 December 2026"},
        {{"gl"}, "jueves, 17 de diciembre de 2026 / xoves, 17 de decembro de 2026"},
        {{"eu"}, "jueves, 17 de diciembre de 2026 / 2026(e)ko abenduaren 17(a), osteguna"},
        {{"fr", "de"},
         "jueves, 17 de diciembre de 2026 / jeudi 17 décembre 2026 / Donnerstag, 17. Dezember 2026"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(share::writtenDate(kThursday, c.languages), QString::fromUtf8(c.written));
    // the publication date when one was typed, otherwise today
    const QDate today(2026, 12, 16);
    for (const auto &[fecha, date] :
         {std::pair{"2026-12-17", kThursday}, std::pair{"", today}, std::pair{"17/12/2026", today}})
        EXPECT_EQ(share::menuDate(
                      menuOf(Json{{"nombre", "x"}, {"tiposPlato", Json::array()}, {"fecha", fecha}}), today),
                  date)
            << fecha;
}

TEST(LawChecks, EachRuleOfTheTableAppliesWhereAndWhenItShould)
{
    const Json base = Json::parse(R"({"nombre":"Menú","precio":"12","incluye":["pan"],"tiposPlato":[
        {"nombre":"Primeros","platos":[{"nombre":"Sopa","precio":"5"}]}]})");
    const auto with = [&](const char *path, Json value) {
        Json m = base;
        m[Json::json_pointer(path)] = std::move(value);
        return m;
    };
    const QString catalan = law::rules()[0].text, galician = law::rules()[1].text,
                  finalPrices = law::rules()[2].text, includes = law::rules()[3].text;
    const struct
    {
        const char *provincia;
        Json menu;
        QStringList languages;
        QStringList told;
    } cases[] = {
        {"GIRONA", base, {}, {catalan}},
        {"BARCELONA", base, {"en", "ca"}, {}},
        {"LUGO", base, {"ca"}, {galician}},
        {"LUGO", base, {"gl"}, {}},
        {"MADRID", base, {}, {}},
        {"", base, {}, {}},
        {"MADRID", with("/precio", "según mercado"), {}, {finalPrices}},
        {"MADRID", with("/tiposPlato/0/platos/0/precio", "S/M"), {}, {finalPrices}},
        {"MADRID", with("/tiposPlato/0/platos/0/precio", "consultar"), {}, {finalPrices}},
        {"MADRID", with("/tiposPlato/0/platos/0/precio", ""), {}, {}},
        {"MADRID", with("/precio", "14,50 €"), {}, {}},
        {"MADRID", with("/incluye", Json::array()), {}, {includes}},
        {"MADRID", with("/precio", ""), {}, {}},
        {"TARRAGONA", with("/incluye", Json::array()), {"gl"}, {catalan, includes}},
    };
    for (const auto &c : cases) {
        QStringList told;
        for (const law::Notice &n :
             law::noticesFor(menuOf(c.menu), QString::fromUtf8(c.provincia), c.languages))
            told << n.text;
        EXPECT_EQ(told, c.told) << c.provincia << " " << c.menu.dump();
    }
    // a missing language's notice carries the language that mends it
    const auto notices = law::noticesFor(menuOf(base), QStringLiteral("LUGO"), {});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].language, "gl");
}

TEST(SharePicture, APhonePictureKeepsItsSizeAndALongMenuContinuesOnNumberedPages)
{
    const share::Sheet typical =
        share::sheetOf(typicalMenu(), QStringLiteral("Bar Tito"), {QStringLiteral("ca")}, {}, kThursday);
    EXPECT_EQ(typical.date, "jueves, 17 de diciembre de 2026 / dijous, 17 de desembre de 2026");
    EXPECT_EQ(typical.precio, QStringLiteral("Precio / Preu: 14,50\u00a0€"));
    EXPECT_EQ(typical.iva, "IVA incluido / IVA inclòs");
    EXPECT_EQ(typical.includes, QStringList({"Incluye pan y bebida", "Inclou pa i beguda"}));
    EXPECT_EQ(typical.legend, QStringList({"GLU  Gluten / Cereals que contenen gluten"}));
    for (const int height : {share::kPostHeight, share::kStoryHeight}) {
        const std::vector<QImage> pages = share::sheetImages(typical, height);
        ASSERT_FALSE(pages.empty()) << "the share module did not load";
        for (const QImage &page : pages)
            EXPECT_EQ(page.size(), QSize(share::kImageWidth, height));
    }
    // the story's taller page holds what the post's needs more pages for
    EXPECT_LE(share::sheetImages(typical, share::kStoryHeight).size(),
              share::sheetImages(typical, share::kPostHeight).size());

    // 200 dish types: more pages, every one full-sized, none of them blank at its foot or at its top
    Json big = Json{{"nombre", "Carta grande"}, {"tiposPlato", Json::array()}};
    for (int i = 1; i <= 200; ++i) {
        Json platos = Json::array();
        for (int j = 1; j <= 20; ++j)
            platos.push_back(Json{{"nombre", "Plato " + std::to_string(j)}, {"precio", "9"}});
        big["tiposPlato"].push_back(Json{{"nombre", "Tipo " + std::to_string(i)}, {"platos", platos}});
    }
    const share::Sheet bigSheet = share::sheetOf(menuOf(big), QStringLiteral("Bar Tito"), {}, {}, kThursday);
    const std::vector<QImage> pages = share::sheetImages(bigSheet, share::kPostHeight);
    // about 24 lines of 34 px type a page: the type was not shrunk to fit
    EXPECT_GT(pages.size(), 150u);
    const auto inked = [](const QImage &image, int top, int bottom) {
        const QRgb paper = image.pixel(image.width() / 2, 40);
        for (int y = top; y < bottom; ++y)
            for (int x = 80; x < image.width() - 80; ++x)
                if (image.pixel(x, y) != paper)
                    return true;
        return false;
    };
    for (size_t n : {size_t(1), pages.size() / 2, pages.size() - 1}) {
        EXPECT_TRUE(inked(pages[n], 72, 300)) << "page " << n + 1;
        // the page number in the corner at its foot
        EXPECT_TRUE(inked(pages[n], share::kPostHeight - 84, share::kPostHeight - 30)) << "page " << n + 1;
    }
}

// The largest difference on any colour channel of any pixel.
int channelDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 256;
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])),
                              std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))});
    }
    return worst;
}

TEST(SharePicture, EveryPageIsWrittenUnderItsNumberInTheColoursItWasDrawnIn)
{
    // a few pages in each size: three inks on the paper, so more blends than a PNG palette holds
    Json record = Json{{"nombre", "Carta"}, {"precio", "14,50"}, {"tiposPlato", Json::array()}};
    for (int i = 1; i <= 8; ++i) {
        Json platos = Json::array();
        for (int j = 1; j <= 6; ++j)
            platos.push_back(Json{{"nombre", "Plato " + std::to_string(i * 10 + j)},
                                  {"precio", "9,50"},
                                  {"alergenos", j % 2 ? Json::array({"Gluten", "Huevos"}) : Json::array()},
                                  {"traducciones", {{"ca", "Plat " + std::to_string(i * 10 + j)}}}});
        record["tiposPlato"].push_back(Json{{"nombre", "Tipo " + std::to_string(i)},
                                            {"platos", platos},
                                            {"traducciones", {{"ca", "Tipus " + std::to_string(i)}}}});
    }
    const model::Menu menu = menuOf(record);
    const QString bar = QStringLiteral("Bar Tito");
    const share::Sheet sheet = share::sheetOf(menu, bar, {QStringLiteral("ca")}, {}, kThursday);
    QTemporaryDir folder;
    const share::Pictures written = share::writePictures(sheet, menu, bar, kThursday, folder.path());
    ASSERT_EQ(written.error, QString());
    int files = 0;
    for (const auto &[height, suffix] : {std::pair{share::kPostHeight, QString()},
                                         std::pair{share::kStoryHeight, QStringLiteral("-historia")}}) {
        const std::vector<QImage> drawn = share::sheetImages(sheet, height);
        ASSERT_GE(drawn.size(), 3u) << "the menu should need a few pages " << height << " high";
        for (size_t n = 0; n < drawn.size(); ++n) {
            const QString name = share::imageFileName(bar, menu, kThursday, suffix, int(n) + 1);
            const QImage back(folder.filePath(name));
            ASSERT_FALSE(back.isNull()) << name.toStdString() << " is missing or unreadable";
            // a palette of 256: the paper, the inks and their blends within a few units, never another hue
            EXPECT_LE(channelDifference(back, drawn[n]), 4) << name.toStdString();
        }
        files += int(drawn.size());
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), files);
    // what goes to the clipboard is the first post page as written
    EXPECT_EQ(written.firstName, share::imageFileName(bar, menu, kThursday));
    EXPECT_EQ(channelDifference(written.first, QImage(folder.filePath(written.firstName))), 0);
}

class ShareQr : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveTools())
            GTEST_SKIP() << "zbar-tools or poppler-utils is not installed: scripts/setup installs them";
        ASSERT_TRUE(m_dir.isValid());
    }
    QTemporaryDir m_dir;
};

TEST_F(ShareQr, ThePosterAndEveryTableCardCarryACodeThatReadsAsTheAddress)
{
    const QString address = QStringLiteral("https://bar-tito.example/carta?dia=hoy");
    const share::Sheet sheet =
        share::sheetOf(typicalMenu(), QStringLiteral("Bar Tito"),
                       {QStringLiteral("ca"), QStringLiteral("en")}, address, kThursday);
    const QString pdf = m_dir.filePath(QStringLiteral("cartel.pdf"));
    ASSERT_EQ(share::writePosterPdf(sheet, pdf), QString());
    EXPECT_EQ(codesOn(pdf, 1), QStringList({address}));
    EXPECT_EQ(codesOn(pdf, 2), QStringList(8, address));
    const QString poster = pageText(pdf, 1);
    for (const char *expected :
         {"Bar Tito", "Menú del día / Menú del dia / Menu of the day", "14,50 €",
          "jueves, 17 de diciembre de 2026", "IVA incluido", "Incluye pan y bebida", "bar-tito.example/carta",
          "Escanea para ver la carta", "Scan to see the menu"})
        EXPECT_TRUE(poster.contains(QString::fromUtf8(expected)))
            << expected << " is not in: " << poster.toStdString();
    const QString cards = pageText(pdf, 2);
    EXPECT_EQ(cards.count(QStringLiteral("Escanea para ver la carta")), 8) << cards.toStdString();
    EXPECT_EQ(cards.count(QStringLiteral("Escaneja per veure la carta")), 8);
}

TEST_F(ShareQr, ThePrintedPageEndsWithTheCodeOnlyWhenTheBarHasAnAddress)
{
    const QString address = QStringLiteral("http://maps.example/?q=Bar+Tito");
    const QString pdf = m_dir.filePath(QStringLiteral("menu.pdf"));
    ASSERT_EQ(menus::writeMenuPdf(typicalMenu(), QStringLiteral("Bar Tito"), pdf, {}, address), QString());
    // at the foot of the menu, on its last page
    const int last = pageCount(pdf);
    ASSERT_GE(last, 1);
    EXPECT_EQ(codesOn(pdf, last), QStringList({address}));
    const QString text = pageText(pdf, last);
    EXPECT_TRUE(text.contains(address)) << text.toStdString();
    EXPECT_TRUE(text.contains("Escanea para ver la carta"));
    ASSERT_EQ(menus::writeMenuPdf(typicalMenu(), QStringLiteral("Bar Tito"), pdf, {}), QString());
    for (int page = 1; page <= pageCount(pdf); ++page) {
        EXPECT_EQ(codesOn(pdf, page), QStringList());
        EXPECT_FALSE(pageText(pdf, page).contains("Escanea"));
    }
}

TEST(ShareAddress, OnlyAnHttpAddressWithAHostIsKept)
{
    for (const char *accepted :
         {"https://bar-tito.example", "http://bar.example/carta?x=1", " https://a.es/ "})
        EXPECT_EQ(share::acceptedAddress(QString::fromUtf8(accepted)), QString::fromUtf8(accepted).trimmed());
    for (const char *refused : {"bar-tito.example", "ftp://bar.example", "https://", "https:///carta",
                                "mailto:a@b.es", "javascript:alert(1)", "https://bar tito.es", ""})
        EXPECT_EQ(share::acceptedAddress(QString::fromUtf8(refused)), QString()) << refused;
}

class ShareScreen : public ComposerFixture
{
protected:
    static share::ShareRow *rowOf(MenusState *s) { return s->findChild<share::ShareRow *>(); }
    // What the screen has a screen reader say, newest last.
    static QStringList spoken(QWidget *w)
    {
        QStringList out;
        for (QWidget *notice : w->window()->findChildren<QWidget *>(QStringLiteral("screenReaderNotice")))
            out << notice->accessibleName();
        return out;
    }
    static bool loaded(const char *library)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }
};

TEST_F(ShareScreen, AGironaBarIsToldCatalanIsMissingAndPostsThePictureFromTheClipboard)
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).removeRecursively();
    MenusState *s =
        open(QStringLiteral("b-girona"), {{QStringLiteral("bar"), QStringLiteral("Bar Tito")},
                                          {QStringLiteral("provincia"), QStringLiteral("GIRONA")}});
    share::ShareRow *row = rowOf(s);
    ASSERT_NE(row, nullptr);
    testsupport::type(s->nombreField(), QStringLiteral("Carta"));
    testsupport::type(s->precioField(), QStringLiteral("12"));
    EXPECT_FALSE(row->noticesPanel()->isVisible());

    testsupport::click(row->imageButton());
    ASSERT_TRUE(row->noticesPanel()->isVisible());
    const QString catalan = law::rules()[0].text, includes = law::rules()[3].text;
    EXPECT_TRUE(spoken(s).contains(QStringLiteral("Aviso: ") + catalan + QStringLiteral(" ") + includes))
        << spoken(s).join(" | ").toStdString();
    // the notice is no barrier: the picture is made all the same
    const QString name =
        QStringLiteral("menu-Bar-Tito-%1.png").arg(QDate::currentDate().toString(Qt::ISODate));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s->frame()->snackBarText().isEmpty(); }, 20000));
    EXPECT_EQ(s->frame()->snackBarText(),
              QStringLiteral("Imagen copiada y guardada en Imágenes como ") + name);
    EXPECT_TRUE(loaded("libqrencode"));
    EXPECT_TRUE(loaded("bar-client-share"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QImage saved(pictures + QLatin1Char('/') + name);
    EXPECT_EQ(saved.size(), QSize(1080, 1350));
    EXPECT_EQ(QImage(pictures + QStringLiteral("/menu-Bar-Tito-%1-historia.png")
                                    .arg(QDate::currentDate().toString(Qt::ISODate)))
                  .size(),
              QSize(1080, 1920));
    const QImage pasted = QGuiApplication::clipboard()->image();
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32));

    // Tab goes from the address field through the notices, under it, on to the print row
    row->addressField()->setFocus();
    QStringList stops;
    for (int k = 0; k < 5; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *at = QApplication::focusWidget();
        auto *button = qobject_cast<QAbstractButton *>(at);
        stops << (at->accessibleName().isEmpty() && button ? button->text() : at->accessibleName());
    }
    EXPECT_EQ(stops, QStringList({"Añadir Català", "Entendido: " + catalan, "Entendido: " + includes,
                                  "IMPRIMIR", "GUARDAR PDF"}));

    // one key adds Català: the page has it and its notice goes
    PieceButton *add = nullptr;
    for (PieceButton *b : row->noticesPanel()->findChildren<PieceButton *>())
        if (b->text() == "Añadir Català")
            add = b;
    ASSERT_NE(add, nullptr);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(s->printLanguages(), QStringList({"ca"}));
    EXPECT_TRUE(s->languageChoice()->box(QStringLiteral("ca"))->isChecked());
    EXPECT_EQ(settleLibrary(QStringLiteral("b-girona")).languages.chosen, QStringList({"ca"}));
    QStringList shown;
    for (QLabel *l : row->noticesPanel()->findChildren<QLabel *>())
        if (l->isVisible())
            shown << l->text();
    EXPECT_EQ(shown, QStringList({includes}));
    // the keys go on from the notice left
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Entendido: ") + includes);

    // dismissed, the includes notice is not shown again for this menu, before printing either
    PieceButton *dismiss = nullptr;
    for (PieceButton *b : row->noticesPanel()->findChildren<PieceButton *>())
        if (b->isVisible() && b->accessibleName() == QStringLiteral("Entendido: ") + includes)
            dismiss = b;
    ASSERT_NE(dismiss, nullptr);
    testsupport::click(dismiss);
    EXPECT_FALSE(row->noticesPanel()->isVisible());
    row->review();
    EXPECT_FALSE(row->noticesPanel()->isVisible());
    // another menu in the composer: due again
    s->useMenu(Json::parse(R"({"nombre":"Otra","precio":"10","tiposPlato":[]})"));
    row->review();
    EXPECT_TRUE(row->noticesPanel()->isVisible());
}

TEST_F(ShareScreen, ANoticesButtonsLookLikeTheRowsOtherButtons)
{
    MenusState *s = open(QStringLiteral("b-lugo"), {{QStringLiteral("bar"), QStringLiteral("Bar Tito")},
                                                    {QStringLiteral("provincia"), QStringLiteral("LUGO")}});
    share::ShareRow *row = rowOf(s);
    testsupport::type(s->nombreField(), QStringLiteral("Carta"));
    row->review();
    ASSERT_TRUE(row->noticesPanel()->isVisible());
    PieceButton *image = row->imageButton();
    QStringList seen;
    const auto fontOf = [](const QWidget *w) { return w->font().toString().toStdString(); };
    const auto colourOf = [](QColor c) { return c.name(QColor::HexArgb).toStdString(); };
    // the colour at the middle of a button's top edge, inside its rounded shape
    const auto fill = [&](PieceButton *b) {
        return colourOf(b->grab().toImage().pixelColor(b->width() / 2, 3));
    };
    for (PieceButton *b : row->noticesPanel()->findChildren<PieceButton *>()) {
        seen << b->text();
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_EQ(fontOf(b), fontOf(image));
        EXPECT_EQ(b->sizeHint().height(), image->sizeHint().height());
        EXPECT_EQ(colourOf(b->palette().color(QPalette::ButtonText)),
                  colourOf(image->palette().color(QPalette::ButtonText)));
        EXPECT_EQ(fill(b), fill(image));
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("Añadir Galego")) && seen.contains(QStringLiteral("Entendido")))
        << seen.join(" | ").toStdString();
}

TEST_F(ShareScreen, TheAddressIsRefusedAsTheFieldIsLeftUnlessItIsHttpWithAHostAndIsKeptForTheBar)
{
    MenusState *s = open(QStringLiteral("b-addr"), {{QStringLiteral("bar"), QStringLiteral("Bar Tito")}});
    share::ShareRow *row = rowOf(s);
    menus::MenuEdit *field = row->addressField();
    EXPECT_EQ(field->accessibleName(), "Dirección de la carta en internet");
    // the poster wants an address first: the owner is sent to the field
    testsupport::click(row->posterButton());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(s->frame()->snackBarText().startsWith("Escriba antes la dirección de la carta"));

    testsupport::type(field, QStringLiteral("ftp://bar-tito.example"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(row->addressError()->isVisible());
    EXPECT_TRUE(row->addressError()->text().contains("https://"))
        << row->addressError()->text().toStdString();
    EXPECT_TRUE(spoken(s).contains(row->addressError()->text()));
    EXPECT_EQ(settleLibrary(QStringLiteral("b-addr")).menuAddress, QString());

    field->setFocus();
    testsupport::retype(field, QStringLiteral("https://bar-tito.example/carta"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(row->addressError()->isVisible());
    EXPECT_EQ(settleLibrary(QStringLiteral("b-addr")).menuAddress, "https://bar-tito.example/carta");

    // kept on this computer for the bar: the composer opened again shows it
    s = open(QStringLiteral("b-addr"), {{QStringLiteral("bar"), QStringLiteral("Bar Tito")}});
    EXPECT_EQ(rowOf(s)->addressField()->text(), "https://bar-tito.example/carta");
    EXPECT_EQ(rowOf(s)->address(), "https://bar-tito.example/carta");
    // and never sent: the body is the menu's alone
    testsupport::type(s->nombreField(), QStringLiteral("Carta"));
    EXPECT_FALSE(sendAndTakeBody().contains("bar-tito.example"));
}

} // namespace
