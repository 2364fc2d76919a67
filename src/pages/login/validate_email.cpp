#include "pages/login/validate_email.h"

#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Why not QRegularExpression: PCRE2 backtracks. On this expression it is quadratic on long dot-atom
// runs before an "@", exponential on backslash runs inside a bracketed tag (a backslash there is both
// a plain tag character and the start of an escape), and when it hits its stack or match limit the
// error reads as "no match". So the expression is compiled once into its position automaton
// (Glushkov: one state per character class, no epsilon moves) and the text is read once, carrying
// the set of live positions and letting a match start at every character. Time is linear in the
// text whatever it holds; the answer is the expression's own. The tests cross-check it with PCRE2
// wherever PCRE2 answers soundly.

namespace {

constexpr int kMaxPositions = 128;
constexpr int kAscii = 128; // the expression names ASCII characters only

struct Positions
{
    std::array<std::uint64_t, kMaxPositions / 64> words{};

    void set(int p) { words[size_t(p / 64)] |= std::uint64_t(1) << (p % 64); }
    bool intersects(const Positions &o) const
    {
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i] & o.words[i])
                return true;
        return false;
    }
    Positions &operator|=(const Positions &o)
    {
        for (size_t i = 0; i < words.size(); ++i)
            words[i] |= o.words[i];
        return *this;
    }
    Positions &operator&=(const Positions &o)
    {
        for (size_t i = 0; i < words.size(); ++i)
            words[i] &= o.words[i];
        return *this;
    }
    template <class F> void forEach(F f) const
    {
        for (size_t i = 0; i < words.size(); ++i)
            for (std::uint64_t w = words[i]; w; w &= w - 1)
                f(int(i * 64) + std::countr_zero(w));
    }
};

using CharSet = std::array<bool, kAscii>;

// A parsed piece of the expression: can it match nothing, where can it start and end.
struct Fragment
{
    bool nullable = true;
    Positions first;
    Positions last;
};

struct Automaton
{
    bool nullable = false;
    Positions first;
    Positions last;
    std::vector<Positions> follow;      // per position
    std::array<Positions, kAscii> takes; // per character: the positions that accept it
};

// Reads the syntax this expression uses and refuses anything else: groups (capturing or not),
// alternation, * + ? and {n} after an atom, bracket classes with ranges, \xHH and escaped signs.
class Compiler
{
public:
    explicit Compiler(std::string_view pattern) : m_p(pattern) {}

    Automaton run()
    {
        const Fragment whole = alternation();
        if (m_i != m_p.size())
            fail("unexpected )");
        Automaton a;
        a.nullable = whole.nullable;
        a.first = whole.first;
        a.last = whole.last;
        a.follow = m_follow;
        for (size_t p = 0; p < m_accepts.size(); ++p)
            for (int c = 0; c < kAscii; ++c)
                if (m_accepts[p][size_t(c)])
                    a.takes[size_t(c)].set(int(p));
        return a;
    }

private:
    [[noreturn]] void fail(const char *why) const
    {
        throw std::logic_error(std::string("e-mail expression at ") + std::to_string(m_i) + ": " + why);
    }
    bool at(char c) const { return m_i < m_p.size() && m_p[m_i] == c; }
    char next()
    {
        if (m_i >= m_p.size())
            fail("ends too soon");
        return m_p[m_i++];
    }

    Fragment alternation()
    {
        Fragment f = sequence();
        while (at('|')) {
            ++m_i;
            const Fragment g = sequence();
            f.nullable = f.nullable || g.nullable;
            f.first |= g.first;
            f.last |= g.last;
        }
        return f;
    }

    Fragment sequence()
    {
        Fragment f;
        while (m_i < m_p.size() && !at('|') && !at(')'))
            f = concat(f, repeated());
        return f;
    }

    Fragment concat(const Fragment &a, const Fragment &b)
    {
        a.last.forEach([&](int p) { m_follow[size_t(p)] |= b.first; });
        Fragment f;
        f.nullable = a.nullable && b.nullable;
        f.first = a.first;
        if (a.nullable)
            f.first |= b.first;
        f.last = b.last;
        if (b.nullable)
            f.last |= a.last;
        return f;
    }

    void loop(const Fragment &f)
    {
        f.last.forEach([&](int p) { m_follow[size_t(p)] |= f.first; });
    }

    Fragment repeated()
    {
        const size_t begin = m_i;
        Fragment f = atom();
        if (at('*') || at('+')) {
            const bool star = next() == '*';
            loop(f);
            f.nullable = f.nullable || star;
        } else if (at('?')) {
            ++m_i;
            f.nullable = true;
        } else if (at('{')) {
            ++m_i;
            int n = 0;
            while (m_i < m_p.size() && m_p[m_i] >= '0' && m_p[m_i] <= '9')
                n = n * 10 + (next() - '0');
            if (next() != '}')
                fail("only {n} is understood");
            // every copy needs positions of its own: read the atom again
            const size_t after = m_i;
            Fragment all;
            for (int k = 0; k < n; ++k) {
                Fragment copy = f;
                if (k > 0) {
                    m_i = begin;
                    copy = atom();
                }
                all = concat(all, copy);
            }
            m_i = after;
            f = all;
        }
        if (at('*') || at('+') || at('?') || at('{'))
            fail("lazy, possessive or stacked quantifiers are not understood");
        return f;
    }

    Fragment atom()
    {
        const char c = next();
        switch (c) {
        case '(': {
            if (at('?')) {
                ++m_i;
                if (next() != ':')
                    fail("only (?: groups are understood");
            }
            const Fragment f = alternation();
            if (next() != ')')
                fail("missing )");
            return f;
        }
        case '[':
            return position(bracket());
        case '\\': {
            CharSet one{};
            one[escaped()] = true;
            return position(one);
        }
        case ')': case '|': case '*': case '+': case '?': case '{': case '.': case '^': case '$':
            fail("unexpected sign");
        default: {
            CharSet one{};
            one[plain(c)] = true;
            return position(one);
        }
        }
    }

    CharSet bracket()
    {
        if (at('^') || at(']'))
            fail("negated or empty classes are not understood");
        CharSet set{};
        while (!at(']')) {
            const size_t lo = member();
            size_t hi = lo;
            if (at('-') && m_i + 1 < m_p.size() && m_p[m_i + 1] != ']') {
                ++m_i;
                hi = member();
            }
            if (hi < lo)
                fail("range out of order");
            for (size_t x = lo; x <= hi; ++x)
                set[x] = true;
        }
        ++m_i;
        return set;
    }

    size_t member()
    {
        const char c = next();
        return c == '\\' ? escaped() : plain(c);
    }

    size_t plain(char c) const
    {
        const auto u = static_cast<unsigned char>(c);
        if (u >= kAscii)
            fail("only ASCII is understood");
        return u;
    }

    // after a backslash: \xHH or an escaped sign
    size_t escaped()
    {
        const char c = next();
        if (c == 'x') {
            const std::string hex{next(), next()};
            size_t used = 0;
            const unsigned long v = std::stoul(hex, &used, 16);
            if (used != 2 || v == 0 || v >= kAscii)
                fail("\\x needs two hex digits of an ASCII character");
            return v;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            fail("only \\x and escaped signs are understood");
        return plain(c);
    }

    Fragment position(const CharSet &accepts)
    {
        const int p = int(m_accepts.size());
        if (p >= kMaxPositions)
            fail("too many positions");
        m_accepts.push_back(accepts);
        m_follow.emplace_back();
        Fragment f;
        f.nullable = false;
        f.first.set(p);
        f.last.set(p);
        return f;
    }

    std::string_view m_p;
    size_t m_i = 0;
    std::vector<CharSet> m_accepts;
    std::vector<Positions> m_follow;
};

const Automaton &emailAutomaton()
{
    static const Automaton a = Compiler(kEmailPattern).run();
    return a;
}

} // namespace

bool containsEmail(QStringView text)
{
    const Automaton &a = emailAutomaton();
    if (a.nullable)
        return true;
    Positions live;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= kAscii) {
            live = {}; // no class takes it: every partial match ends here
            continue;
        }
        Positions next = a.first; // a match may start at any character
        live.forEach([&](int p) { next |= a.follow[size_t(p)]; });
        next &= a.takes[c];
        if (next.intersects(a.last))
            return true;
        live = next;
    }
    return false;
}

QString validateEmail(const QString &text)
{
    return text.isEmpty() || !containsEmail(text) ? kEmailInvalid : QString();
}
