#pragma once

#include "utils/json.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Builds a Json from the events of Json::sax_parse as nlohmann's own parse does (members in the order of
// the text; a repeated key keeps its first place and takes its last value), in time linear in the text
// whatever an object's width. An ordered object looks for each new key among all the keys before it,
// and its members (under a const key) are copied, values and all, each time it grows; so an object's
// members are gathered aside, a wide object's keys looked up in a hash index, and moved in once whole.
class JsonBuilder
{
public:
    explicit JsonBuilder(Json &out);
    ~JsonBuilder();
    JsonBuilder(const JsonBuilder &) = delete;
    JsonBuilder &operator=(const JsonBuilder &) = delete;

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(Json::number_integer_t v) { return add(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(v); }
    bool number_float(Json::number_float_t v, const Json::string_t &) { return add(v); }
    bool string(Json::string_t &v) { return add(std::move(v)); }
    bool binary(Json::binary_t &v) { return add(std::move(v)); }
    bool start_object(std::size_t);
    bool key(Json::string_t &k);
    bool end_object();
    bool start_array(std::size_t);
    bool end_array();
    template <class Exception> bool parse_error(std::size_t, const std::string &, const Exception &)
    {
        return false;
    }

private:
    using Member = std::pair<Json::string_t, Json>;
    class KeyIndex;
    // An object being read: its members so far, and for a wide one the index of their keys.
    struct Gathering
    {
        std::vector<Member> members;
        std::unique_ptr<KeyIndex> keys;
    };

    template <class Value> bool add(Value &&v)
    {
        place(std::forward<Value>(v));
        return true;
    }
    // Where a value read goes: the root, the end of the open list, or the member whose key was just read.
    template <class Value> Json *place(Value &&v)
    {
        if (m_open.empty()) {
            m_root = Json(std::forward<Value>(v));
            return &m_root;
        }
        if (Json::array_t *list = m_open.back()->get_ptr<Json::array_t *>())
            return &list->emplace_back(std::forward<Value>(v));
        *m_member = Json(std::forward<Value>(v));
        return m_member;
    }

    Json &m_root;
    std::vector<Json *> m_open;          // the open lists and objects, outermost first
    std::vector<Gathering> m_gatherings; // one per open object, kept for the next one as deep
    std::size_t m_objects = 0;           // open objects
    Json *m_member = nullptr;            // the value of the key just read
};
