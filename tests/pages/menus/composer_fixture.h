#pragma once

// The composer as the owner meets it: opened for a bar, shown and active, against the scripted service
// of LibraryFixture (or another), with its library read; and what the tests of its areas share.
#include "pages/menus/library_fixture.h"
#include "pages/menus/menus.h"
#include "providers/session_store.h"
#include "support/typing.h"
#include "utils/icons.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>

#include <memory>

class ComposerFixture : public LibraryFixture
{
protected:
    void TearDown() override { m_state.reset(); }

    // The composer opened with `arguments`, talking to `client`; the screen before goes away first, as
    // when it is closed.
    MenusState *openWith(const QVariantMap &arguments, ServiceClient client)
    {
        m_state.reset();
        m_state = std::make_unique<MenusState>(arguments, std::move(client));
        m_state->resize(560, 760);
        m_state->show();
        m_state->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_state.get()));
        return m_state.get();
    }
    // The composer of `idBar` (and `more` route arguments: "bar", "provincia"), once its kept menus have
    // arrived unless `keptRead` is false.
    MenusState *open(const QString &idBar, QVariantMap more = {}, bool keptRead = true)
    {
        more.insert(QStringLiteral("idbar"), idBar);
        openWith(more, ServiceClient(SessionStore::instance(), QString::fromLatin1(m_server.baseUrl())));
        if (keptRead)
            settleLibrary(idBar);
        return m_state.get();
    }
    // Every library operation asked so far is done, and what it gave the screen has been applied.
    static MenuShelf settleLibrary(const QString &idBar)
    {
        const QFuture<MenuShelf> after = MenuLibrary(Json(toStd(idBar))).read();
        EXPECT_TRUE(QTest::qWaitFor([&] { return after.isFinished(); }, 10000));
        QCoreApplication::processEvents();
        return after.isFinished() ? after.result() : MenuShelf();
    }
    // Sends the menu and waits for the reply to reach the screen; the body as text, so a difference reads
    // in a failure.
    QString sendAndTakeBody()
    {
        const size_t before = m_server.received().size();
        const QString reply = QStringLiteral("recibido %1").arg(before + 1);
        testsupport::click(m_state->sendButton());
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_state->mensajeText() == reply; }, 10000));
        EXPECT_EQ(m_server.received().size(), before + 1);
        return QString::fromUtf8(m_server.received().back().body);
    }

    std::unique_ptr<MenusState> m_state;
};
