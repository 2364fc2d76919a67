#include "my_app.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("bar-client"));
    QApplication::setApplicationName(QStringLiteral("bar-client"));
    return runApp(app, MyApp());
}
