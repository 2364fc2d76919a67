// The session store over in-memory stores, and once over the real Secret Service.
#include "memory_stores.h"
#include "settle.h"

#include "providers/platform_stores.h"
#include "support/log_capture.h"

#include <QUuid>

namespace {

// Runs SessionStore through its asynchronous calls, waits for each future with settled or valueOf,
// and then compares what was read, the protected entries, the recorded events and the preferences
// map. The maps and switches sit behind shared pointers, so a test can make the protected store
// refuse or stay silent halfway, and a second SessionStore over the same pointers plays the next
// run. Saves carry a generation taken from the store, which ties a write to the session it was
// started in. The last test puts KeychainStore in place of the in-memory protected store and is
// skipped without a session bus address.
const QString tokenKey = SessionStore::kTokenKey;
const QString userKey = SessionStore::kUserKey;

// One starting content of both stores and what the first reads must leave behind. The lists in
// writes are compared in order, so the token key has to come before the record key.
struct MoveCase
{
    const char *name;
    QMap<QString, QString> preferences;
    QMap<QString, QString> protectedBefore;
    QMap<QString, QString> protectedAfter;
    QString token;      // readToken afterwards
    const char *user;   // readUser afterwards, as JSON, or nullptr for none
    QStringList writes; // keys written to the protected store by the move
};

// The third row holds different tokens in the two stores: tok-moved-1 in preferences, tok-kept-2
// in the protected one. The protected value wins, no write is recorded, and the preferences copy
// is removed all the same.
TEST(SessionStoreTest, MovesTheEarlierVersionsEntriesOnce)
{
    testsupport::registerSecret("tok-moved-1");
    testsupport::registerSecret("tok-kept-2");
    const QString record = R"({"_id":"u1","token":"tok-moved-1","mensaje":"Hola"})";
    const MoveCase cases[] = {
        {"token and record move; still signed in",
         {{tokenKey, "tok-moved-1"}, {userKey, record}},
         {},
         {{tokenKey, "tok-moved-1"}, {userKey, record}},
         "tok-moved-1",
         R"({"_id":"u1","token":"tok-moved-1","mensaje":"Hola"})",
         {tokenKey, userKey}},
        {"empty texts: nothing moved, signed out", {{tokenKey, ""}, {userKey, ""}}, {}, {}, "", nullptr, {}},
        {"a value already protected is not overwritten",
         {{tokenKey, "tok-moved-1"}, {userKey, ""}},
         {{tokenKey, "tok-kept-2"}},
         {{tokenKey, "tok-kept-2"}},
         "tok-kept-2",
         nullptr,
         {}},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        MemorySession s;
        *s.preferences = c.preferences;
        // An unrelated key, to show that the move removes its own two keys and does not empty the
        // map.
        s.preferences->insert("otra", "queda");
        s.data->entries = c.protectedBefore;

        // The first read sets off the move, so both maps have to be filled before this point.
        EXPECT_EQ(valueOf(s.store.readToken()), c.token);
        const std::optional<Json> user = valueOf(s.store.readUser());
        // Both sides fall back to the word none, so a missing record and an unexpected one both
        // show up as a readable difference.
        EXPECT_EQ(user ? user->dump() : "none", c.user ? c.user : "none");
        EXPECT_EQ(s.data->entries, c.protectedAfter);
        EXPECT_EQ(s.preferences->keys(), QStringList{"otra"}) << "both keys leave the preferences store";
        QStringList writes;
        // Each event is a verb and a key. Cutting six characters turns "write usuario" into
        // "usuario"; the matching "wrote usuario" does not pass the prefix test, so a write is
        // counted once.
        for (const QString &e : s.data->events)
            if (e.startsWith("write "))
                writes << e.mid(6);
        EXPECT_EQ(writes, c.writes);

        // Once per run: entries that show up later in the preferences store stay there.
        s.preferences->insert(tokenKey, "tok-late");
        EXPECT_EQ(valueOf(s.store.readToken()), c.token);
        EXPECT_TRUE(s.preferences->contains(tokenKey));
    }
}

// The save is asked for while the read that set off the move is still unawaited. If it overtook
// the move, the old record would land on top of the new one.
TEST(SessionStoreTest, OperationsStartedDuringTheMoveWaitForIt)
{
    MemorySession s;
    testsupport::registerSecret("tok-old-3");
    *s.preferences = {{tokenKey, "tok-old-3"}, {userKey, R"({"_id":"old"})"}};
    auto token = s.store.readToken();
    // Nothing is awaited between these two calls; that is what makes them overlap.
    auto saved = s.store.saveUser(Json::parse(R"({"_id":"new"})"), s.store.generation());
    ASSERT_TRUE(settled(saved));
    EXPECT_EQ(valueOf(token), "tok-old-3");
    // Four events for a key, and the second key starts only when the first has been written: eight
    // events in all, token first.
    const QStringList move{
        "read objTokenRoleId", "answered objTokenRoleId", "write objTokenRoleId", "wrote objTokenRoleId",
        "read usuario",        "answered usuario",        "write usuario",        "wrote usuario"};
    // Only the first eight events are fixed here; those of the waiting read and save come after
    // them and are not compared.
    EXPECT_EQ(s.data->events.mid(0, move.size()), move);
    EXPECT_EQ(s.data->entries.value(userKey), R"({"_id":"new"})")
        << "the move must not overwrite the newer record";
}

// Each write must be answered before the next begins, so a "wrote" always stands between two
// "write" events in the expected list.
TEST(SessionStoreTest, WritesGoOneAfterTheOther)
{
    MemorySession s;
    testsupport::registerSecret("tok-new-4");
    // Doing the move now keeps its reads out of the event lists below, which are cleared before
    // each step.
    settled(s.store.readToken()); // the move, with nothing to move
    const QStringList tokenThenUser{"write objTokenRoleId", "wrote objTokenRoleId", "write usuario",
                                    "wrote usuario"};

    s.data->events.clear();
    settled(s.store.saveLogin("tok-new-4", Json::parse(R"({"_id":"u1","token":"tok-new-4"})"),
                              s.store.generation()));
    EXPECT_EQ(s.data->events, tokenThenUser);
    EXPECT_EQ(s.data->entries.value(tokenKey), "tok-new-4");
    EXPECT_EQ(s.data->entries.value(userKey), R"({"_id":"u1","token":"tok-new-4"})");

    s.data->events.clear();
    settled(s.store.saveUser(Json::parse(R"({"_id":"u1","nombre":"Eva"})"), s.store.generation()));
    // Skipping two events leaves just the pair for usuario: saving a record must not touch the
    // token.
    EXPECT_EQ(s.data->events, tokenThenUser.mid(2));
    EXPECT_EQ(s.data->entries.value(tokenKey), "tok-new-4");

    s.data->events.clear();
    settled(s.store.clear());
    // Signing out writes over both keys in the same order as signing in does.
    EXPECT_EQ(s.data->events, tokenThenUser);
    EXPECT_EQ(s.data->entries.value(tokenKey), "");
    EXPECT_EQ(s.data->entries.value(userKey), "");
    EXPECT_EQ(valueOf(s.store.readToken()), "");
    EXPECT_FALSE(valueOf(s.store.readUser()).has_value());
}

// A stored text that is no JSON object counts as no user. Since valueOf rethrows the exception of
// a failed future, the rows also show that text which does not parse is not reported as a failure.
TEST(SessionStoreTest, ReadUserGivesOnlyObjects)
{
    const std::pair<const char *, const char *> cases[] = {
        {R"({"_id":"u1","nombre":"Ana"})", R"({"_id":"u1","nombre":"Ana"})"},
        {R"([{"_id":"u1"}])", nullptr},
        {"not json {", nullptr},
        {"", nullptr},
        {"\"text\"", nullptr},
    };
    for (const auto &[stored, expected] : cases) {
        SCOPED_TRACE(stored);
        MemorySession s;
        // Put straight into the entries, because saveUser is not the way to get such texts in.
        s.data->entries.insert(userKey, stored);
        const std::optional<Json> user = valueOf(s.store.readUser());
        EXPECT_EQ(user ? user->dump() : "none", expected ? expected : "none");
    }
}

TEST(SessionStoreTest, RefusedProtectedStoreKeepsTheSessionInMemoryOnly)
{
    MemorySession s;
    testsupport::registerSecret("tok-mem-6");
    // Set before any operation, so the very first use of the protected store is refused.
    s.data->available = false;
    testsupport::LogCapture log;
    settled(s.store.saveLogin("tok-mem-6", Json::parse(R"({"_id":"u1","token":"tok-mem-6"})"),
                              s.store.generation()));
    EXPECT_EQ(valueOf(s.store.readToken()), "tok-mem-6");
    EXPECT_EQ(valueOf(s.store.readUser())->dump(), R"({"_id":"u1","token":"tok-mem-6"})");
    EXPECT_TRUE(s.store.isMemoryOnly());
    // A refusal must not send the session to the preferences store instead; both maps stay empty.
    EXPECT_TRUE(s.preferences->isEmpty());
    EXPECT_TRUE(s.data->entries.isEmpty());
    // One line for the whole run, although a save and two reads took place. It is an ASSERT
    // because first() needs a list that is not empty.
    ASSERT_EQ(log.console().size(), 1);
    EXPECT_TRUE(log.console().first().endsWith("sign-in will not be remembered in this run."));
}

TEST(SessionStoreTest, RefusalMidRunKeepsWhatTheRunKnew)
{
    MemorySession s;
    testsupport::registerSecret("tok-mid-7");
    s.data->entries.insert(tokenKey, "tok-mid-7");
    s.data->entries.insert(userKey, R"({"_id":"u1"})");
    // Only the token is read while the store still answers; the record is left unread on purpose
    // for the check further down.
    EXPECT_EQ(valueOf(s.store.readToken()), "tok-mid-7");
    s.data->available = false;
    // Capturing starts after the good read, so the single line counted belongs to the refusal.
    testsupport::LogCapture log;
    // the next call still carries the token: the owner is still signed in
    EXPECT_EQ(valueOf(s.store.readToken()), "tok-mid-7");
    EXPECT_TRUE(s.store.isMemoryOnly());
    EXPECT_EQ(log.console().size(), 1);
    // what was never read is not known: none, as when nothing is stored
    EXPECT_FALSE(valueOf(s.store.readUser()).has_value());
    settled(s.store.saveUser(Json::parse(R"({"_id":"u1","nombre":"Ana"})"), s.store.generation()));
    // This comes from memory: the protected entry still has the record without nombre.
    EXPECT_EQ(valueOf(s.store.readUser())->dump(), R"({"_id":"u1","nombre":"Ana"})");
    EXPECT_EQ(s.data->entries.value(userKey), R"({"_id":"u1"})") << "the refusing store was not written";
    EXPECT_TRUE(s.preferences->isEmpty());
}

// Whether the protected store answers when the second run starts, and what that run must leave in
// the store and in the preferences.
struct RestartCase
{
    const char *name;
    bool availableAtRestart;
    QString tokenInStoreAfter;
    bool markKept;
};

// A sign-out the store refuses leaves the session in it; the next run must not read it back.
TEST(SessionStoreTest, RefusedSignOutIsClearedAtTheNextStart)
{
    testsupport::registerSecret("tok-stale-8");
    const RestartCase cases[] = {{"store answers again", true, "", false},
                                 {"store still refuses", false, "tok-stale-8", true}};
    for (const RestartCase &c : cases) {
        SCOPED_TRACE(c.name);
        MemorySession run;
        run.data->entries.insert(tokenKey, "tok-stale-8");
        run.data->entries.insert(userKey, R"({"_id":"u1","token":"tok-stale-8"})");
        EXPECT_EQ(valueOf(run.store.readToken()), "tok-stale-8");
        run.data->available = false;
        settled(run.store.clear());
        EXPECT_EQ(valueOf(run.store.readToken()), "");
        // The refused sign-out leaves nothing but this mark, while the protected entries still
        // hold the token. The rest of the case depends on it, hence the ASSERT.
        ASSERT_EQ(*run.preferences, (QMap<QString, QString>{{SessionStore::kSignOutMark, "true"}}));

        run.data->available = c.availableAtRestart;
        run.data->events.clear();
        // Shares both maps with the first store, as a new run would find them. The first store is
        // not called again.
        SessionStore next(std::make_unique<MemoryProtectedStore>(run.data),
                          std::make_unique<MemoryPreferences>(run.preferences));
        EXPECT_EQ(valueOf(next.readToken()), "");
        EXPECT_FALSE(valueOf(next.readUser()).has_value());
        // Checked in both rows, so the attempt to clear is made, and recorded, even when the store
        // refuses it.
        EXPECT_EQ(run.data->events.first(), "write " + tokenKey) << "cleared before the first read";
        EXPECT_EQ(run.data->entries.value(tokenKey), c.tokenInStoreAfter);
        // The mark goes only when the clearing worked. With the store still refusing, it stays so
        // that a further start can try again.
        EXPECT_EQ(run.preferences->contains(SessionStore::kSignOutMark), c.markKept);
    }
}

// The window closed while the keychain still holds a sign-out's jobs: the next start reads nobody.
TEST(SessionStoreTest, SignOutLastsWhenTheKeychainNeverAnswers)
{
    testsupport::registerSecret("tok-owed-10");
    // Owned outside the inner block, so the contents outlive the first store.
    auto data = std::make_shared<MemoryData>();
    auto preferences = std::make_shared<QMap<QString, QString>>();
    data->entries = {{tokenKey, "tok-owed-10"}, {userKey, R"({"_id":"u1"})"}};
    {
        SessionStore run(std::make_unique<MemoryProtectedStore>(data),
                         std::make_unique<MemoryPreferences>(preferences));
        EXPECT_EQ(valueOf(run.readToken()), "tok-owed-10");
        // Switched off after the read has finished, so only the sign-out is left hanging.
        data->answers = false;
        const QFuture<void> signOut = run.clear();
        QTest::qWait(20);
        EXPECT_FALSE(signOut.isFinished());
    }
    // The sign-out never finished, yet the mark is there: it must be stored without waiting for
    // the protected store's answer.
    EXPECT_EQ(*preferences, (QMap<QString, QString>{{SessionStore::kSignOutMark, "true"}}));
    data->unanswered.clear(); // the jobs end with the run that started them

    data->answers = true;
    data->events.clear();
    SessionStore next(std::make_unique<MemoryProtectedStore>(data),
                      std::make_unique<MemoryPreferences>(preferences));
    EXPECT_EQ(valueOf(next.readToken()), "");
    EXPECT_FALSE(valueOf(next.readUser()).has_value());
    EXPECT_EQ(data->events.first(), "write " + tokenKey) << "cleared before the first read";
    EXPECT_TRUE(preferences->isEmpty()) << "the mark goes once both writes succeeded";
}

// A write a reply causes belongs to the session in which its call started.
TEST(SessionStoreTest, WritesOfAnOlderSessionAreDropped)
{
    MemorySession s;
    testsupport::registerSecret("tok-eva-11");
    testsupport::registerSecret("tok-ana-11");
    // Taken before the sign-in, so it is the right one for that save and out of date afterwards.
    const SessionStore::Generation eva = s.store.generation();
    settled(s.store.saveLogin("tok-eva-11", Json::parse(R"({"_id":"u-eva"})"), eva));
    const SessionStore::Generation evaSignedIn = s.store.generation();
    EXPECT_NE(evaSignedIn, eva) << "a stored sign-in starts a new session";

    testsupport::LogCapture log;
    settled(s.store.clear());
    // Both late saves carry the generation that clear() has ended. Their futures still complete;
    // the writes are dropped and a console line is left for each.
    settled(s.store.saveUser(Json::parse(R"({"_id":"u-eva","nombre":"Eva"})"), evaSignedIn));
    settled(s.store.saveLogin("tok-eva-11", Json::parse(R"({"_id":"u-eva"})"), evaSignedIn));
    EXPECT_EQ(valueOf(s.store.readToken()), "");
    EXPECT_FALSE(valueOf(s.store.readUser()).has_value());
    // The dropped sign-in gives one line, naming the token key, not one for each of its two keys.
    EXPECT_EQ(
        log.console(),
        QStringList(
            {"The session changed while a call was pending: its reply is not stored (usuario).",
             "The session changed while a call was pending: its reply is not stored (objTokenRoleId)."}));

    // a write accepted before a sign-out is asked still lands before it
    const SessionStore::Generation signedOut = s.store.generation();
    const QFuture<void> ana = s.store.saveLogin("tok-ana-11", Json::parse(R"({"_id":"u-ana"})"), signedOut);
    // The generation is read again after saveLogin was asked for, without waiting for it, so this
    // update belongs to the new sign-in.
    const QFuture<void> update =
        s.store.saveUser(Json::parse(R"({"_id":"u-ana","nombre":"Ana"})"), s.store.generation());
    settled(s.store.clear());
    // Only clear() was awaited. Both earlier saves being finished by then shows that it queued
    // behind them, and the empty texts show that its writes came last.
    EXPECT_TRUE(ana.isFinished() && update.isFinished());
    EXPECT_EQ(s.data->entries, (QMap<QString, QString>{{tokenKey, ""}, {userKey, ""}}));
}

TEST(SessionStoreTest, RealSecretService)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session (scripts/test starts one with an unlocked gnome-keyring)";
    // A service name of its own, so a developer's real session is never touched.
    const QString service = "bar-client-test-" + QUuid::createUuid().toString(QUuid::Id128);
    const QString token = "tok-keyring-" + QUuid::createUuid().toString(QUuid::Id128);
    testsupport::registerSecret(token);
    auto preferences = std::make_shared<QMap<QString, QString>>();
    // Starting from the preferences store makes the first read carry the token into the real
    // service through the move.
    preferences->insert(tokenKey, token);

    SessionStore first(std::make_unique<KeychainStore>(service),
                       std::make_unique<MemoryPreferences>(preferences));
    EXPECT_EQ(valueOf(first.readToken()), token);
    // A refused service would still give the right token from memory, so the read above proves
    // nothing without this check.
    ASSERT_FALSE(first.isMemoryOnly()) << "the Secret Service refused";
    // The é takes two bytes in UTF-8, so reading the record back also checks the encoding on the
    // way through the service.
    settled(first.saveUser(Json::parse(R"({"_id":"u1","nombre":"José"})"), first.generation()));

    // A later run reads what the first one stored.
    SessionStore next(std::make_unique<KeychainStore>(service),
                      std::make_unique<MemoryPreferences>(preferences));
    EXPECT_EQ(valueOf(next.readToken()), token);
    EXPECT_EQ(valueOf(next.readUser())->dump(), R"({"_id":"u1","nombre":"José"})");
    // Besides checking sign-out, this leaves no usable token behind under the test's service name.
    settled(next.clear());
    EXPECT_EQ(valueOf(next.readToken()), "");
    EXPECT_FALSE(valueOf(next.readUser()).has_value());
}

} // namespace
