#include "my_app.h"
#include "providers/app_config.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(AppConfig::kOrganization));
    QApplication::setApplicationName(QString::fromLatin1(AppConfig::kApplication));
    // a refused setting is reported now, not at the first call
    AppConfig::serviceBaseUrl();
    return runApp(app, MyApp());
}
