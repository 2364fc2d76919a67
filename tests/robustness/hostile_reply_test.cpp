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
                EXPECT_TRUE(e.cause().startsWith("the reply is nested more than")) << e.message().toStdString();
            }
        }
    }
}

} // namespace
