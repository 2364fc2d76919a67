#include "menu_model/codec.h"

#include "menu_model/languages.h"

#include <algorithm>

namespace model {

namespace {

enum class Level { Menu, Tipo, Plato };

// Every member the menu's records have, and whether it ever leaves this computer: a member kept here
// only is written to the library's file and never to the service.
struct MemberEntry
{
    Level level;
    const char *key;
    bool local;
};
constexpr MemberEntry kMembers[] = {
    {Level::Menu, "nombre", false},      {Level::Menu, "tiposPlato", false},
    {Level::Menu, "precio", false},      {Level::Menu, "fecha", false},
    {Level::Menu, "idBar", false},       {Level::Menu, "incluye", true},
    {Level::Menu, "traducciones", true}, {Level::Tipo, "nombre", false},
    {Level::Tipo, "platos", false},      {Level::Tipo, "traducciones", true},
    {Level::Plato, "nombre", false},     {Level::Plato, "precio", false},
    {Level::Plato, "alergenos", true},   {Level::Plato, "traducciones", true},
};

const MemberEntry &entryFor(Level level, std::string_view key)
{
    for (const MemberEntry &m : kMembers)
        if (m.level == level && m.key == key)
            return m;
    qFatal("menu codec: the member %s is missing from the table", key.data());
}

const char *keyOf(Member m)
{
    switch (m) {
    case Member::Precio:
        return "precio";
    case Member::Fecha:
        return "fecha";
    case Member::IdBar:
        return "idBar";
    case Member::Incluye:
        return "incluye";
    case Member::Traducciones:
        return "traducciones";
    case Member::Alergenos:
        return "alergenos";
    }
    return "";
}

Json texts(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &t : list)
        out.push_back(toStd(t));
    return out;
}

Json translations(const Translations &t)
{
    Json out = Json::object();
    for (const auto &[code, text] : t.entries())
        out[toStd(code)] = toStd(text);
    return out;
}

// Writes records for the service (members kept here left out) or for this computer (all of them).
class Writer
{
public:
    explicit Writer(bool forService) : m_forService(forService) {}

    void put(Json &record, Level level, const char *key, Json value) const
    {
        if (!(m_forService && entryFor(level, key).local))
            record[key] = std::move(value);
    }

    Json plato(const Plato &p) const
    {
        Json out = Json::object();
        put(out, Level::Plato, "nombre", toStd(p.nombre));
        put(out, Level::Plato, "precio", toStd(p.precio));
        for (const Member m : p.order().members())
            put(out, Level::Plato, keyOf(m),
                m == Member::Alergenos ? texts(p.alergenos()) : translations(p.traducciones()));
        return out;
    }

    Json tipo(const TipoPlato &t) const
    {
        Json out = Json::object();
        put(out, Level::Tipo, "nombre", toStd(t.nombre));
        Json platos = Json::array();
        for (const Plato &p : t.platos)
            platos.push_back(plato(p));
        put(out, Level::Tipo, "platos", std::move(platos));
        if (!t.traducciones.isEmpty())
            put(out, Level::Tipo, "traducciones", translations(t.traducciones));
        return out;
    }

    Json menu(const Menu &m, bool withTipos = true) const
    {
        Json out = Json::object();
        put(out, Level::Menu, "nombre", toStd(m.nombre));
        Json tipos = Json::array();
        if (withTipos)
            for (const TipoPlato &t : m.tiposPlato)
                tipos.push_back(tipo(t));
        put(out, Level::Menu, "tiposPlato", std::move(tipos));
        for (const Member member : m.order().members()) {
            switch (member) {
            case Member::Precio:
                put(out, Level::Menu, "precio", toStd(m.precio().value_or(QString())));
                break;
            case Member::Fecha:
                put(out, Level::Menu, "fecha", toStd(m.fecha().value_or(QString())));
                break;
            case Member::IdBar:
                put(out, Level::Menu, "idBar", m.idBar().value_or(Json()));
                break;
            case Member::Incluye:
                put(out, Level::Menu, "incluye", texts(m.incluye()));
                break;
            case Member::Traducciones:
                put(out, Level::Menu, "traducciones", translations(m.traducciones()));
                break;
            case Member::Alergenos:
                break;
            }
        }
        return out;
    }

private:
    bool m_forService;
};

bool isText(const Json &record, const char *key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string();
}

QString text(const Json &value)
{
    return value.is_string() ? toQString(value.get<std::string>()) : QString();
}

QStringList textsOf(const Json &value)
{
    QStringList out;
    if (value.is_array())
        for (const Json &t : value)
            if (t.is_string())
                out << toQString(t.get<std::string>());
    return out;
}

// The translations into known languages, in the order of the record.
template <class Set> void readTranslations(const Json &value, Set set)
{
    if (!value.is_object())
        return;
    for (const auto &[code, t] : value.items())
        if (t.is_string() && !languages::nameOf(toQString(code)).isEmpty())
            set(toQString(code), toQString(t.template get<std::string>()));
}

std::optional<Plato> readPlato(const Json &record)
{
    if (!record.is_object() || !isText(record, "nombre") || !isText(record, "precio"))
        return std::nullopt;
    Plato p;
    p.nombre = text(record["nombre"]);
    p.precio = text(record["precio"]);
    // in the record's order, which the dish keeps
    for (const auto &[key, value] : record.items()) {
        if (key == "alergenos")
            p.setAlergenos(textsOf(value));
        else if (key == "traducciones")
            readTranslations(value,
                             [&](const QString &code, const QString &t) { p.setTranslation(code, t); });
    }
    return p;
}

std::optional<TipoPlato> readTipo(const Json &record)
{
    if (!record.is_object() || !isText(record, "nombre"))
        return std::nullopt;
    const auto platos = record.find("platos");
    if (platos == record.end() || !platos->is_array())
        return std::nullopt;
    TipoPlato t;
    t.nombre = text(record["nombre"]);
    for (const Json &p : *platos) {
        std::optional<Plato> plato = readPlato(p);
        if (!plato)
            return std::nullopt;
        t.platos.push_back(std::move(*plato));
    }
    if (const auto it = record.find("traducciones"); it != record.end())
        readTranslations(*it, [&](const QString &code, const QString &tr) { t.traducciones.set(code, tr); });
    return t;
}

} // namespace

Json serviceBody(const Menu &menu)
{
    return Writer(true).menu(menu);
}

Json toRecord(const Menu &menu)
{
    return Writer(false).menu(menu);
}

Json toRecord(const TipoPlato &tipo)
{
    return Writer(false).tipo(tipo);
}

Json toRecordAround(const Menu &menu)
{
    return Writer(false).menu(menu, false);
}

std::optional<Plato> platoFromRecord(const Json &record)
{
    return readPlato(record);
}

std::optional<Menu> fromRecord(const Json &record)
{
    if (!record.is_object() || !isText(record, "nombre"))
        return std::nullopt;
    if (const auto precio = record.find("precio"); precio != record.end() && !precio->is_string())
        return std::nullopt;
    const auto tipos = record.find("tiposPlato");
    if (tipos == record.end() || !tipos->is_array())
        return std::nullopt;
    Menu menu;
    menu.nombre = text(record["nombre"]);
    for (const Json &t : *tipos) {
        std::optional<TipoPlato> tipo = readTipo(t);
        if (!tipo)
            return std::nullopt;
        menu.tiposPlato.push_back(std::move(*tipo));
    }
    // in the record's order, which the menu keeps
    for (const auto &[key, value] : record.items()) {
        if (key == "precio")
            menu.setPrecio(text(value));
        else if (key == "fecha" && value.is_string())
            menu.setFecha(text(value));
        else if (key == "idBar")
            menu.setIdBar(value);
        else if (key == "incluye")
            menu.setIncluye(textsOf(value));
        else if (key == "traducciones")
            readTranslations(value,
                             [&](const QString &code, const QString &t) { menu.setTranslation(code, t); });
    }
    return menu;
}

} // namespace model
