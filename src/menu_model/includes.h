#pragma once

#include <QStringList>

// What a menu's price may include, as the owner ticks it: kept with the menu on this computer only.
namespace includes {

// "pan", "bebida", "postre", "café".
const QStringList &all();
// Those of `items` that are among all(), each once, in its order.
QStringList known(const QStringList &items);

} // namespace includes
