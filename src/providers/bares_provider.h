#pragma once

#include "providers/service_call.h"

// The bar calls. The list gives a JSON array; the others a map.
class BaresProvider
{
public:
    explicit BaresProvider(ServiceClient client = ServiceClient()) : m_client(std::move(client)) {}

    QFuture<Json> barRegistro(const Json &bar) const;
    // `user` is the signed-in user's whole record.
    QFuture<Json> misbares(const Json &user) const;
    QFuture<Json> updateMiBar(const Json &bar) const;
    QFuture<Json> deleteMiBar(const Json &bar) const;

    SessionStore &session() const { return m_client.session(); }

private:
    ServiceClient m_client;
};
