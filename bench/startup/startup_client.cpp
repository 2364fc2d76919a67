// The client's own start (theme, frame, route table, home screen), ending at its first frame.
#include "first_paint.h"
#include "my_app.h"

#include <QScrollArea>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("bar-client"));
    QApplication::setApplicationName(QStringLiteral("bar-client"));
    applyTheme(app);
    MyAppState state;
    std::unique_ptr<QWidget> window(state.build());
    // the home body is the last thing painted in the first frame
    FirstPaint watch(window->findChild<QWidget *>(QStringLiteral("inicioBody")));
    window->show();
    return app.exec();
}
