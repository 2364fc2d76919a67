#pragma once

#include "providers/service_call.h"

// The account calls. Each takes the request map as the screen built it and gives the result.
class UserProvider
{
public:
    explicit UserProvider(ServiceClient client = ServiceClient()) : m_client(std::move(client)) {}

    QFuture<Json> loginMap(const Json &form) const;
    QFuture<Json> resetPas(const Json &form) const;
    QFuture<Json> registroMap(const Json &form) const;
    QFuture<Json> updateUser(const Json &user) const;

    SessionStore &session() const { return m_client.session(); }

private:
    ServiceClient m_client;
};
