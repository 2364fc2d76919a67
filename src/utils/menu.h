#pragma once

class QWidget;

// The side drawer every screen carries.
class Menu
{
public:
    // `context` is the frame the drawer will live in; its entries push routes from there.
    static QWidget *getDrawer(QWidget *context);
};
