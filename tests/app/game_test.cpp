#include "pages/inicio/inicio.h"
#include "support/log_capture.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Game
{
    const char *name;
    std::vector<int> presses; // cells clicked, in order
    const char *marks;        // the nine marks after the presses, '.' for a free cell
    const char *winner;
    const char *turno;
    int consoleLines; // two per accepted press
};

QString marksOf(const InicioState &s)
{
    QString out;
    for (int i = 1; i <= 9; ++i) {
        const QString m = textMember(s.cell(i), "marca");
        out += m.isEmpty() ? QStringLiteral(".") : m;
    }
    return out;
}

TEST(Game, MoveSequences)
{
    const Game games[] = {
        {"first move", {5}, "....X....", "", "player2", 2},
        {"X wins the top row", {1, 4, 2, 5, 3}, "XXXOO....", "PLAYER1 is the winner !!", "player2", 10},
        {"X wins the middle row", {4, 1, 5, 2, 6}, "OO.XXX...", "PLAYER1 is the winner !!", "player2", 10},
        {"X wins the bottom row", {7, 1, 8, 2, 9}, "OO....XXX", "PLAYER1 is the winner !!", "player2", 10},
        {"X wins the left column", {1, 2, 4, 5, 7}, "XO.XO.X..", "PLAYER1 is the winner !!", "player2", 10},
        {"X wins the middle column", {2, 1, 5, 3, 8}, "OXO.X..X.", "PLAYER1 is the winner !!", "player2", 10},
        {"X wins the right column", {3, 1, 6, 2, 9}, "OOX..X..X", "PLAYER1 is the winner !!", "player2", 10},
        {"X wins the falling diagonal", {1, 2, 5, 3, 9}, "XOO.X...X", "PLAYER1 is the winner !!", "player2", 10},
        {"X wins the rising diagonal", {3, 1, 5, 2, 7}, "OOX.X.X..", "PLAYER1 is the winner !!", "player2", 10},
        {"O wins a diagonal", {1, 3, 2, 5, 9, 7}, "XXO.O.O.X", "PLAYER2 is the winner !!", "player1", 12},
        {"one move completes two lines", {2, 5, 3, 6, 4, 8, 7, 9, 1}, "XXXXOOXOO", "PLAYER1 is the winner !!",
         "player2", 18},
        {"a taken cell changes nothing", {1, 1}, "X........", "", "player2", 4},
        {"presses after a win are ignored", {1, 4, 2, 5, 3, 6, 9}, "XXXOO....", "PLAYER1 is the winner !!",
         "player2", 10},
        {"full board without winner keeps answering", {1, 2, 3, 5, 4, 6, 8, 7, 9, 1}, "XOXXOOOXX", "",
         "player2", 20},
    };
    for (const Game &g : games) {
        SCOPED_TRACE(g.name);
        InicioState screen;
        testsupport::LogCapture log;
        for (int cell : g.presses)
            QTest::mouseClick(screen.cellButton(cell), Qt::LeftButton);
        EXPECT_EQ(marksOf(screen).toStdString(), g.marks);
        EXPECT_EQ(screen.winnerText().toStdString(), g.winner);
        EXPECT_EQ(screen.turno().toStdString(), g.turno);
        EXPECT_EQ(log.console().size(), g.consoleLines);
        // what a person sees: the marks on the buttons and the result under the board
        for (int i = 1; i <= 9; ++i) {
            const QChar m = QLatin1Char(g.marks[i - 1]);
            EXPECT_EQ(screen.cellButton(i)->text(), m == u'.' ? QString() : QString(m));
        }
        EXPECT_EQ(screen.resultLabel()->text(),
                  QStringLiteral("          ") + QString::fromUtf8(g.winner) + QStringLiteral("\n          "));
        EXPECT_EQ(screen.resultLabel()->isVisibleTo(&screen), *g.winner != '\0');
    }
}

TEST(Game, ConsoleLinesAndValues)
{
    InicioState screen;
    testsupport::LogCapture log;
    QTest::mouseClick(screen.cellButton(5), Qt::LeftButton); // X
    QTest::mouseClick(screen.cellButton(1), Qt::LeftButton); // O
    QTest::mouseClick(screen.cellButton(5), Qt::LeftButton); // taken: O's turn stays
    EXPECT_EQ(log.console(), QStringList({"turno es igual a player2", " valor=  0 ", "turno es igual a player1",
                                          " valor=  10 ", "turno es igual a player1", " valor=  0 "}));
    EXPECT_EQ(screen.cell(5)["valor"], 0);
    EXPECT_EQ(screen.cell(1)["valor"], 10);
    EXPECT_EQ(screen.cell(9)["valor"], 9);
    EXPECT_EQ(screen.player(QStringLiteral("player2"))["marca"], "O");
}

TEST(Game, CellsAreNamedForScreenReaders)
{
    InicioState screen;
    QTest::mouseClick(screen.cellButton(4), Qt::LeftButton);
    EXPECT_EQ(screen.cellButton(4)->accessibleName(), QStringLiteral("Casilla 4 X"));
    EXPECT_EQ(screen.cellButton(9)->accessibleName(), QStringLiteral("Casilla 9"));
}

} // namespace
