/*
 * Turns each account request into one POST through the shared client, differing only in path,
 * result shape and console status line.
 */
#include "providers/user_provider.h"

QFuture<Json> UserProvider::loginMap(const Json &form) const
{
    return m_client.call({"/login", ResultShape::FirstRecord, "user", {}, true}, form);
}

// No payload key: the Message shape takes only `mensaje`.
QFuture<Json> UserProvider::resetPas(const Json &form) const
{
    return m_client.call({"/resetPas", ResultShape::Message, nullptr, {}, true}, form);
}

QFuture<Json> UserProvider::registroMap(const Json &form) const
{
    return m_client.call({"/registro", ResultShape::FirstRecord, "user"}, form);
}

QFuture<Json> UserProvider::updateUser(const Json &user) const
{
    return m_client.call({"/updateUser", ResultShape::FirstRecord, "user", {}, true}, user);
}
