#pragma once

#include "utils/json.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

// How a record shows in the console and the developer log: {nombre: , tiposPlato: []}.
// Texts without quotes, members in their order, a missing value as "null".
QString textForm(const Json &value);

// The same, with every `password` and `token` member left out at any depth.
// The only form in which records reach a log.
QString textFormSafe(const Json &value);

// For a record with one long list member, kept as the safe text forms of its elements (UTF-8) so that
// a change re-forms one element: the record's safe text form before and after that list's value.
// before + "[" + the elements joined by ", " + "]" + after == textFormSafe(record).
struct TextFormAround
{
    std::string before;
    std::string after;
};
TextFormAround textFormSafeAround(const Json &record, const std::string &listKey);
std::string textFormSafeUtf8(const Json &value);
std::string joinTextForm(const TextFormAround &around,
                         const std::vector<std::shared_ptr<const std::string>> &elements);
