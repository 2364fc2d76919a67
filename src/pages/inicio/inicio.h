#pragma once

#include "utils/json.h"
#include "utils/navigator.h"
#include "utils/widgets.h"

#include <array>

class QLabel;
class PieceButton;

// The home screen: three in a row for two players at one computer.
class Inicio : public Screen
{
public:
    ScreenState *createState(const QVariantMap &arguments) override;
};

class InicioState : public ScreenState
{
    Q_OBJECT
public:
    InicioState();

    // One accepted press of the player named `turno` ("player1"/"player2") on the cell `btnName`
    // ("btn1".."btn9").
    void buttonpressed(const QString &turno, const QString &btnName);

    const Json &player(const QString &name) const;
    const Json &cell(int number) const { return m_cells.at(size_t(number - 1)); }
    const QString &turno() const { return m_turno; }
    const QString &winnerText() const { return m_winnerText; }
    PieceButton *cellButton(int number) const { return m_buttons.at(size_t(number - 1)); }
    QLabel *resultLabel() const { return m_result; }

protected:
    void refresh() override;

private:
    QWidget *icono();
    QWidget *texthome();
    QWidget *circlehome();
    QWidget *board();
    Json &cellNamed(const QString &btnName);

    Json m_player1;
    Json m_player2;
    std::array<Json, 9> m_cells;
    QString m_turno = QStringLiteral("player1");
    QString m_winnerText;
    Widgets pieces;

    std::array<PieceButton *, 9> m_buttons{};
    QLabel *m_result = nullptr;
};
