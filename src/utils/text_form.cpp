#include "utils/text_form.h"

namespace {

bool isSecretKey(const std::string &key) { return key == "password" || key == "token"; }

void write(const Json &v, bool safe, std::string &out)
{
    switch (v.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (safe && isSecretKey(it.key()))
                continue;
            if (!first)
                out += ", ";
            first = false;
            out += it.key();
            out += ": ";
            write(it.value(), safe, out);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto &e : v) {
            if (!first)
                out += ", ";
            first = false;
            write(e, safe, out);
        }
        out += ']';
        break;
    }
    case Json::value_t::string:
        out += v.get_ref<const std::string &>();
        break;
    case Json::value_t::null:
    case Json::value_t::discarded:
        out += "null";
        break;
    default: // numbers and booleans as JSON writes them
        out += v.dump();
        break;
    }
}

} // namespace

// Built as UTF-8 and converted once: a large menu is written on every keystroke of some fields.
QString textForm(const Json &value)
{
    std::string out;
    write(value, false, out);
    return toQString(out);
}

QString textFormSafe(const Json &value)
{
    return toQString(textFormSafeUtf8(value));
}

std::string textFormSafeUtf8(const Json &value)
{
    std::string out;
    write(value, true, out);
    return out;
}

TextFormAround textFormSafeAround(const Json &record, const std::string &listKey)
{
    TextFormAround parts;
    std::string *out = &parts.before;
    *out += '{';
    bool first = true;
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (isSecretKey(it.key()))
            continue;
        if (!first)
            *out += ", ";
        first = false;
        *out += it.key();
        *out += ": ";
        if (it.key() == listKey)
            out = &parts.after;
        else
            write(it.value(), true, *out);
    }
    *out += '}';
    return parts;
}

std::string joinTextForm(const TextFormAround &around,
                         const std::vector<std::shared_ptr<const std::string>> &elements)
{
    size_t size = around.before.size() + around.after.size() + 2;
    for (const auto &e : elements)
        size += e->size() + 2;
    std::string out;
    out.reserve(size);
    out += around.before;
    out += '[';
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += *elements[i];
    }
    out += ']';
    out += around.after;
    return out;
}
