#pragma once

#include <nlohmann/json.hpp>

#include <QString>

// Records keep their members in first-set order, both in memory and on the wire.
using Json = nlohmann::ordered_json;

inline QString toQString(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string toStd(const QString &s) { return s.toStdString(); }

// The text member `key` of `record`, or "" when it is absent or not a text.
QString textMember(const Json &record, const char *key);
