#include "utils/json_builder.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <algorithm>
#include <cstdint>

namespace {

// Up to this many members, looking a key up among them costs less than keeping an index.
constexpr std::size_t kScannedMembers = 32;
// A gathering kept for the next object as deep keeps no more room than this.
constexpr std::size_t kKeptMembers = 256;

} // namespace

// The places of an object's members by key: an open-addressed table of places, each beside its key's
// hash (on an object of 600,000 members it took half the time std::unordered_set took, two thirds of
// QSet's). Qt seeds its hash per process, so a reply cannot be made of keys that all fall together.
class JsonBuilder::KeyIndex
{
public:
    explicit KeyIndex(const std::vector<Member> &members)
    {
        for (std::size_t at = 0; at < members.size(); ++at)
            firstWithKeyOf(members, at);
    }
    // The place of the first member with the key of the member at `last`: `last` when no member before
    // it has that key.
    std::size_t firstWithKeyOf(const std::vector<Member> &members, std::size_t last)
    {
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        const std::string &key = members[last].first;
        const auto hash = std::uint32_t(qHash(QByteArrayView(key.data(), qsizetype(key.size())), m_seed));
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot &slot = m_slots[at];
            if (slot.place == 0) {
                slot = {hash, std::uint32_t(last + 1)};
                ++m_used;
                return last;
            }
            if (slot.hash == hash && members[slot.place - 1].first == key)
                return slot.place - 1;
        }
    }

private:
    struct Slot
    {
        std::uint32_t hash;
        std::uint32_t place; // the member's place + 1; 0 when the slot is free
    };
    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * m_slots.size()));
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.place == 0)
                continue;
            std::size_t at = slot.hash & m_mask;
            while (m_slots[at].place != 0)
                at = (at + 1) & m_mask;
            m_slots[at] = slot;
        }
    }

    const std::size_t m_seed = QHashSeed::globalSeed();
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;
};

JsonBuilder::JsonBuilder(Json &out) : m_root(out) {}

JsonBuilder::~JsonBuilder() = default;

bool JsonBuilder::start_object(std::size_t)
{
    m_open.push_back(place(Json::value_t::object));
    if (m_objects == m_gatherings.size())
        m_gatherings.emplace_back();
    ++m_objects;
    return true;
}

bool JsonBuilder::key(Json::string_t &k)
{
    Gathering &object = m_gatherings[m_objects - 1];
    std::vector<Member> &members = object.members;
    if (!object.keys) {
        for (Member &member : members) {
            if (member.first == k) {
                m_member = &member.second;
                return true;
            }
        }
    }
    members.emplace_back(std::move(k), nullptr);
    const std::size_t last = members.size() - 1;
    if (object.keys) {
        const std::size_t first = object.keys->firstWithKeyOf(members, last);
        if (first != last) {
            members.pop_back();
            m_member = &members[first].second;
            return true;
        }
    } else if (members.size() > kScannedMembers) {
        object.keys = std::make_unique<KeyIndex>(members);
    }
    m_member = &members.back().second;
    return true;
}

bool JsonBuilder::end_object()
{
    Gathering &object = m_gatherings[--m_objects];
    object.keys.reset();
    Json::object_t &target = *m_open.back()->get_ptr<Json::object_t *>();
    target.reserve(object.members.size());
    for (Member &member : object.members)
        target.emplace_back(std::move(member.first), std::move(member.second));
    if (object.members.capacity() > kKeptMembers)
        object.members = {};
    else
        object.members.clear();
    m_open.pop_back();
    return true;
}

bool JsonBuilder::start_array(std::size_t)
{
    m_open.push_back(place(Json::value_t::array));
    return true;
}

bool JsonBuilder::end_array()
{
    m_open.pop_back();
    return true;
}
