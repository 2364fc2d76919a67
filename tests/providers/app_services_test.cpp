// The application's services at the quit, in a process without widgets: what is still running is told
// to stop or finished, then waited for.
#include "providers/app_services.h"
#include "providers/service_call.h"
#include "support/services.h"

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>

namespace {

// A listing of bars just under the 8 MiB cap, as the service answers MIS BARES.
QByteArray listAtTheCap()
{
    QByteArray reply = R"({"status":"success","mensaje":"ok","bares":[)";
    const QByteArray bar = R"({"_id":"b0000000","nombre":"Bar número 1","tel":"600111222","cp":"28001"},)";
    while (reply.size() + bar.size() + 2 <= HttpLimits{}.maxBodyBytes)
        reply += bar;
    reply.back() = ']';
    return reply + '}';
}

// A reply still decoding when the application quits ends with no result, told to stop, rather than
// holding the quit while the whole list is built; one decoding with no quit in sight gives its list.
TEST(DecodingAtQuit, ADecodeStillRunningIsToldToStop)
{
    const QByteArray body = listAtTheCap();
    const CallSpec list{QStringLiteral("/misbares"), ResultShape::List, "bares"};
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit while it decodes" : "no quit");
        std::atomic<bool> started = false;
        std::atomic<bool> ended = false;
        size_t bars = 0;
        QString cause;
        AppServices::instance().decoding().start([&] {
            started = true;
            try {
                bars = decodeReply(list, "application/json; charset=utf-8", body).size();
            } catch (const ServiceError &e) {
                cause = e.cause();
            }
            ended = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
        if (quit)
            testsupport::restartServices();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 60000));
        if (quit) {
            EXPECT_EQ(cause, "the client is quitting");
            EXPECT_EQ(bars, 0u);
        } else {
            EXPECT_EQ(cause, "");
            EXPECT_GT(bars, 80000u);
        }
    }
}

} // namespace
