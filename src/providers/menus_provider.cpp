#include "providers/menus_provider.h"

#include <algorithm>

namespace {

bool hasMarks(const Json &menu)
{
    const auto tipos = menu.find("tiposPlato");
    if (tipos == menu.end() || !tipos->is_array())
        return false;
    return std::any_of(tipos->begin(), tipos->end(), [](const Json &tipo) {
        const auto platos = tipo.is_object() ? tipo.find("platos") : tipo.end();
        return platos != tipo.end() && platos->is_array() &&
               std::any_of(platos->begin(), platos->end(),
                           [](const Json &p) { return p.is_object() && p.contains(kMarksKey); });
    });
}

} // namespace

Json withoutMarks(const Json &menu)
{
    Json out = menu;
    const auto tipos = out.find("tiposPlato");
    if (tipos == out.end() || !tipos->is_array())
        return out;
    for (Json &tipo : *tipos)
        if (tipo.is_object() && tipo.contains("platos") && tipo["platos"].is_array())
            for (Json &plato : tipo["platos"])
                if (plato.is_object())
                    plato.erase(kMarksKey);
    return out;
}

QFuture<Json> MenusProvider::sendMenuToEmail(const Json &menu) const
{
    // the service's dish record is {nombre, precio}: allergen marks stay on this computer
    if (hasMarks(menu))
        return m_client.call({"/getPdf", ResultShape::WholeReply}, withoutMarks(menu));
    return m_client.call({"/getPdf", ResultShape::WholeReply}, menu);
}
