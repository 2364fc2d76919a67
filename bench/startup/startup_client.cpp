// The client's own start (theme, frame, route table, home screen), ending at its first frame.
// With --then-load-http it also does what the client does right after that frame: Qt's Spanish
// catalogue installed and the HTTP module loaded.
#include "first_paint.h"
#include "my_app.h"
#include "providers/app_services.h"
#include "providers/http_post.h"

#include <QScrollArea>

#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppServices services;
    QApplication::setOrganizationName(QStringLiteral("bar-client"));
    QApplication::setApplicationName(QStringLiteral("bar-client"));
    applyTheme(app);
    MyAppState state;
    std::unique_ptr<QWidget> window(state.build());
    // the home body is the last thing painted in the first frame
    const bool thenLoad = QCoreApplication::arguments().contains(QStringLiteral("--then-load-http"));
    FirstPaint watch(window->findChild<QWidget *>(QStringLiteral("inicioBody")), [thenLoad] {
        if (thenLoad && (!installQtSpanish() || !loadHttp().isEmpty()))
            std::exit(1);
    });
    window->show();
    return app.exec();
}
