// USUARIO's ACTUALIZAR against a service that holds its replies: what the owner types while an update
// travels, and two presses whose replies come in either order.
#include "held_server.h"

#include "pages/usuario/usuario.h"
#include "providers/memory_stores.h"
#include "providers/settle.h"
#include "support/log_capture.h"
#include "support/typing.h"
#include "utils/form_field.h"
#include "utils/widgets.h"

#include <QLabel>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray updated(const char *nombre, const char *alta, const char *mensaje)
{
    return HeldServer::reply(
        QStringLiteral(
            R"({"status":"success","mensaje":"%3","user":[{"_id":"u1","nombre":"%1","tel":"611","alta":"%2"}]})")
            .arg(QString::fromUtf8(nombre), alta, QString::fromUtf8(mensaje))
            .toUtf8());
}

void answer(QTcpSocket *held, const QByteArray &raw)
{
    held->write(raw);
    held->disconnectFromHost();
}

class UpdatePressesTest : public ::testing::Test
{
protected:
    // A signed-in owner opens USUARIO.
    void open()
    {
        testsupport::registerSecret(QStringLiteral("tok-presses-1"));
        ASSERT_TRUE(settled(
            session.store.saveLogin(QStringLiteral("tok-presses-1"),
                                    Json::parse(R"({"_id":"u1","nombre":"Eva","tel":"611","alta":"2023"})"),
                                    session.store.generation())));
        usuario = std::make_unique<UsuarioState>(ServiceClient(session.store, server.baseUrl()));
        usuario->resize(480, 700);
        usuario->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return usuario->fieldsArea()->isVisible(); }, 5000));
    }

    // Presses ACTUALIZAR and hands back the connection of its call, its reply held.
    QTcpSocket *actualizar()
    {
        testsupport::click(usuario->actualizarButton());
        return server.waitForHeld(1) ? server.takeHeld() : nullptr;
    }
    Json lastBody() const { return Json::parse(server.bodies().last().toStdString()); }
    bool shows(const QString &mensaje) const
    {
        return QTest::qWaitFor([&] { return usuario->messageLine()->text() == mensaje + u' '; }, 5000);
    }
    QString stored(const char *key)
    {
        return textMember(valueOf(session.store.readUser()).value_or(Json()), key);
    }

    HeldServer server;
    MemorySession session;
    std::unique_ptr<UsuarioState> usuario;
};

TEST_F(UpdatePressesTest, WhatIsTypedWhileTheUpdateTravelsStaysAndGoesWithTheNextPress)
{
    ASSERT_NO_FATAL_FAILURE(open());
    QTcpSocket *held = actualizar();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(lastBody().value("nombre", ""), "Eva");
    testsupport::type(usuario->nombreField()->edit(), QStringLiteral(" Ruiz"));

    answer(held, updated("Eva", "2024", "Datos actualizados"));
    ASSERT_TRUE(shows(QStringLiteral("Datos actualizados")));
    EXPECT_EQ(usuario->nombreField()->text(), QStringLiteral("Eva Ruiz"));
    EXPECT_EQ(textMember(usuario->user(), "nombre"), QStringLiteral("Eva Ruiz"));
    EXPECT_EQ(usuario->summaryLine()->text(),
              UsuarioState::summary(Json{{"nombre", "Eva Ruiz"}, {"tel", "611"}}));
    // what was not typed since the press is the service's
    EXPECT_EQ(textMember(usuario->user(), "alta"), QStringLiteral("2024"));
    // the store keeps what the service holds; the typed name is not sent yet
    EXPECT_EQ(stored("nombre"), QStringLiteral("Eva"));
    EXPECT_EQ(stored("alta"), QStringLiteral("2024"));

    ASSERT_NE(actualizar(), nullptr);
    const Json body = lastBody();
    EXPECT_EQ(body.value("nombre", ""), "Eva Ruiz");
    EXPECT_EQ(body.value("alta", ""), "2024");
    EXPECT_EQ(body.value("_id", ""), "u1");
}

// The name corrected and ACTUALIZAR pressed again before the first reply: whichever reply comes
// last, the screen and the store keep the second press's result.
TEST_F(UpdatePressesTest, TheNewerPressKeepsItsResultWhateverOrderTheRepliesCome)
{
    for (const bool newestFirst : {false, true}) {
        SCOPED_TRACE(newestFirst ? "newest reply first" : "oldest reply first");
        ASSERT_NO_FATAL_FAILURE(open());
        QTcpSocket *older = actualizar();
        ASSERT_NE(older, nullptr);
        testsupport::type(usuario->nombreField()->edit(), QStringLiteral(" Ruiz"));
        QTcpSocket *newer = actualizar();
        ASSERT_NE(newer, nullptr);
        EXPECT_EQ(lastBody().value("nombre", ""), "Eva Ruiz");

        testsupport::LogCapture log;
        const QByteArray first = updated("Eva", "primera", "Primera actualización");
        const QByteArray second = updated("Eva Ruiz", "segunda", "Segunda actualización");
        answer(newestFirst ? newer : older, newestFirst ? second : first);
        ASSERT_TRUE(shows(newestFirst ? QStringLiteral("Segunda actualización")
                                      : QStringLiteral("Primera actualización")));
        answer(newestFirst ? older : newer, newestFirst ? first : second);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !usuario->hasPendingCalls(); }, 5000));
        QCoreApplication::processEvents();

        EXPECT_EQ(usuario->messageLine()->text(), QStringLiteral("Segunda actualización "));
        EXPECT_EQ(textMember(usuario->user(), "alta"), QStringLiteral("segunda"));
        EXPECT_EQ(textMember(usuario->user(), "mensaje"), QStringLiteral("Segunda actualización"));
        EXPECT_EQ(usuario->summaryLine()->text(),
                  UsuarioState::summary(Json{{"nombre", "Eva Ruiz"}, {"tel", "611"}}));
        EXPECT_EQ(stored("alta"), QStringLiteral("segunda"));
        EXPECT_EQ(stored("nombre"), QStringLiteral("Eva Ruiz"));
        EXPECT_EQ(log.console().filter("this reply is not stored").size(), newestFirst ? 1 : 0)
            << log.console().join('\n').toStdString();
    }
}

} // namespace
