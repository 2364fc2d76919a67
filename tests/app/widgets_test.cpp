#include "utils/icons.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Pieces, ButtonsReadOnPressedAtThePress)
{
    Widgets pieces;
    using Builder = PieceButton *(Widgets::*)(const Options &) const;
    const std::pair<const char *, Builder> builders[] = {
        {"buttonPage", &Widgets::buttonPage},
        {"buttonMenu", &Widgets::buttonMenu},
        {"btnRaya", &Widgets::btnRaya},
    };
    for (const auto &[name, build] : builders) {
        SCOPED_TRACE(name);
        int first = 0, second = 0;
        Options options = makeOptions({{"textButton", QStringLiteral("OK")},
                                       {"onPressed", callback([&] { ++first; })}});
        std::unique_ptr<PieceButton> button((pieces.*build)(options));
        EXPECT_EQ(button->text(), QStringLiteral("OK"));
        QTest::mouseClick(button.get(), Qt::LeftButton);
        options->insert("onPressed", callback([&] { ++second; }));
        QTest::mouseClick(button.get(), Qt::LeftButton);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);

        // without an operation the button stays enabled and a press does nothing
        options->remove("onPressed");
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button.get(), Qt::LeftButton);
        EXPECT_EQ(first + second, 2);
    }
}

TEST(Pieces, SizesAndLabels)
{
    Widgets pieces;
    std::unique_ptr<PieceButton> cell(pieces.btnRaya(makeOptions({{"textButton", QString()}})));
    EXPECT_EQ(cell->text(), QString());
    EXPECT_EQ(cell->sizeHint(), QSize(100, 100));
    std::unique_ptr<PieceButton> menu(pieces.buttonMenu(makeOptions({{"textButton", QStringLiteral("INICIO")}})));
    EXPECT_GE(menu->sizeHint().width(), 88);
    EXPECT_GE(menu->sizeHint().height(), 36);
    EXPECT_EQ(menu->font().pixelSize(), 12);
    EXPECT_TRUE(menu->font().bold());
}

// The icon font ships inside the binary: a machine without it (or with another version) draws the same.
TEST(Pieces, IconsDrawFromTheEmbeddedFont)
{
    const QFont font = Icons::font(24);
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/fonts/BarClientIcons.ttf")))
        << "the resource was left out of the link";
    bool loaded = false;
    for (int id = 0; id < 8 && !loaded; ++id)
        loaded = QFontDatabase::applicationFontFamilies(id).contains(font.family());
    EXPECT_TRUE(loaded) << font.family().toStdString() << " is not the embedded font";

    // the embedded font holds only the glyphs the client names; each must be there
    const QRawFont raw = QRawFont::fromFont(font);
    for (const QString *glyph :
         {&Icons::menu, &Icons::email, &Icons::lock, &Icons::person, &Icons::phone, &Icons::home, &Icons::edit,
          &Icons::remove, &Icons::send, &Icons::addCircle, &Icons::addCircleOutline, &Icons::locationCity,
          &Icons::euro, &Icons::restaurant, &Icons::markunreadMailbox, &Icons::cancel, &Icons::vpnKey,
          &Icons::phoneAndroid})
        EXPECT_TRUE(raw.supportsCharacter(glyph->at(0))) << std::hex << int(glyph->at(0).unicode());
}

TEST(Pieces, AppBarLeadingWidth)
{
    Widgets pieces;
    for (const auto &[width, expected] : {std::pair{QVariant(), kDefaultLeadingWidth}, {QVariant(80), 80}}) {
        Options options = makeOptions({{"title", QStringLiteral("LOGIN")}, {"iconAppBar", Icons::menu}});
        if (width.isValid())
            options->insert("leadingWidth", width);
        std::unique_ptr<QWidget> bar(pieces.appbar(options));
        bar->resize(400, 50);
        bar->show();
        QWidget *leading = bar->findChild<QWidget *>("appbarLeading")->parentWidget();
        EXPECT_EQ(leading->width(), expected);
    }
}

TEST(Pieces, SnackBarShowsForFourSeconds)
{
    ScreenFrame frame;
    frame.resize(400, 600);
    frame.show();
    frame.showSnackBar(QStringLiteral("Enviando datos"));
    EXPECT_EQ(frame.snackBarText(), QStringLiteral("Enviando datos"));
    // a timer never fires early; a loaded machine may make it late
    QTest::qWait(ScreenFrame::kSnackBarMs - 500);
    EXPECT_EQ(frame.snackBarText(), QStringLiteral("Enviando datos"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.snackBarText().isEmpty(); }, 5000));
}

} // namespace
