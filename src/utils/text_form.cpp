#include "utils/text_form.h"

namespace {

bool isSecretKey(const std::string &key) { return key == "password" || key == "token"; }

void write(const Json &v, bool safe, QString &out)
{
    switch (v.type()) {
    case Json::value_t::object: {
        out += u'{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (safe && isSecretKey(it.key()))
                continue;
            if (!first)
                out += QLatin1String(", ");
            first = false;
            out += toQString(it.key());
            out += QLatin1String(": ");
            write(it.value(), safe, out);
        }
        out += u'}';
        break;
    }
    case Json::value_t::array: {
        out += u'[';
        bool first = true;
        for (const auto &e : v) {
            if (!first)
                out += QLatin1String(", ");
            first = false;
            write(e, safe, out);
        }
        out += u']';
        break;
    }
    case Json::value_t::string:
        out += toQString(v.get_ref<const std::string &>());
        break;
    case Json::value_t::null:
    case Json::value_t::discarded:
        out += QLatin1String("null");
        break;
    default: // numbers and booleans as JSON writes them
        out += toQString(v.dump());
        break;
    }
}

} // namespace

QString textForm(const Json &value)
{
    QString out;
    write(value, false, out);
    return out;
}

QString textFormSafe(const Json &value)
{
    QString out;
    write(value, true, out);
    return out;
}
