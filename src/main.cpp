#include "my_app.h"
#include "providers/app_config.h"
#include "utils/command_line.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication::setOrganizationName(QString::fromLatin1(AppConfig::kOrganization));
    QApplication::setApplicationName(QString::fromLatin1(AppConfig::kApplication));
    QApplication::setApplicationVersion(QStringLiteral(BAR_VERSION));
    if (const std::optional<int> status = handleCommandLine(argc, argv))
        return *status;
    // the desktop entry is named after the application id, not after the program
    QGuiApplication::setDesktopFileName(QStringLiteral(BAR_APP_ID));
    QApplication app(argc, argv);
    // a refused setting is reported now, not at the first call
    AppConfig::serviceBaseUrl();
    return runApp(app, MyApp());
}
