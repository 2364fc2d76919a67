#pragma once

#include "utils/json.h"

#include <QStringList>

namespace menus {

// The array member `key` of a menu, dish type or dish record; an empty array when it is absent or not
// an array, as in a record of an older or foreign shape.
inline const Json &arrayMember(const Json &record, const char *key)
{
    static const Json none = Json::array();
    const auto it = record.is_object() ? record.find(key) : record.end();
    return it != record.end() && it->is_array() ? *it : none;
}

// The texts of the array member `key` that are among `known`, each once, in the order of `known`:
// what a record keeps of a fixed list (allergen marks, what a menu includes).
inline QStringList knownTexts(const Json &record, const char *key, const QStringList &known)
{
    QStringList kept;
    for (const Json &m : arrayMember(record, key))
        if (m.is_string())
            kept << toQString(m.get<std::string>());
    QStringList out;
    for (const QString &k : known)
        if (kept.contains(k))
            out << k;
    return out;
}

// The member `key` becomes those of `texts` that are among `known`, in the order of `known`; with
// none, the record goes without it.
inline void setKnownTexts(Json &record, const char *key, const QStringList &known, const QStringList &texts)
{
    if (!record.is_object())
        return;
    Json list = Json::array();
    for (const QString &k : known)
        if (texts.contains(k))
            list.push_back(toStd(k));
    if (list.empty())
        record.erase(key);
    else
        record[key] = std::move(list);
}

} // namespace menus
