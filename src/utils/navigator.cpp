#include "utils/navigator.h"

#include "providers/service_call.h"
#include "utils/a11y.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/menu.h"
#include "utils/screen_frame.h"

#include <QFutureWatcher>
#include <QPixmapCache>
#include <QVBoxLayout>

ScreenState::ScreenState(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new ScreenFrame(this);
    layout->addWidget(m_frame);
    m_frame->setDrawer(Menu::getDrawer(m_frame));
}

void ScreenState::watch(const QFuture<void> &call)
{
    ++m_pending;
    auto *watcher = new QFutureWatcher<void>(this);
    // the watcher hears of the end on a later turn than the call's own continuations, so those have
    // all run by then
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (--m_pending == 0)
            emit callsSettled();
    });
    watcher->setFuture(call);
}

void ScreenState::showCallFailure(const ServiceError &error)
{
    applog::console(error.message());
    m_frame->showSnackBar(error.sentence());
}

void ScreenState::showReplyMessage(QFuture<Json> result, QString *mensaje, QWidget *line)
{
    live::onFailed<ServiceError>(live::then(std::move(result), this,
                                            [this, mensaje, line](const Json &r) {
                                                setState([&] { *mensaje = textMember(r, "mensaje"); });
                                                a11y::announce(line);
                                            }),
                                 this, [this](const ServiceError &e) { showCallFailure(e); });
}

Navigator::Navigator(RouteTable routes, QWidget *parent) : QStackedWidget(parent), m_routes(std::move(routes))
{
    setObjectName(QStringLiteral("navigator"));
}

ScreenState *Navigator::pushNamed(const QString &route, const QVariantMap &arguments)
{
    for (const auto &[name, builder] : m_routes) {
        if (name != route)
            continue;
        std::unique_ptr<Screen> screen = builder();
        ScreenState *state = screen->createState(arguments);
        state->setObjectName(route);
        ScreenState *covered = top();
        addWidget(state);
        setCurrentWidget(state);
        connect(state, &ScreenState::callsSettled, this, [this, state] {
            if (state != top())
                release(state);
        });
        if (covered && !covered->hasPendingCalls())
            release(covered);
        emit pushed(route, state);
        return state;
    }
    return nullptr;
}

void Navigator::release(ScreenState *state)
{
    removeWidget(state);
    // later: the press that pushed may still be running inside it
    state->deleteLater();
    // The style keeps what it drew (drop-down frames above all) under keys made from each widget's
    // palette, so nothing drawn for a freed screen serves again; left alone it fills the cache's 10 MiB.
    QPixmapCache::clear();
}

ScreenState *Navigator::top() const { return qobject_cast<ScreenState *>(currentWidget()); }

Navigator *Navigator::of(const QWidget *w)
{
    for (QWidget *p = const_cast<QWidget *>(w); p; p = p->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(p))
            return nav;
    return nullptr;
}
