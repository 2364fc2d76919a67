// Resident memory of the whole client while the drawer opens screen after screen, as an owner does
// all day: the six drawer entries in turn, through the real window, offscreen.
// Run: QT_QPA_PLATFORM=offscreen <build>/bench/navigation/navigation_memory [presses]
#include "my_app.h"
#include "providers/app_services.h"
#include "utils/log.h"
#include "utils/menu.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Lets what the last press started finish, and what it let go be freed.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppServices services;
    applyTheme(app);
    applog::setSink([](applog::Channel, const QString &) {});
    const int presses = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;

    std::unique_ptr<QWidget> window(MyAppState().build());
    auto *nav = window->findChild<Navigator *>();
    window->show();
    settle();

    // the six entries in turn, or those named in NAV_ROUTES (comma-separated) to find what costs
    QStringList routes = {"inicio", "login", "registro", "usuario", "bares", "misbares"};
    if (qEnvironmentVariableIsSet("NAV_ROUTES"))
        routes = qEnvironmentVariable("NAV_ROUTES").split(u',');
    std::printf("presses  rss_MiB  screens_alive  ms_per_press\n");
    QElapsedTimer clock;
    clock.start();
    for (int press = 1; press <= presses; ++press) {
        ScreenFrame *frame = nav->top()->frame();
        frame->openDrawer();
        const QString &route = routes[press % routes.size()];
        Menu::entry(frame->drawer(), route)->click();
        settle();
        if (press == 10 || press == 100 || press == presses) {
            const qint64 ms = clock.elapsed();
            std::printf(
                "%7d  %7.1f  %13lld  %12.2f\n", press, residentMiB(),
                static_cast<long long>(nav->findChildren<ScreenState *>(Qt::FindDirectChildrenOnly).size()),
                double(ms) / press);
            std::fflush(stdout);
        }
    }
    return 0;
}
