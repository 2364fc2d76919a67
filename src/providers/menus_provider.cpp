#include "providers/menus_provider.h"

#include <algorithm>
#include <span>

namespace {

// Spelt here, not taken from the screens' headers: the core never includes a page.
constexpr const char *kTranslationsKey = "traducciones";
constexpr const char *kIncludesKey = "incluye";

// Visits the menu, each dish type and each dish; stops at the first `visit` that gives true.
template <class Record, class Visit> bool anyLevel(Record &menu, Visit visit)
{
    if (visit(menu, 0))
        return true;
    const auto tipos = menu.find("tiposPlato");
    if (tipos == menu.end() || !tipos->is_array())
        return false;
    for (auto &tipo : *tipos) {
        if (!tipo.is_object())
            continue;
        if (visit(tipo, 1))
            return true;
        const auto platos = tipo.find("platos");
        if (platos == tipo.end() || !platos->is_array())
            continue;
        for (auto &plato : *platos)
            if (plato.is_object() && visit(plato, 2))
                return true;
    }
    return false;
}

// The members that stay on this computer, by level: the menu, a dish type, a dish.
std::span<const char *const> localAt(int level)
{
    static constexpr const char *menu[] = {kTranslationsKey, kIncludesKey};
    static constexpr const char *tipo[] = {kTranslationsKey};
    static constexpr const char *plato[] = {kMarksKey, kTranslationsKey};
    if (level == 0)
        return menu;
    return level == 1 ? std::span<const char *const>(tipo) : std::span<const char *const>(plato);
}

bool hasLocalMembers(const Json &menu)
{
    return menu.is_object() && anyLevel(menu, [](const Json &record, int level) {
               const auto keys = localAt(level);
               return std::any_of(keys.begin(), keys.end(),
                                  [&](const char *k) { return record.contains(k); });
           });
}

} // namespace

Json withoutLocalMembers(const Json &menu)
{
    Json out = menu;
    if (!out.is_object())
        return out;
    anyLevel(out, [](Json &record, int level) {
        for (const char *key : localAt(level))
            record.erase(key);
        return false;
    });
    return out;
}

QFuture<Json> MenusProvider::sendMenuToEmail(const Json &menu) const
{
    // the service's records are {nombre, tiposPlato, precio, fecha, idBar}, {nombre, platos} and
    // {nombre, precio}: what the owner keeps beside them stays on this computer
    if (hasLocalMembers(menu))
        return m_client.call({"/getPdf", ResultShape::WholeReply}, withoutLocalMembers(menu));
    return m_client.call({"/getPdf", ResultShape::WholeReply}, menu);
}
