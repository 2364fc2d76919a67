#pragma once

#include "utils/json.h"

#include <QString>

// How a record shows in the console and the developer log: {nombre: , tiposPlato: []}.
// Texts without quotes, members in their order, a missing value as "null".
QString textForm(const Json &value);

// The same, with every `password` and `token` member left out at any depth.
// The only form in which records reach a log.
QString textFormSafe(const Json &value);
