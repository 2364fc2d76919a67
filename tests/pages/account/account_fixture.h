#pragma once

#include "my_app.h"
#include "providers/session_store.h"
#include "support/log_capture.h"
#include "support/stand_in.h"
#include "utils/form_field.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <QFuture>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace account_test {

// Waits for a pending store operation without blocking the event loop.
template <class T> T settle(QFuture<T> f)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 10000));
    if constexpr (!std::is_void_v<T>)
        return f.result();
}

inline QString storedToken() { return settle(SessionStore::instance().readToken()); }
inline std::optional<Json> storedUser() { return settle(SessionStore::instance().readUser()); }
inline void signOut() { settle(SessionStore::instance().clear()); }
inline void store(const QString &token, const Json &user)
{
    testsupport::registerSecret(token);
    settle(SessionStore::instance().saveLogin(token, user, SessionStore::instance().generation()));
}

// The client's window, with the stand-in behind it; screens are opened by route as the drawer does.
struct Client
{
    Client()
    {
        testsupport::StandIn::shared();
        nav.resize(480, 820);
        nav.show();
    }

    template <class State> State *open(const QString &route, const QVariantMap &arguments = {})
    {
        auto *state = qobject_cast<State *>(nav.pushNamed(route, arguments));
        EXPECT_NE(state, nullptr) << route.toStdString();
        // let the new screen take its geometry before anything is clicked
        QCoreApplication::processEvents();
        return state;
    }

    Navigator nav{routeTable()};
};

// Types as a person does; characters beyond ASCII go as text-only key events.
inline void type(FormField *field, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClicks(field->edit(), QString(ch));
        else
            QTest::sendKeyEvent(QTest::Click, field->edit(), Qt::Key_unknown, QString(ch), {});
    }
}
inline void press(PieceButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
inline void pressReturn(FormField *field) { QTest::keyClick(field->edit(), Qt::Key_Return); }

// Waits until the message line shows `text` and one blank.
inline bool showsMessage(QLabel *line, const QString &text)
{
    return QTest::qWaitFor([&] { return line->isVisible() && line->text() == text + u' '; }, 10000);
}

// With BAR_SHOTS set, writes a picture of `w` there, for a person to compare with the design.
inline void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("BAR_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

inline QString snackBar(ScreenState *state) { return state->frame()->snackBarText(); }

} // namespace account_test
