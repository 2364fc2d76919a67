#pragma once

class PieceButton;
class QString;
class QWidget;

// The side drawer every screen carries.
class Menu
{
public:
    // `context` is the frame the drawer will live in; its entries push routes from there.
    static QWidget *getDrawer(QWidget *context);
    // The entry of `drawer` that opens `route`; nullptr when there is none.
    static PieceButton *entry(const QWidget *drawer, const QString &route);
};
