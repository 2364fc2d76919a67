#pragma once

#include "menu_model/menu.h"

#include <optional>

// The menu as JSON, both ways. The menu's members, its dish types' and its dishes' are listed once, in
// codec.cpp, each with whether it ever leaves this computer.
namespace model {

// The body the service receives: {nombre, tiposPlato: [{nombre, platos: [{nombre, precio}]}], then
// precio, fecha and idBar in the order they were first set}; nothing kept on this computer only.
Json serviceBody(const Menu &menu);

// The record the menu library keeps, and the console shows: the body's members with what stays on
// this computer (translations, what the price includes, allergen marks), each record's members in the
// order they were first set.
Json toRecord(const Menu &menu);
// One dish type of it: what a change of that dish type re-forms for the console.
Json toRecord(const TipoPlato &tipo);
// The menu's record with an empty `tiposPlato`: what stands around the list.
Json toRecordAround(const Menu &menu);

// A kept record read back, files of earlier versions included; nullopt for one whose name, price,
// dish types or dishes are not of the shape the composer writes. Unknown allergens, items and
// languages are left out; dish types and dishes come without identities.
std::optional<Menu> fromRecord(const Json &record);
// A dish record ({nombre, precio} and what it keeps here); nullopt for one of another shape.
std::optional<Plato> platoFromRecord(const Json &record);

} // namespace model
