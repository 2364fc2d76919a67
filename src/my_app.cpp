#include "my_app.h"

#include "pages/bares/bares.h"
#include "pages/bares/misbares.h"
#include "pages/inicio/inicio.h"
#include "pages/login/login.h"
#include "pages/menus/menus.h"
#include "pages/registro/registro.h"
#include "pages/usuario/usuario.h"
#include "providers/app_services.h"
#include "providers/http_post.h"
#include "utils/colors.h"
#include "utils/log.h"
#include "utils/text_fields.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

std::unique_ptr<MyAppState> MyApp::createState() const
{
    return std::make_unique<MyAppState>();
}

RouteTable routeTable()
{
    return {
        {QStringLiteral("inicio"), [] { return std::make_unique<Inicio>(); }},
        {QStringLiteral("registro"), [] { return std::make_unique<Registro>(); }},
        {QStringLiteral("login"), [] { return std::make_unique<Login>(); }},
        {QStringLiteral("usuario"), [] { return std::make_unique<Usuario>(); }},
        {QStringLiteral("bares"), [] { return std::make_unique<Bares>(); }},
        {QStringLiteral("misbares"), [] { return std::make_unique<Misbares>(); }},
        {QStringLiteral("menus"), [] { return std::make_unique<Menus>(); }},
    };
}

void applyTheme(QApplication &app)
{
    QApplication::setApplicationDisplayName(QString::fromUtf8(MyAppState::kTitle));
    // Arial where installed, otherwise its metric twin Liberation Sans; named directly, because a
    // family the toolkit cannot find costs a fontconfig fallback search for every new font
    const QStringList installed = QFontDatabase::families();
    QFont font(!installed.contains(QStringLiteral("Arial")) &&
                       installed.contains(QStringLiteral("Liberation Sans"))
                   ? QStringLiteral("Liberation Sans")
                   : QStringLiteral("Arial"));
    font.setPixelSize(14);
    QApplication::setFont(font);

    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::WindowText, QColor::fromRgb(0x1C1B1F));
    pal.setColor(QPalette::Text, QColor::fromRgb(0x1C1B1F));
    pal.setColor(QPalette::Highlight, kPrimaryColor);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Link, kPrimaryColor);
    QApplication::setPalette(pal);

    // the toolkit's formats follow US English; its labels are Spanish (installQtSpanish)
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QTranslator *installQtSpanish()
{
    auto *translator = new QTranslator(qApp);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        applog::dev(QStringLiteral("Qt's Spanish texts: no qtbase_es catalogue in %1").arg(folder));
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

QWidget *MyAppState::build()
{
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("appWindow"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator(routeTable(), window);
    layout->addWidget(navigator);
    // the window says which screen is open; a screen reader hears it at the start and after each dialog
    QObject::connect(navigator, &Navigator::pushed, window, [window](const QString &, ScreenState *state) {
        window->setWindowTitle(state->accessibleName());
        // as the platform shows it; a screen reader takes the window's own name, without the application's
        window->setAccessibleName(state->accessibleName() + QStringLiteral(" — ") +
                                  QString::fromUtf8(MyAppState::kTitle));
    });
    navigator->pushNamed(QString::fromLatin1(kInitialRoute));
    // room for the whole home screen: title shape, board and the result text under it
    window->resize(560, 700);
    return window;
}

namespace {

// Runs `work` once `window` has painted its first frame, while the user takes in the home screen.
class AfterFirstFrame : public QObject
{
public:
    AfterFirstFrame(QWidget *window, std::function<void()> work)
        : QObject(window), m_window(window), m_work(std::move(work))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // the frame's widgets paint one after the other within one event; any of them will do
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == m_window || m_window->isAncestorOf(static_cast<QWidget *>(watched)))) {
            qApp->removeEventFilter(this);
            // the frame is painted and shown within this event; the work waits for the next turn
            QTimer::singleShot(0, this, [this] {
                m_work();
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_work;
};

} // namespace

int runApp(QApplication &app, const MyApp &root)
{
    applyTheme(app);
    // made before the screens that use it and gone after them: its end is the quit
    AppServices services;
    std::unique_ptr<MyAppState> state = root.createState();
    std::unique_ptr<QWidget> window(state->build());
    // Loaded after the first frame, the HTTP module neither slows the start nor the first call; nor
    // does Qt's Spanish catalogue (a file read, though only Qt's dialogs and menus use it). The home
    // screen has no text field to mend before then.
    new AfterFirstFrame(window.get(), [] {
        installQtSpanish();
        loadHttp();
        a11y::mendTextFields();
    });
    window->show();
    const int code = app.exec();
    // the screens save what they hold as they go, and the last of it as they close
    window.reset();
    return code;
}
