#include "providers/bares_provider.h"

#include <QHash>

namespace {
QHash<QString, QString> &barNames()
{
    static QHash<QString, QString> names;
    return names;
}
QHash<QString, QString> &barProvinces()
{
    static QHash<QString, QString> provinces;
    return provinces;
}
} // namespace

void noteBarName(const QString &id, const QString &nombre)
{
    barNames().insert(id, nombre);
}

QString barNameOf(const QString &id)
{
    return barNames().value(id);
}

void noteBarProvince(const QString &id, const QString &provincia)
{
    barProvinces().insert(id, provincia);
}

QString barProvinceOf(const QString &id)
{
    return barProvinces().value(id);
}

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
