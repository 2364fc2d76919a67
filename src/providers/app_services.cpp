#include "providers/app_services.h"

#include "providers/menu_library.h"
#include "providers/platform_stores.h"
#include "providers/service_call.h"
#include "providers/session_store.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace {
AppServices *g_instance = nullptr;
}

AppServices::AppServices()
    : m_session(std::make_unique<SessionStore>(std::make_unique<KeychainStore>(),
                                               std::make_unique<SettingsPreferences>())),
      m_library(std::make_unique<LibraryWorker>()), m_decoding(std::make_unique<DecodingPool>())
{
    if (g_instance)
        qFatal("a second AppServices: there is one per process");
    // the session store and the library's timers are QObjects of the thread that owns them
    Q_ASSERT(!QCoreApplication::instance() ||
             QCoreApplication::instance()->thread() == QThread::currentThread());
    g_instance = this;
}

AppServices::~AppServices()
{
    // what can be cut short first, so the quit waits for it the least
    m_decoding.reset();
    // Qt's global pool: a PDF being written lays its page out with the application's fonts, which go
    // with the application object, before Qt itself would wait for the pool
    QThreadPool::globalInstance()->waitForDone();
    // the library's last changes are what the owner typed before closing the window
    m_library.reset();
    m_session.reset();
    g_instance = nullptr;
}

AppServices &AppServices::instance()
{
    if (!g_instance)
        qFatal("no AppServices: one is made where the application starts");
    return *g_instance;
}

void AppServices::settleLibrary()
{
    m_library->finish();
}
