#pragma once

#include "utils/navigator.h"

#include <memory>

class QApplication;
class QTranslator;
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
    // The application's name, which the platform adds to each window's title ("MIS BARES — Bares").
    static constexpr const char *kTitle = "Bares";
    static constexpr const char *kInitialRoute = "inicio";

    // The application frame: theme, title, route table, and the initial route opened.
    // The caller owns the returned window.
    QWidget *build();
};

// The seven routes, in the order they are declared.
RouteTable routeTable();

// Applies the theme to the whole application: fonts, primary colour, locale, title.
void applyTheme(QApplication &app);

// Qt's own texts in Spanish: the file and print dialogs, the print preview, a text field's context
// menu. Loads Qt's catalogue (Debian's qt6-translations-l10n) into the application: the translator,
// which the application owns; null, with a developer-log line, when it is not installed.
QTranslator *installQtSpanish();

// Builds the frame of `root`, shows it and runs the event loop.
int runApp(QApplication &app, const MyApp &root);
