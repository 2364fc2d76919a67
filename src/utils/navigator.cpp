#include "utils/navigator.h"

#include "utils/a11y.h"
#include "utils/call_failure.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/menu.h"
#include "utils/screen_frame.h"

#include <QAccessibleWidget>
#include <QFutureWatcher>
#include <QPixmapCache>
#include <QVBoxLayout>

ScreenState::ScreenState(QWidget *parent) : QWidget(parent)
{
    // named by its title when it is opened
    a11y::titled(this, QString());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new ScreenFrame(this);
    layout->addWidget(m_frame);
    m_frame->setDrawer([frame = m_frame] { return Menu::getDrawer(frame); });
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

void ScreenState::showCallFailure(const CallFailure &failure)
{
    applog::console(failure.message());
    m_frame->showSnackBar(failure.sentence());
}

void ScreenState::showReplyMessage(QFuture<Json> result, QString *mensaje, QWidget *line)
{
    // caught as std::exception: a continuation's handler cannot take an abstract type
    live::onFailed<std::exception>(live::then(std::move(result), this,
                                              [this, mensaje, line](const Json &r) {
                                                  setState([&] { *mensaje = textMember(r, "mensaje"); });
                                                  a11y::announce(line);
                                              }),
                                   this, [this](const std::exception &e) {
                                       const auto *failure = dynamic_cast<const CallFailure *>(&e);
                                       if (!failure)
                                           throw; // not a call's failure: it goes on as it came
                                       showCallFailure(*failure);
                                   });
}

namespace {

// Qt makes a stack of pages a layered pane, which Orca names at every move of the focus into it;
// the stack only holds the screens, so it is a filler that Orca passes over.
QAccessibleInterface *navigatorInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("Navigator") && object)
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Client);
    return nullptr;
}

} // namespace

Navigator::Navigator(RouteTable routes, QWidget *parent) : QStackedWidget(parent), m_routes(std::move(routes))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(navigatorInterface);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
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
        // heard as the focus enters it: its title, then its first control
        if (state->accessibleName().isEmpty())
            state->setAccessibleName(state->frame()->title());
        if (!(state->frame()->body() && a11y::focusFirstControl(state->frame()->body())))
            a11y::focusFirstControl(state);
        a11y::namedOnArrival(state);
        emit pushed(route, state);
        return state;
    }
    return nullptr;
}

void Navigator::release(ScreenState *state)
{
    removeWidget(state);
    // later: the press that pushed may still be running inside it, and a screen reader may still ask
    // about the control the focus left in it (the composer opened from a bar was silent)
    a11y::retireHeard(state);
    // The style keeps what it drew (drop-down frames above all) under keys made from each widget's
    // palette, so nothing drawn for a freed screen serves again; left alone it fills the cache's 10 MiB.
    QPixmapCache::clear();
}

ScreenState *Navigator::top() const
{
    return qobject_cast<ScreenState *>(currentWidget());
}

Navigator *Navigator::of(const QWidget *w)
{
    for (QWidget *p = const_cast<QWidget *>(w); p; p = p->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(p))
            return nav;
    return nullptr;
}
