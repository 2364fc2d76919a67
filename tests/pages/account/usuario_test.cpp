/*
 * Checks the screen that edits the signed-in user's name and telephone. The screen loads its
 * record from the session store, so a test prepares the store before opening it and waits for the
 * fields, or for a console line when there is no record. Edits change the screen's own copy and
 * its summary; the store follows only after the service accepts the update. The tests cover an
 * accepted update, a refused one followed by a second press, and a screen with no record.
 */
#include "account_fixture.h"
#include "pages/usuario/usuario.h"
#include "utils/text_form.h"

using namespace account_test;

namespace {

// Gives the summary text exactly as the screen lays it out, with its indents, line breaks and the
// blank after the name, since the tests compare it whole. A missing value is passed as the word
// null.
QString summaryOf(const QString &nombre, const QString &tel)
{
    return QStringLiteral("            nombre:%1 \n              tel:%2\n                ").arg(nombre, tel);
}

TEST(UsuarioScreen, EditsAndUpdatesTheStoredRecord)
{
    Client client;
    auto &service = testsupport::StandIn::shared();
    const QString email = testsupport::uniqueEmail(QStringLiteral("usuario"));
    // The inner call runs first: it creates the account and returns the password that signIn
    // needs.
    const Json record = service.signIn(email, service.registerAccount(email, QStringLiteral("Ana"), QStringLiteral("600")));
    const QString token = textMember(record, "token");
    store(token, record);

    // Capture has to start before the screen opens, because the record is written to the console
    // while loading.
    testsupport::LogCapture log;
    auto *usuario = client.open<UsuarioState>(QStringLiteral("usuario"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return usuario->fieldsArea()->isVisible(); }, 10000));
    EXPECT_EQ(usuario->nombreField()->text(), QStringLiteral("Ana"));
    EXPECT_EQ(usuario->telField()->text(), QStringLiteral("600"));
    EXPECT_EQ(usuario->summaryLine()->text(), summaryOf("Ana", "600"));
    // Before any reply the message line holds two blanks, not an empty text.
    EXPECT_EQ(usuario->messageLine()->text(), QStringLiteral("  "));
    shot(&client.nav, QStringLiteral("usuario_loaded"));
    EXPECT_TRUE(log.console().contains(textFormSafe(record)));

    // the summary follows each keystroke; the store does not
    QTest::keyClick(usuario->telField()->edit(), Qt::Key_7);
    // The key lands at the end of the loaded number: 600 becomes 6007, and the next key makes it
    // 60078.
    EXPECT_EQ(usuario->summaryLine()->text(), summaryOf("Ana", "6007"));
    QTest::keyClick(usuario->telField()->edit(), Qt::Key_8);
    EXPECT_EQ(usuario->summaryLine()->text(), summaryOf("Ana", "60078"));
    // The store still has the telephone 600 here, although the screen shows 60078.
    EXPECT_EQ(storedUser(), std::optional<Json>(record));

    // Drops what loading wrote, so the lines looked up below come from the update.
    log.clear();
    pressReturn(usuario->telField());
    ASSERT_TRUE(showsMessage(usuario->messageLine(), QStringLiteral("Datos actualizados")));
    EXPECT_EQ(textMember(usuario->user(), "tel"), QStringLiteral("60078"));
    EXPECT_EQ(textMember(usuario->user(), "_id"), textMember(record, "_id"));
    // After the reply the store takes the updated record, while the token stays the one from
    // signing in.
    EXPECT_EQ(storedUser(), std::optional<Json>(usuario->user()));
    EXPECT_EQ(storedToken(), token);
    const QStringList console = log.console();
    const qsizetype at = console.indexOf(QStringLiteral("usuario 64:"));
    ASSERT_GE(at, 0);
    // The marker is followed by the record and the message, so two more entries must exist before
    // they are indexed.
    ASSERT_GT(console.size(), at + 2);
    EXPECT_EQ(console[at + 1], textFormSafe(usuario->user()));
    EXPECT_EQ(console[at + 2], QStringLiteral("Datos actualizados"));
    shot(&client.nav, QStringLiteral("usuario_updated"));

    // opening the screen again shows what the service returned
    auto *again = client.open<UsuarioState>(QStringLiteral("usuario"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->fieldsArea()->isVisible(); }, 10000));
    EXPECT_EQ(again->telField()->text(), QStringLiteral("60078"));
    signOut();
}

TEST(UsuarioScreen, FailedUpdateKeepsTheRecordForASecondPress)
{
    Client client;
    auto &service = testsupport::StandIn::shared();
    const QString email = testsupport::uniqueEmail(QStringLiteral("fallo"));
    const Json signedIn = service.signIn(email, service.registerAccount(email, QStringLiteral("Ana"), QStringLiteral("600")));
    // a stored record without `tel`, under a token the service does not know
    Json record = signedIn;
    // Two things are wrong on purpose: the missing member shows how the screen treats an absent
    // value, and the unknown token makes the service refuse the update.
    record.erase("tel");
    store(QStringLiteral("tok-unknown"), record);
    auto *usuario = client.open<UsuarioState>(QStringLiteral("usuario"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return usuario->fieldsArea()->isVisible(); }, 10000));
    // The absent telephone gives an empty field but the word null in the summary.
    EXPECT_EQ(usuario->telField()->text(), QString());
    EXPECT_EQ(usuario->summaryLine()->text(), summaryOf("Ana", "null"));

    // type() adds to the loaded name, so Ana becomes Ana B.
    type(usuario->nombreField(), QStringLiteral(" B"));
    press(usuario->actualizarButton());
    ASSERT_TRUE(showsMessage(usuario->messageLine(), QStringLiteral("La sesión no es válida: inicia sesión de nuevo")));
    EXPECT_EQ(textMember(usuario->user(), "_id"), textMember(record, "_id"));
    EXPECT_EQ(usuario->summaryLine()->text(), summaryOf("Ana B", "null"));
    // The refused edit stays on the screen as Ana B, while the store keeps Ana.
    EXPECT_EQ(storedUser(), std::optional<Json>(record));

    // with a valid session the same screen sends the edited record again (the service wants a `tel`)
    store(textMember(signedIn, "token"), record);
    type(usuario->telField(), QStringLiteral("611"));
    // The screen was not opened again, so this press must pick up the token stored just above
    // rather than the refused one.
    press(usuario->actualizarButton());
    ASSERT_TRUE(showsMessage(usuario->messageLine(), QStringLiteral("Datos actualizados")));
    EXPECT_EQ(usuario->summaryLine()->text(), summaryOf("Ana B", "611"));
    signOut();
}

TEST(UsuarioScreen, NoRecordShowsHeadingMessageButtonAndNullSummary)
{
    Client client;
    signOut();
    testsupport::LogCapture log;
    auto *usuario = client.open<UsuarioState>(QStringLiteral("usuario"));
    // The fields are hidden before loading as well, so their absence proves nothing until this
    // line shows that the store was read and found empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.console().contains(QStringLiteral("El valor en el almacenamiento es nulo.")); }, 10000));
    EXPECT_FALSE(usuario->fieldsArea()->isVisible());
    EXPECT_TRUE(usuario->findChild<QLabel *>(QStringLiteral("heading"))->isVisible());
    EXPECT_TRUE(usuario->messageLine()->isVisible());
    EXPECT_TRUE(usuario->actualizarButton()->isVisible());
    EXPECT_EQ(usuario->summaryLine()->text(), summaryOf("null", "null"));
    shot(&client.nav, QStringLiteral("usuario_signed_out"));

    press(usuario->actualizarButton());
    EXPECT_TRUE(showsMessage(usuario->messageLine(), QStringLiteral("Falta el token de sesión: inicia sesión")));
    // The refusal leaves the screen with an empty object, not a half-built record.
    EXPECT_EQ(usuario->user().dump(), "{}");
}

} // namespace
