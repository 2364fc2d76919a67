#include "my_app.h"
#include <QApplication>
int runApp(QApplication &app, MyApp &) { return app.exec(); }
