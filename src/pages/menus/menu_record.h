#pragma once

#include "utils/json.h"

namespace menus {

// The array member `key` of a menu, dish type or dish record; an empty array when it is absent or not
// an array, as in a record of an older or foreign shape.
inline const Json &arrayMember(const Json &record, const char *key)
{
    static const Json none = Json::array();
    const auto it = record.is_object() ? record.find(key) : record.end();
    return it != record.end() && it->is_array() ? *it : none;
}

} // namespace menus
