#pragma once

// Drives the client's own window as a person does: screens are opened from the drawer, fields are
// typed into key by key and buttons are clicked.

#include "my_app.h"
#include "providers/session_store.h"
#include "support/printing.h"
#include "support/stand_in.h"
#include "support/typing.h"
#include "utils/menu.h"
#include "utils/navigator.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFuture>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace e2e {

constexpr int kReplyMs = 10000;

// Waits for a pending store operation without blocking the event loop.
template <class T> T settle(QFuture<T> f)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, kReplyMs));
    if constexpr (!std::is_void_v<T>)
        return f.result();
}

using testsupport::click;
using testsupport::retype;
using testsupport::type;

// Waits until `label` shows `text` (a message line adds one blank after the message).
inline bool shows(QLabel *label, const QString &text)
{
    return QTest::qWaitFor([&] { return label->isVisible() && label->text() == text; }, kReplyMs);
}

// The client as it starts: the application frame with the home screen, shown and active.
struct Client
{
    Client()
    {
        testsupport::StandIn::shared();
        window->resize(560, 900);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    ScreenState *top() const { return nav->top(); }

    // The button that opens the drawer: the app bar's, or the home screen's own.
    QAbstractButton *menuButton() const
    {
        auto *b = top()->findChild<QAbstractButton *>(QStringLiteral("appbarLeading"));
        return b ? b : top()->findChild<QAbstractButton *>(QStringLiteral("icono"));
    }
    QAbstractButton *drawerEntry(const QString &route) const
    {
        return Menu::entry(top()->frame()->drawer(), route);
    }

    // Opens `route` through the menu button and the drawer entry of the screen on top.
    template <class State> State *open(const QString &route)
    {
        click(menuButton());
        EXPECT_TRUE(top()->frame()->isDrawerOpen());
        QAbstractButton *entry = drawerEntry(route);
        EXPECT_NE(entry, nullptr) << route.toStdString();
        if (!entry)
            return nullptr;
        click(entry);
        // let the new screen take its geometry before anything is clicked
        QCoreApplication::processEvents();
        auto *state = qobject_cast<State *>(top());
        EXPECT_NE(state, nullptr) << route.toStdString();
        return state;
    }

    std::unique_ptr<QWidget> window{MyAppState().build()};
    Navigator *nav = window->findChild<Navigator *>();
};

} // namespace e2e
