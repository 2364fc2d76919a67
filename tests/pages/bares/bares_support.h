#pragma once

#include "providers/session_store.h"
#include "support/printing.h"
#include "support/stand_in.h"
#include "utils/json.h"

#include <QDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>


namespace bares_test {

// A fresh account at the stand-in, signed in as the client would be.
struct Account
{
    Json user;
    QString token;

    static Account signedIn()
    {
        auto &service = testsupport::StandIn::shared();
        const QString email = testsupport::uniqueEmail(QStringLiteral("bares"));
        Account a;
        a.user = service.signIn(email, service.registerAccount(email));
        a.token = textMember(a.user, "token");
        a.saveSession(a.token);
        return a;
    }

    void saveSession(const QString &withToken) const
    {
        const QFuture<void> saved =
            SessionStore::instance().saveLogin(withToken, user, SessionStore::instance().generation());
        EXPECT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 10000));
    }

    // What the service holds for this user now.
    Json storedBars() const
    {
        return testsupport::StandIn::shared().post(QStringLiteral("/misbares"), user, token)["bares"];
    }

    Json addBar(const Json &bar) const
    {
        return testsupport::StandIn::shared().post(QStringLiteral("/registrobar"), bar, token)["bares"][0];
    }
};

// With BARES_SCREENSHOTS=<dir>, writes what `w` shows to <dir>/<name>.png.
inline void screenshot(QWidget *w, const char *name)
{
    const QString dir = qEnvironmentVariable("BARES_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QTest::qWait(50); // let pending layouts settle
    w->grab().save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

} // namespace bares_test
