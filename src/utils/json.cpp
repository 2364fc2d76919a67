#include "utils/json.h"

QString textMember(const Json &record, const char *key)
{
    if (!record.is_object())
        return {};
    auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return {};
    return toQString(it->get_ref<const std::string &>());
}
