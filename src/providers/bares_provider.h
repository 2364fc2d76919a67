#pragma once

#include "providers/service_call.h"

// The bar calls. The list gives a JSON array; the others a map.
// The name of the bar whose menu composer was last opened for its `_id` in this run (UI thread): the
// route carries only the id, the printed menu wants the name.
void noteBarName(const QString &id, const QString &nombre);
QString barNameOf(const QString &id);
// Its province, noted the same way: the composer suggests a language for the printed menu from it.
void noteBarProvince(const QString &id, const QString &provincia);
QString barProvinceOf(const QString &id);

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
