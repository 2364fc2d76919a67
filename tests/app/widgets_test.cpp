#include "utils/icons.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <QImage>
#include <QPainter>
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

// Icons are drawn from outlines built into the program: every named one must be there, so that no
// machine (with or without an icon font installed) draws a blank in its place.
TEST(Pieces, EveryIconIsDrawnFromItsOutline)
{
    for (const QString *glyph :
         {&Icons::menu, &Icons::email, &Icons::lock, &Icons::person, &Icons::phone, &Icons::home, &Icons::edit,
          &Icons::remove, &Icons::send, &Icons::addCircle, &Icons::addCircleOutline, &Icons::locationCity,
          &Icons::euro, &Icons::restaurant, &Icons::markunreadMailbox, &Icons::cancel, &Icons::vpnKey,
          &Icons::phoneAndroid, &Icons::warning, &Icons::personOutline, &Icons::localBar,
          &Icons::localPostOffice}) {
        SCOPED_TRACE(QString::number(glyph->at(0).unicode(), 16).toStdString());
        const QRectF box = Icons::outline(*glyph, 24).boundingRect();
        EXPECT_GE(box.width(), 12);
        EXPECT_TRUE(QRectF(0, 0, 24, 24).contains(box)) << box.x() << "," << box.y() << " " << box.width();
    }
    EXPECT_TRUE(Icons::outline(QStringLiteral("\ue000"), 24).isEmpty()); // not named: nothing drawn

    // the menu icon's three bars, filled where they are and not between them, in place in its box
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        Icons::draw(p, image.rect(), Icons::menu, 24, Qt::red);
    }
    const auto alphaAt = [&](int y) { return qAlpha(image.pixel(20, 8 + y)); };
    for (int bar : {6, 12, 17}) // the bars cover rows 6-7, 11-12 and 16-17 of the 24-pixel icon
        EXPECT_GE(alphaAt(bar), 200) << bar;
    for (int gap : {3, 9, 14, 20})
        EXPECT_EQ(alphaAt(gap), 0) << gap;
    EXPECT_EQ(qAlpha(image.pixel(10, 14)), 0); // left of the bars' 3-pixel margin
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
