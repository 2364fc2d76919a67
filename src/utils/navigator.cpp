#include "utils/navigator.h"

#include "providers/service_call.h"
#include "utils/log.h"
#include "utils/menu.h"
#include "utils/screen_frame.h"

#include <QVBoxLayout>

ScreenState::ScreenState(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new ScreenFrame(this);
    layout->addWidget(m_frame);
    m_frame->setDrawer(Menu::getDrawer(m_frame));
}

void ScreenState::showCallFailure(const ServiceError &error)
{
    applog::console(error.message());
    m_frame->showSnackBar(error.sentence());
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
        addWidget(state);
        setCurrentWidget(state);
        emit pushed(route, state);
        return state;
    }
    return nullptr;
}

ScreenState *Navigator::top() const { return qobject_cast<ScreenState *>(currentWidget()); }

Navigator *Navigator::of(const QWidget *w)
{
    for (QWidget *p = const_cast<QWidget *>(w); p; p = p->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(p))
            return nav;
    return nullptr;
}
