// Replies no real service sends but a broken or hostile one could: decoding ends in an error, never a
// crash, whatever shape the call expects.
#include "providers/service_call.h"

#include <gtest/gtest.h>

namespace {

QByteArray nested(int depth)
{
    return R"({"status":"success","mensaje":"ok","bares":[{"x":)" + QByteArray(depth, '[') +
           QByteArray(depth, ']') + "}]}";
}

TEST(HostileReplyTest, DeepNestingIsRefusedNotOverflowingTheStack)
{
    const CallSpec calls[] = {{"/misbares", ResultShape::List, "bares"},
                              {"/registrobar", ResultShape::FirstRecord, "bares"},
                              {"/getPdf", ResultShape::WholeReply}};
    for (const CallSpec &call : calls) {
        SCOPED_TRACE(call.path.toStdString());
        EXPECT_NO_THROW(decodeReply(call, "application/json", nested(20)));
        for (int depth : {200, 200000}) {
            try {
                decodeReply(call, "application/json", nested(depth));
                ADD_FAILURE() << depth << " levels gave a result";
            } catch (const ServiceError &e) {
                EXPECT_TRUE(e.cause().startsWith("the reply is nested more than"))
                    << e.message().toStdString();
            }
        }
    }
}

// Unclosed brackets would be built before they fail, each level a container of its own: refused while
// they are read, with the sentence for a bad reply. How fast: bench/call.
TEST(HostileReplyTest, CostlyShapesAreRefusedWhileTheyAreRead)
{
    const CallSpec calls[] = {{"/misbares", ResultShape::List, "bares"},
                              {"/getPdf", ResultShape::WholeReply}};
    for (const CallSpec &call : calls) {
        SCOPED_TRACE(call.path.toStdString());
        try {
            decodeReply(call, "application/json", QByteArray(8 * 1024 * 1024, '['));
            ADD_FAILURE() << "gave a result";
        } catch (const ServiceError &e) {
            EXPECT_TRUE(e.cause().startsWith("the reply is nested more than")) << e.message().toStdString();
            EXPECT_EQ(e.sentence(), QStringLiteral("Respuesta del servicio no válida"));
        }
    }
}

QByteArray replyWithRecord(const QByteArray &members)
{
    return R"({"status":"success","mensaje":"ok","bares":[{)" + members + "}]}";
}

// `count` members k0, k1, ... in order, each valued with its number.
QByteArray numberedMembers(int count)
{
    QByteArray members;
    for (int i = 0; i < count; ++i)
        members += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return members;
}

// A record of any width is decoded whole, its members in the order of the text; a repeated key keeps
// its first place and takes its last value, wherever in the record it repeats.
TEST(HostileReplyTest, WideRecordsAreDecodedWhole)
{
    const int count = 300000;
    const QByteArray body =
        replyWithRecord(numberedMembers(count) + R"(,"k7":"again","k250000":{"x":[1]},"k7":"last")");
    ASSERT_LT(body.size(), HttpLimits{}.maxBodyBytes);
    const Json list = decodeReply({"/misbares", ResultShape::List, "bares"}, "application/json", body);
    ASSERT_EQ(list.size(), 1u);
    const Json &record = list.front();
    ASSERT_EQ(record.size(), size_t(count));
    int at = 0;
    for (const auto &[key, value] : record.items()) {
        ASSERT_EQ(key, "k" + std::to_string(at)) << "member " << at;
        if (at != 7 && at != 250000)
            ASSERT_EQ(value, at) << "member " << at;
        ++at;
    }
    EXPECT_EQ(record["k7"], "last");
    EXPECT_EQ(record["k250000"], Json::parse(R"({"x":[1]})"));
}

// Repeated keys, in narrow and in wide records, at any depth, decode as nlohmann's own parse of an
// ordered object reads them.
TEST(HostileReplyTest, RepeatedKeysDecodeAsAnOrderedParseReadsThem)
{
    const QByteArray cases[] = {
        R"("a":1,"b":2,"a":3)",
        R"("a":{"x":1,"y":2},"b":0,"a":{"y":3})",
        R"("a":[1,2],"a":null,"b":{"c":1,"c":{"c":2,"c":3}},"b":true)",
        R"("":1,"":"")",
        numberedMembers(40) + R"(,"k0":"x","k39":"y","k40":1,"k40":2)",
        numberedMembers(1000) + R"(,"k999":{"k1":1,"k1":2},"k500":[],"k0":"z")",
    };
    for (const QByteArray &members : cases) {
        const QByteArray body = replyWithRecord(members);
        SCOPED_TRACE(body.left(120).toStdString());
        const Json reply = decodeReply({"/getPdf", ResultShape::WholeReply}, "application/json", body);
        const Json parsed = Json::parse(body.toStdString());
        EXPECT_EQ(reply.dump(), parsed.dump());
    }
}

} // namespace
