#include "providers/bares_provider.h"

QFuture<Json> BaresProvider::barRegistro(const Json &bar) const
{
    return m_client.call({"/registrobar", ResultShape::FirstRecord, "bares"}, bar);
}

QFuture<Json> BaresProvider::misbares(const Json &user) const
{
    return m_client.call({"/misbares", ResultShape::List, "bares"}, user);
}

QFuture<Json> BaresProvider::updateMiBar(const Json &bar) const
{
    return m_client.call({"/misbares", ResultShape::FirstRecord, "barupdated", {{"action", "updateMiBar"}}},
                         bar);
}

QFuture<Json> BaresProvider::deleteMiBar(const Json &bar) const
{
    return m_client.call({"/misbares", ResultShape::WholeReply, nullptr, {{"action", "deleteMiBar"}}}, bar);
}
