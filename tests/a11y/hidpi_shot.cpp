// Writes the home screen and the registration screen (a refused form) at a scale factor of 2,
// to look at whether text and icons stay crisp: hidpi_shot [folder], default /tmp/bar-hidpi.
#include "my_app.h"
#include "pages/registro/registro.h"
#include "providers/app_services.h"
#include "utils/form_field.h"
#include "utils/widgets.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    // both must be set before the application object exists
    qputenv("QT_SCALE_FACTOR", "2");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppServices services;
    applyTheme(app);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/bar-hidpi"));
    QDir().mkpath(dir.path());

    std::unique_ptr<QWidget> window(MyAppState().build());
    window->show();
    QTest::qWait(100);
    auto *nav = window->findChild<Navigator *>();
    auto shot = [&](const char *name) {
        QTest::qWait(100);
        const QPixmap pixmap = window->grab();
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral("@2x.png"));
        pixmap.save(path);
        std::printf("%s: %dx%d pixels, device pixel ratio %.1f\n", qPrintable(path), pixmap.width(),
                    pixmap.height(), pixmap.devicePixelRatio());
    };
    shot("inicio");

    // the registration screen touches neither the service nor the session until its form is valid
    auto *registro = qobject_cast<RegistroState *>(nav->pushNamed(QStringLiteral("registro")));
    QTest::keyClicks(registro->emailField()->edit(), QStringLiteral("ana@"));
    QTest::keyClicks(registro->nombreField()->edit(), QStringLiteral("Ana Perez"));
    registro->registroButton()->click();
    shot("registro");
    return 0;
}
