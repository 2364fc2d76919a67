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

QByteArray recordOfMembers(int count)
{
    QByteArray record = R"({"status":"success","mensaje":"ok","bares":[{)";
    for (int i = 0; i < count; ++i)
        record += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
    return record + "}]}";
}

// Shapes that no reply of the service holds and whose decoding would cost far more than their size
// (an ordered object is quadratic in its members; unclosed brackets are built before they fail) are
// refused while they are read, with the sentence for a bad reply. How fast: bench/call.
TEST(HostileReplyTest, CostlyShapesAreRefusedWhileTheyAreRead)
{
    const struct
    {
        const char *name;
        QByteArray body;
        const char *cause;
    } shapes[] = {
        {"5,000 members in a record", recordOfMembers(5000), "the reply holds an object of more than"},
        {"8 MiB of [", QByteArray(8 * 1024 * 1024, '['), "the reply is nested more than"},
        {"300,000 members in a record", recordOfMembers(300000), "the reply holds an object of more than"},
    };
    const CallSpec calls[] = {{"/misbares", ResultShape::List, "bares"},
                              {"/getPdf", ResultShape::WholeReply}};
    for (const auto &shape : shapes) {
        for (const CallSpec &call : calls) {
            SCOPED_TRACE(shape.name + (" " + call.path.toStdString()));
            try {
                decodeReply(call, "application/json", shape.body);
                ADD_FAILURE() << "gave a result";
            } catch (const ServiceError &e) {
                EXPECT_TRUE(e.cause().startsWith(shape.cause)) << e.message().toStdString();
                EXPECT_EQ(e.sentence(), QStringLiteral("Respuesta del servicio no válida"));
            }
        }
    }
}

} // namespace
