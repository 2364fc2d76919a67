#pragma once

#include "utils/json.h"

#include <QStringList>

// What a menu's price includes, ticked by the owner: kept with the menu on this computer, in the
// member `incluye` (the ticked items' Spanish words, in this order), never sent to the service.
namespace includes {

inline constexpr const char *kIncludesKey = "incluye";

// "pan", "bebida", "postre", "café".
const QStringList &all();
// The menu's ticked items, known ones only, in the order of all().
QStringList of(const Json &menu);
// Sets them; none leaves the record without the member.
void set(Json &menu, const QStringList &items);

} // namespace includes
