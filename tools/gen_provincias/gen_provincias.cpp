// Build-time generator of the province table.
//
//   gen_provincias <provincias.csv> <municipios.csv> <out.cpp>
//
// provincias.csv: _id,co_provincia,nombre, one province a row, in table order.
// municipios.csv: co_provincia,co_municipio,nombre (RFC 4180, UTF-8, Latin-1 characters only).
//
// Writes constant arrays that the client compiles, so no town is parsed or allocated at run time.
// Any row that breaks the table's invariants stops the build with a message naming the row.
//
// Town order within a province (NAVARRA, "31", excepted: code order) is ascending by the name's
// collation key, compared byte by byte. The key is the name with every letter lowercased and
// stripped of its accent (Á À Â Ã Ä Å -> a, Ç -> c, Ñ -> n, and so on for the Latin-1 letters);
// blanks and punctuation keep their ASCII codes, so "Baña (A)" < "Bañón" because ' ' < 'o'.
// Two names with the same key would have no defined order and are rejected.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Fail : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Fail("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// RFC 4180: fields may be quoted, a quote inside a quoted field is doubled; LF or CRLF ends a row.
std::vector<std::vector<std::string>> parseCsv(const std::string &text, const std::string &path)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool fieldStarted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else
                quoted = false;
        } else if (c == '"' && field.empty()) {
            quoted = fieldStarted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            fieldStarted = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        throw Fail(path + ": unterminated quoted field");
    if (fieldStarted || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Code points of a UTF-8 text; only Latin-1 is accepted.
std::u32string decodeLatin1Utf8(const std::string &s, const std::string &where)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            out += b0;
            ++i;
        } else if ((b0 == 0xC2 || b0 == 0xC3) && i + 1 < s.size()
                   && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            out += char32_t(((b0 & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
            i += 2;
        } else {
            throw Fail(where + ": not UTF-8 or outside Latin-1: \"" + s + "\"");
        }
    }
    return out;
}

std::string collationKey(const std::string &name, const std::string &where)
{
    // Latin-1 0xC0..0xFF; '?' marks a character with no plain-letter form.
    static const char fold[65] = "aaaaaa?ceeeeiiii?nooooo?ouuuuy??"
                                 "aaaaaa?ceeeeiiii?nooooo?ouuuuy?y";
    std::string key;
    for (char32_t c : decodeLatin1Utf8(name, where)) {
        if (c < 0x80) {
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        } else if (c >= 0xC0 && fold[c - 0xC0] != '?') {
            key += fold[c - 0xC0];
        } else {
            throw Fail(where + ": no collation for a character of \"" + name + "\"");
        }
    }
    return key;
}

bool allDigits(const std::string &s, std::size_t n)
{
    return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool lowerHex(const std::string &s, std::size_t n)
{
    return s.size() == n
           && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

struct TownRow
{
    std::string code; // three-digit municipal number as in the file
    std::string nombre;
    std::string key;
};

struct ProvinceRow
{
    std::string id, code, nombre;
    std::vector<TownRow> towns;
};

// Provinces whose town codes are the municipal number alone.
const std::set<std::string> kThreeDigitCodes{"01", "20", "31", "48"};
const std::string kCodeOrdered = "31"; // NAVARRA

std::vector<std::vector<std::string>> readTable(const std::string &path, const std::string &header)
{
    auto rows = parseCsv(readFile(path), path);
    if (rows.empty() || rows.front().size() != 3
        || rows.front()[0] + "," + rows.front()[1] + "," + rows.front()[2] != header)
        throw Fail(path + ": header must be " + header);
    rows.erase(rows.begin());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].size() != 3)
            throw Fail(path + ":" + std::to_string(i + 2) + ": expected 3 fields");
    return rows;
}

std::vector<ProvinceRow> readProvinces(const std::string &path)
{
    std::vector<ProvinceRow> provinces;
    std::set<std::string> codes;
    for (const auto &r : readTable(path, "_id,co_provincia,nombre")) {
        const std::string where = path + ": " + r[2];
        if (!lowerHex(r[0], 24) || !allDigits(r[1], 2) || r[2].empty())
            throw Fail(where + ": bad _id, code or name");
        decodeLatin1Utf8(r[2], where);
        if (!provinces.empty() && !(provinces.back().nombre < r[2]))
            throw Fail(where + ": provinces must ascend by name, byte by byte, without repeats");
        if (!codes.insert(r[1]).second)
            throw Fail(where + ": code " + r[1] + " repeated");
        provinces.push_back({r[0], r[1], r[2], {}});
    }
    return provinces;
}

void readTowns(const std::string &path, std::vector<ProvinceRow> &provinces)
{
    std::map<std::string, ProvinceRow *> byCode;
    for (auto &p : provinces)
        byCode[p.code] = &p;
    std::size_t line = 1;
    for (const auto &r : readTable(path, "co_provincia,co_municipio,nombre")) {
        const std::string where = path + ":" + std::to_string(++line);
        const auto it = byCode.find(r[0]);
        if (it == byCode.end())
            throw Fail(where + ": unknown province " + r[0]);
        if (!allDigits(r[1], 3) || r[2].empty())
            throw Fail(where + ": bad municipal number or empty name");
        it->second->towns.push_back({r[1], r[2], collationKey(r[2], where)});
    }
}

void sortAndCheck(ProvinceRow &p)
{
    if (p.towns.empty())
        throw Fail(p.nombre + ": no towns");
    auto &t = p.towns;
    if (p.code == kCodeOrdered)
        std::sort(t.begin(), t.end(), [](const TownRow &a, const TownRow &b) { return a.code < b.code; });
    else
        std::sort(t.begin(), t.end(), [](const TownRow &a, const TownRow &b) { return a.key < b.key; });
    std::set<std::string> codes, names;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!codes.insert(t[i].code).second || !names.insert(t[i].nombre).second)
            throw Fail(p.nombre + ": repeated town " + t[i].code + " " + t[i].nombre);
        if (p.code != kCodeOrdered && i > 0 && t[i - 1].key == t[i].key)
            throw Fail(p.nombre + ": no defined order between " + t[i - 1].nombre + " and " + t[i].nombre);
    }
}

// Names and codes go into one character array, written one entry a line as adjacent literals;
// the entries hold offsets into it, so the emitted arrays need no relocation when loaded.
class Renderer
{
public:
    std::string render(const std::vector<ProvinceRow> &provinces)
    {
        std::string towns, entries;
        std::size_t first = 0;
        for (const auto &p : provinces) {
            const std::string prefix = kThreeDigitCodes.count(p.code) ? "" : p.code;
            for (const auto &t : p.towns)
                towns += "    {" + refs({prefix + t.code, t.nombre}) + "},\n";
            entries += "    {" + refs({p.id, p.code, p.nombre}) + ", " + std::to_string(first) + ", "
                       + std::to_string(p.towns.size()) + "},\n";
            first += p.towns.size();
        }
        return "// Generated by gen_provincias from data/provincias.csv and data/municipios.csv. Do not edit.\n"
               "#include \"providers/getstates_provider.h\"\n\n"
               "namespace provincias_data {\n\nconstinit const char text[] =\n"
               + text_ + "    \"\";\n\nconstinit const Town towns[" + std::to_string(first) + "] = {\n" + towns
               + "};\n\n} // namespace provincias_data\n\nnamespace {\nconstinit const Provincia provincias["
               + std::to_string(provinces.size()) + "] = {\n" + entries
               + "};\n} // namespace\n\nstd::span<const Provincia> tablaProvincias() { return provincias; }\n";
    }

private:
    std::string refs(std::initializer_list<std::string> texts)
    {
        std::string out;
        for (const auto &t : texts)
            out += (out.empty() ? "" : ", ") + add(t);
        return out;
    }

    // Appends `s` to the text and gives its {offset, size} initializer.
    std::string add(const std::string &s)
    {
        std::string literal = "    \"";
        for (char c : s) {
            if (c == '"' || c == '\\')
                literal += '\\';
            literal += c;
        }
        text_ += literal + "\"\n";
        const std::string ref = "{" + std::to_string(size_) + ", " + std::to_string(s.size()) + "}";
        size_ += s.size();
        return ref;
    }

    std::string text_;
    std::size_t size_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: gen_provincias <provincias.csv> <municipios.csv> <out.cpp>\n";
        return 2;
    }
    try {
        auto provinces = readProvinces(argv[1]);
        readTowns(argv[2], provinces);
        for (auto &p : provinces)
            sortAndCheck(p);

        // Write beside the target and rename, so a failed run never leaves a half-written table.
        const std::string out = argv[3];
        const std::string tmp = out + ".tmp";
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << Renderer().render(provinces);
            if (!f.flush())
                throw Fail("cannot write " + tmp);
        }
        if (std::rename(tmp.c_str(), out.c_str()) != 0)
            throw Fail("cannot rename " + tmp + " to " + out);
    } catch (const Fail &e) {
        std::cerr << "gen_provincias: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
