#include "providers/getstates_provider.h"

#include <algorithm>

// tablaProvincias() is defined in the generated source (see src/providers/CMakeLists.txt).

namespace {
QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
} // namespace

const Provincia &provinciaPorNombre(std::string_view nombre)
{
    static const Provincia fallback{};
    const auto table = tablaProvincias();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [nombre](const Provincia &p) { return p.nombre() == nombre; });
    return it == table.end() ? fallback : *it;
}

QStringList provinceChoices()
{
    QStringList names;
    names.reserve(qsizetype(tablaProvincias().size()));
    for (const Provincia &p : tablaProvincias())
        names.append(fromUtf8(p.nombre()));
    return names;
}

QStringList townChoices(const Provincia &provincia)
{
    QStringList names;
    names.reserve(qsizetype(provincia.townCount));
    for (const Town &t : provincia.towns())
        names.append(fromUtf8(t.nombre()));
    return names;
}

Json provinciaJson(const Provincia &provincia)
{
    Json entry = Json::object();
    if (!provincia._id().empty()) {
        entry["_id"] = provincia._id();
        entry["co_provincia"] = provincia.co_provincia();
    }
    entry["nombre"] = provincia.nombre();
    Json towns = Json::array();
    for (const Town &t : provincia.towns())
        towns.push_back(Json{{"co_municipio", t.co_municipio()}, {"nombre", t.nombre()}});
    entry["towns"] = std::move(towns);
    return entry;
}
