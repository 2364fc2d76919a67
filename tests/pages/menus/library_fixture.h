#pragma once

// The menu library in the run's own test data folder, emptied before each test, and a scripted service
// whose replies are numbered ("recibido 1", "recibido 2", ...), so a test can wait for each send's.
#include "menu_records.h"
#include "providers/app_services.h"
#include "providers/menu_library.h"
#include "providers/scripted_server.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

// What the library keeps for `idBar`, once every operation asked before is done.
inline MenuShelf shelfOf(const QString &idBar)
{
    QFuture<MenuShelf> shelf = MenuLibrary(Json(toStd(idBar))).read();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shelf.isFinished(); }, 10000));
    return shelf.result();
}

// Every message said in the window's last seconds, the first first: each has its own notification.
inline QStringList saidLately(QWidget *window)
{
    QStringList all;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        if (i && i->role() == QAccessible::Notification)
            all << i->text(QAccessible::Name);
    }
    return all;
}

class LibraryFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override
    {
        AppServices::instance().settleLibrary();
        QDir(MenuLibrary::folder()).removeRecursively();
        std::vector<ScriptedServer::Reply> replies;
        for (int n = 1; n <= 30; ++n)
            replies.push_back(
                {200, "application/json",
                 R"({"status":"success","mensaje":"recibido )" + QByteArray::number(n) + "\"}"});
        m_server.script(std::move(replies));
    }

    ScriptedServer m_server;
};
