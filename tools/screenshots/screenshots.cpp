// Writes a PNG of every screen of the client into the folder given as the first argument.
#include "my_app.h"
#include "pages/inicio/inicio.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

namespace {

QDir outDir;
QWidget *window = nullptr;

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void shot(const QString &name)
{
    settle();
    const QString path = outDir.filePath(name + QStringLiteral(".png"));
    window->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bar-screenshots <folder>\n");
        return 2;
    }
    outDir = QDir(QString::fromLocal8Bit(argv[1]));
    outDir.mkpath(QStringLiteral("."));
    applyTheme(app);

    MyAppState state;
    window = state.build();
    window->show();
    auto *nav = window->findChild<Navigator *>();

    shot(QStringLiteral("inicio"));
    auto *home = qobject_cast<InicioState *>(nav->top());
    for (int cell : {1, 2, 4, 5, 7})
        home->cellButton(cell)->click();
    shot(QStringLiteral("inicio-winner"));
    home->frame()->openDrawer();
    shot(QStringLiteral("drawer"));

    for (const auto &[route, builder] : nav->routes()) {
        if (route == QLatin1String("inicio"))
            continue;
        nav->pushNamed(route);
        shot(route);
    }
    delete window;
    return 0;
}
