#pragma once

#include "utils/navigator.h"

#include <memory>

class QApplication;
class MyAppState;

// The root of the client. It has no data; its state builds the application frame once.
class MyApp
{
public:
    std::unique_ptr<MyAppState> createState() const;
};

class MyAppState
{
public:
    static constexpr const char *kTitle = "Delivery app title";
    static constexpr const char *kInitialRoute = "inicio";

    // The application frame: theme, title, route table, and the initial route opened.
    // The caller owns the returned window.
    QWidget *build();
};

// The seven routes, in the order they are declared.
RouteTable routeTable();

// Applies the theme to the whole application: fonts, primary colour, locale, title.
void applyTheme(QApplication &app);

// Builds the frame of `root`, shows it and runs the event loop.
int runApp(QApplication &app, const MyApp &root);
