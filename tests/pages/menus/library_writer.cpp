// A second client's menu library, in a process of its own:
//   library_writer ORGANIZATION APPLICATION IDBAR TAG SENT
// For each of SENT menus it saves twenty drafts, as a composer does while typing, then keeps the menu
// "TAG n" as sent, each operation done before the next is asked.
#include "providers/app_services.h"
#include "providers/menu_library.h"

#include <QCoreApplication>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppServices services;
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    QCoreApplication::setOrganizationName(args[1]);
    QCoreApplication::setApplicationName(args[2]);
    QStandardPaths::setTestModeEnabled(true);
    const MenuLibrary library(Json(toStd(args[3])));
    auto menu = [](const QString &nombre) {
        model::Menu m;
        m.nombre = nombre;
        return m;
    };
    for (int n = 0; n < args[5].toInt(); ++n) {
        for (int draft = 0; draft < 20; ++draft) {
            library.saveDraft(menu(args[4] + QStringLiteral(" borrador")), QDateTime::currentDateTimeUtc());
            services.settleLibrary();
        }
        library.addSent(menu(QStringLiteral("%1 %2").arg(args[4]).arg(n)), QDateTime::currentDateTimeUtc());
        services.settleLibrary();
    }
    return 0;
}
