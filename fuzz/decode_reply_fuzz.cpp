// libFuzzer target over the decoding of service replies: charset, JSON, envelope and result shapes.
// Input: one byte picks the call, the bytes up to the first newline are the Content-Type header,
// the rest is the body. Besides crashes and sanitizer reports, a result of the wrong shape aborts, and
// so does a whole reply that differs from nlohmann's own parse of the same text.
#include "providers/service_call.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The shapes and payload keys the providers use.
const CallSpec kCalls[] = {
    {"/login", ResultShape::FirstRecord, "user"},
    {"/resetPas", ResultShape::Message},
    {"/registrobar", ResultShape::FirstRecord, "bares"},
    {"/misbares", ResultShape::List, "bares"},
    {"/misbares", ResultShape::FirstRecord, "barupdated"},
    {"/getPdf", ResultShape::WholeReply},
};

bool hasTextMensaje(const Json &j)
{
    const auto it = j.find("mensaje");
    return it != j.end() && it->is_string();
}

bool onlyMensaje(const Json &j)
{
    return j.is_object() && j.size() == 1 && hasTextMensaje(j);
}

bool wellShaped(const CallSpec &call, const Json &result)
{
    switch (call.shape) {
    case ResultShape::Message:
        return onlyMensaje(result);
    case ResultShape::FirstRecord:
    case ResultShape::WholeReply:
        return result.is_object() && hasTextMensaje(result);
    case ResultShape::List:
        for (const Json &element : result)
            if (!element.is_object())
                return false;
        return result.is_array();
    }
    return false;
}

// A whole reply read as UTF-8 (no charset named) is what nlohmann's own parse of an ordered object makes
// of the same text: the same members, in the same order, a repeated key read the same way.
bool asNlohmannParses(const QByteArray &contentType, const QByteArray &body, const Json &result)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(body);
    if (!contentType.isEmpty() || utf8.hasError())
        return true; // read some other way
    const Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (!parsed.is_object())
        return false;
    const auto status = parsed.find("status");
    if (status != parsed.end() && *status == "success")
        return result == parsed;
    return result == Json{{"mensaje", parsed.value("mensaje", Json())}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const CallSpec &call = kCalls[data[0] % std::size(kCalls)];
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const size_t restSize = size - 1;
    const void *newline = std::memchr(rest, '\n', restSize);
    const size_t headerSize = newline ? size_t(static_cast<const char *>(newline) - rest) : 0;
    const QByteArray contentType(rest, qsizetype(headerSize));
    const size_t bodyStart = newline ? headerSize + 1 : 0;
    const QByteArray body(rest + bodyStart, qsizetype(restSize - bodyStart));
    try {
        const Json result = decodeReply(call, contentType, body);
        if (!wellShaped(call, result))
            std::abort();
        if (call.shape == ResultShape::WholeReply && !asNlohmannParses(contentType, body, result))
            std::abort();
    } catch (const ServiceError &e) {
        if (e.path() != call.path || e.cause().isEmpty())
            std::abort();
    }
    return 0;
}
