// The built-in province table: its provinces, its towns and their order, and the lookup by name.
#include "providers/getstates_provider.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <set>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Compares the built-in province table, and the lookup, choice lists and JSON records made from
// it, with values written out in these tests. Counts, codes and positions are listed by hand, and
// name order is checked with a folding done here, so a mistake in the table cannot confirm itself.
// The small helpers turn UTF-8 views into QString and find a town by its code. The tests only read
// constant data, so they do not depend on one another's order.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Searches one province, since three-digit codes carry no province prefix. Gives nullptr when the
// code is missing. The pointer is usable after the return only as long as towns() is a view of the
// table's own storage and not a copy.
const Town *townByCode(const Provincia &p, std::string_view code)
{
    const auto towns = p.towns();
    const auto it = std::find_if(towns.begin(), towns.end(), [&](const Town &t) { return t.co_municipio() == code; });
    return it == towns.end() ? nullptr : &*it;
}

// Folded independently of the generator: Unicode decomposition with the marks dropped, then case folding.
QString withoutCaseAndAccents(std::string_view name)
{
    // Form D splits an accented letter into its base letter and a mark, and the marks are skipped:
    // "Ábalos" becomes "abalos" and "Añana" becomes "anana". An ñ therefore sorts as a plain n,
    // which puts Añana between Amurrio and Aramaio.
    QString out;
    for (QChar c : q(name).normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

// One expected province. The code is text, not a number, so that the leading zero of "02" is kept.
struct ProvinceCount
{
    const char *co_provincia;
    const char *nombre;
    std::size_t towns;
};

// Table order and the town count of every province, the 15 restored towns included.
const ProvinceCount kProvinces[] = {
    {"15", "A CORUÑA", 94},           {"02", "ALBACETE", 87},      {"03", "ALICANTE - ALACANT", 141},
    {"04", "ALMERIA", 103},           {"01", "ARABA/ALAVA", 51},   {"33", "ASTURIAS", 78},
    {"05", "AVILA", 248},             {"06", "BADAJOZ", 165},      {"08", "BARCELONA", 311},
    {"48", "BIZKAIA", 112},           {"09", "BURGOS", 371},       {"10", "CACERES", 223},
    {"11", "CADIZ", 45},              {"39", "CANTABRIA", 102},    {"12", "CASTELLON/CASTELLO", 135},
    {"51", "CEUTA", 1},               {"13", "CIUDAD REAL", 102},  {"14", "CORDOBA", 77},
    {"16", "CUENCA", 238},            {"20", "GIPUZKOA", 88},      {"17", "GIRONA", 221},
    {"18", "GRANADA", 174},           {"19", "GUADALAJARA", 288},  {"21", "HUELVA", 80},
    {"22", "HUESCA", 202},            {"07", "ILLES BALEARS", 67}, {"23", "JAEN", 97},
    {"26", "LA RIOJA", 174},          {"35", "LAS PALMAS", 34},    {"24", "LEON", 211},
    {"25", "LLEIDA", 231},            {"27", "LUGO", 67},          {"28", "MADRID", 179},
    {"29", "MALAGA", 103},            {"52", "MELILLA", 1},        {"30", "MURCIA", 45},
    {"31", "NAVARRA", 272},           {"32", "OURENSE", 92},       {"34", "PALENCIA", 191},
    {"36", "PONTEVEDRA", 62},         {"38", "S. C. TENERIFE", 54}, {"37", "SALAMANCA", 362},
    {"40", "SEGOVIA", 209},           {"41", "SEVILLA", 106},      {"42", "SORIA", 183},
    {"43", "TARRAGONA", 184},         {"44", "TERUEL", 236},       {"45", "TOLEDO", 204},
    {"46", "VALENCIA", 266},          {"47", "VALLADOLID", 225},   {"49", "ZAMORA", 248},
    {"50", "ZARAGOZA", 293},
};

TEST(ProvinceTable, ProvincesInOrderWithTheirCodesIdsAndTownCounts)
{
    const auto table = tablaProvincias();
    // The loop uses one index for both tables, so it must not start when their sizes differ.
    ASSERT_EQ(table.size(), std::size(kProvinces));
    std::set<std::string_view> ids;
    std::size_t total = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Provincia &p = table[i];
        SCOPED_TRACE(kProvinces[i].nombre);
        EXPECT_EQ(p.nombre(), kProvinces[i].nombre);
        EXPECT_EQ(p.co_provincia(), kProvinces[i].co_provincia);
        EXPECT_EQ(p.towns().size(), kProvinces[i].towns);
        EXPECT_EQ(p._id().size(), 24u);
        EXPECT_EQ(p._id().find_first_not_of("0123456789abcdef"), std::string_view::npos);
        // insert() reports false in second for an id already seen, which makes a repeated id fail
        // at the province that repeats it.
        EXPECT_TRUE(ids.insert(p._id()).second);
        // The first entry has nothing before it. Strictly less also rules out a repeated name. By
        // bytes a space comes before a letter, so "LA RIOJA" stands ahead of "LAS PALMAS".
        if (i > 0) {
            EXPECT_LT(table[i - 1].nombre(), p.nombre()) << "byte order";
        }
        total += p.towns().size();
    }
    // Equals the sum of the two code counts in the next test: 523 + 7610.
    EXPECT_EQ(total, 8133u);
    EXPECT_EQ(table.front()._id(), "661cc9458593e1890d918aa0");
    EXPECT_EQ(table.back()._id(), "661cc9498593e1890d918ad3");
    EXPECT_EQ(provinceChoices().size(), 52);
    EXPECT_EQ(provinceChoices().front(), u"A CORUÑA"_s);
}

TEST(ProvinceTable, TownCodesNamesAndCharacters)
{
    // The provinces whose town codes have three digits: ARABA/ALAVA, GIPUZKOA, NAVARRA and
    // BIZKAIA. Their towns number 51 + 88 + 272 + 112 = 523.
    const std::set<std::string_view> threeDigit{"01", "20", "31", "48"};
    std::size_t fiveDigitCodes = 0, threeDigitCodes = 0;
    qsizetype longest = 0;
    for (const Provincia &p : tablaProvincias()) {
        SCOPED_TRACE(std::string(p.nombre()));
        // Made anew for each province, because a name may occur again in another one; codes and
        // names have to be unique only within their own.
        std::set<std::string_view> codes, names;
        for (const Town &t : p.towns()) {
            EXPECT_TRUE(codes.insert(t.co_municipio()).second) << t.co_municipio();
            EXPECT_TRUE(names.insert(t.nombre()).second) << t.nombre();
            EXPECT_EQ(t.co_municipio().find_first_not_of("0123456789"), std::string_view::npos);
            if (threeDigit.count(p.co_provincia())) {
                EXPECT_EQ(t.co_municipio().size(), 3u) << t.co_municipio();
                ++threeDigitCodes;
            } else {
                EXPECT_EQ(t.co_municipio().size(), 5u) << t.co_municipio();
                // A five-digit code starts with its province's code, as 15001 does for A CORUÑA
                // with 15. This catches a town filed under the wrong province.
                EXPECT_EQ(t.co_municipio().substr(0, 2), p.co_provincia()) << t.co_municipio();
                ++fiveDigitCodes;
            }
            const QString name = q(t.nombre());
            EXPECT_FALSE(name.isEmpty());
            // Every character has to fit in Latin-1. Bytes that are not valid UTF-8 decode to
            // U+FFFD, which is above the limit and fails here.
            EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() <= 0xFF; }))
                << t.nombre();
            longest = std::max(longest, name.size());
        }
    }
    EXPECT_EQ(threeDigitCodes, 523u);
    EXPECT_EQ(fiveDigitCodes, 7610u);
    // Counted in characters, so a name read in the wrong encoding shows here.
    EXPECT_EQ(longest, 47);
    // Quoted fields of the source file, commas inside the name.
    const std::pair<const char *, QString> named[] = {
        {"ALICANTE - ALACANT", u"San Vicente del Raspeig/Sant Vicent del Raspeig"_s},
        {"GIRONA", u"Cruïlles, Monells i Sant Sadurní de l'Heura"_s},
        {"GIRONA", u"Saus, Camallera i Llampaies"_s},
        {"NAVARRA", u"Arcos, Los"_s},
        {"ALICANTE - ALACANT", u"Alfàs del Pi (l')"_s},
    };
    // A misspelt province would give the fallback entry, whose town list is empty, so the check
    // cannot pass by accident.
    for (const auto &[provincia, town] : named)
        EXPECT_TRUE(townChoices(provinciaPorNombre(provincia)).contains(town)) << provincia << " " << toStd(town);
}

// Pins single towns to their place in the list, which the counts and the order check alone would
// not do.
TEST(ProvinceTable, TownsAtTheirPositions)
{
    struct Row
    {
        const char *provincia;
        std::size_t position; // from 1; 0 for the last town
        const char *co_municipio;
        const char *nombre;
    };
    // Position and code do not always agree. Cariño is twentieth with code 15901, between 15019
    // and 15020, and Laracha (A), 15041, comes just before Laxe, 15040. Codes therefore cannot be
    // used to work out a position.
    const Row rows[] = {
        {"A CORUÑA", 1, "15001", "Abegondo"},
        {"A CORUÑA", 6, "15006", "Arzúa"},
        {"A CORUÑA", 7, "15007", "Baña (A)"},
        {"A CORUÑA", 19, "15019", "Carballo"},
        {"A CORUÑA", 20, "15901", "Cariño"},
        {"A CORUÑA", 21, "15020", "Carnota"},
        {"A CORUÑA", 27, "15026", "Cesuras"},
        {"A CORUÑA", 31, "15030", "Coruña (A)"},
        {"A CORUÑA", 41, "15041", "Laracha (A)"},
        {"A CORUÑA", 42, "15040", "Laxe"},
        {"A CORUÑA", 64, "15063", "Oza dos Ríos"},
        {"A CORUÑA", 0, "15093", "Zas"},
        {"ARABA/ALAVA", 1, "001", "Alegría-Dulantzi"},
        {"ARABA/ALAVA", 2, "002", "Amurrio"},
        {"ARABA/ALAVA", 3, "049", "Añana"},
        {"ARABA/ALAVA", 4, "003", "Aramaio"},
        {"NAVARRA", 10, "010", "Altsasu/Alsasua"},
        {"NAVARRA", 11, "011", "Allín"},
        {"NAVARRA", 0, "908", "Lekunberri"},
        {"LA RIOJA", 1, "26001", "Ábalos"},
        {"CEUTA", 1, "51001", "Ceuta"},
        {"MELILLA", 1, "52001", "Melilla"},
        {"PONTEVEDRA", 12, "36011", "Cerdedo"},
        {"PONTEVEDRA", 13, "36012", "Cotobade"},
        {"BADAJOZ", 60, "06903", "Guadiana del Caudillo"},
        {"ZARAGOZA", 0, "50298", "Zuera"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.provincia) + " " + r.nombre);
        const auto towns = provinciaPorNombre(r.provincia).towns();
        // Guards the access below. Position 64 needs at least 64 towns, and 0, which stands for
        // the last town, still needs one for back().
        ASSERT_GE(towns.size(), std::max<std::size_t>(r.position, 1));
        // Positions count from 1, so position 6 reads towns[5].
        const Town &t = r.position ? towns[r.position - 1] : towns.back();
        EXPECT_EQ(t.co_municipio(), r.co_municipio);
        EXPECT_EQ(t.nombre(), r.nombre);
    }
}

// Municipalities that share their name with one in another province are all there.
TEST(ProvinceTable, TownsSharingANameWithAnotherProvinceAreKept)
{
    // The code is given along with the name, so a row finds the town in its own province and not
    // its namesake elsewhere.
    const struct
    {
        const char *provincia, *co_municipio, *nombre;
    } kept[] = {
        {"BADAJOZ", "06118", "Sancti-Spíritus"},   {"BADAJOZ", "06162", "Zarza (La)"},
        {"CACERES", "10154", "Rebollar"},          {"CIUDAD REAL", "13093", "Villanueva de los Infantes"},
        {"A CORUÑA", "15080", "Sobrado"},          {"GIRONA", "17030", "Cabanes"},
        {"GIRONA", "17105", "Mieres"},             {"GIRONA", "17197", "Torrent"},
        {"MADRID", "28015", "Arroyomolinos"},      {"MURCIA", "30019", "Cieza"},
        {"LAS PALMAS", "35013", "Moya"},           {"TARRAGONA", "43085", "Molar (El)"},
        {"VALLADOLID", "47031", "Campillo (El)"},  {"ZAMORA", "49071", "Fonfría"},
        {"ZAMORA", "49241", "Villaescusa"},
        {"A CORUÑA", "15075", "Sada"},             {"CUENCA", "16067", "Castejón"},
    };
    for (const auto &k : kept) {
        SCOPED_TRACE(std::string(k.provincia) + " " + k.nombre);
        const Town *t = townByCode(provinciaPorNombre(k.provincia), k.co_municipio);
        // Stops before the pointer is used if the town is missing.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->nombre(), k.nombre);
        // Counts the provinces that list exactly this spelling: the row's own and one other. Begin
        // and end come from two separate calls, which works only while both give a view of the
        // same storage.
        const auto provincesWithName = std::count_if(
            tablaProvincias().begin(), tablaProvincias().end(),
            [&](const Provincia &p) { return townChoices(p).contains(q(k.nombre)); });
        EXPECT_EQ(provincesWithName, 2);
    }
}

// Neighbours must be strictly ascending, so two towns of a province whose names differ only in
// case or accents would fail as well.
TEST(ProvinceTable, TownsOrderedByNameIgnoringCaseAndAccentsNavarraByCode)
{
    for (const Provincia &p : tablaProvincias()) {
        SCOPED_TRACE(std::string(p.nombre()));
        const auto towns = p.towns();
        for (std::size_t i = 1; i < towns.size(); ++i) {
            // These codes all have three digits, so comparing them as text gives the same order as
            // comparing them as numbers.
            if (p.nombre() == "NAVARRA")
                EXPECT_LT(towns[i - 1].co_municipio(), towns[i].co_municipio());
            else
                EXPECT_LT(withoutCaseAndAccents(towns[i - 1].nombre()), withoutCaseAndAccents(towns[i].nombre()))
                    << towns[i - 1].nombre() << " / " << towns[i].nombre();
        }
    }
    const QStringList navarra = townChoices(provinciaPorNombre("NAVARRA"));
    const QStringList firstSix{u"Abáigar"_s, u"Abárzuza"_s, u"Abaurregaina/Abaurrea Alta"_s,
                               u"Abaurrepea/Abaurrea Baja"_s, u"Aberin"_s, u"Ablitas"_s};
    // These six are in alphabetical order too; it is the pair below that tells code order from
    // name order.
    EXPECT_EQ(navarra.mid(0, 6), firstSix);
    // By name, "allin" would come before "altsasu/alsasua". By code, 010 comes before 011, so the
    // order is the other way round.
    EXPECT_LT(navarra.indexOf(u"Altsasu/Alsasua"_s), navarra.indexOf(u"Allín"_s));
}

// The whole list is compared, so an extra town fails just as a missing one does.
TEST(ProvinceTable, CeutaAndMelillaHaveOneTownEach)
{
    EXPECT_EQ(townChoices(provinciaPorNombre("CEUTA")), QStringList{u"Ceuta"_s});
    EXPECT_EQ(townChoices(provinciaPorNombre("MELILLA")), QStringList{u"Melilla"_s});
}

TEST(ProvinceTable, LookupMatchesNamesExactlyElseTheFallback)
{
    const auto table = tablaProvincias();
    // Addresses are compared, not contents: the lookup has to return the table's own entry and not
    // a copy.
    EXPECT_EQ(&provinciaPorNombre("A CORUÑA"), &table.front());
    EXPECT_EQ(provinciaPorNombre("A CORUÑA").towns().front().nombre(), "Abegondo");
    EXPECT_EQ(&provinciaPorNombre("ZARAGOZA"), &table.back());
    // Index 40 is the forty-first province. The full stop sorts before any letter, so "S. C.
    // TENERIFE" comes ahead of SALAMANCA.
    EXPECT_EQ(&provinciaPorNombre("S. C. TENERIFE"), &table[40]);
    // Near misses in case, accent, trailing space and line break. The lookup neither trims nor
    // folds, so none of them may find a province.
    for (std::string_view unknown : {"a coruña", "Zaragoza", "", "A CORUNA", "ZARAGOZA ", "MADRID\n", "CEUTA/MELILLA"}) {
        SCOPED_TRACE(std::string(unknown));
        const Provincia &p = provinciaPorNombre(unknown);
        EXPECT_EQ(p.nombre(), "");
        EXPECT_TRUE(p.towns().empty());
        EXPECT_TRUE(townChoices(p).isEmpty());
        // The fallback must be an object outside the table, so that a caller can never mistake it
        // for a real province.
        EXPECT_EQ(std::find_if(table.begin(), table.end(), [&](const Provincia &e) { return &e == &p; }), table.end());
    }
}

TEST(ProvinceTable, EntryAsRecordKeepsKeyOrder)
{
    const Json ceuta = provinciaJson(provinciaPorNombre("CEUTA"));
    // Compared as one text, which fixes the order of the keys and the absence of spaces along with
    // the values.
    EXPECT_EQ(ceuta.dump(), R"({"_id":"661cc9478593e1890d918aaf","co_provincia":"51","nombre":"CEUTA",)"
                            R"("towns":[{"co_municipio":"51001","nombre":"Ceuta"}]})");
    const Json coruna = provinciaJson(provinciaPorNombre("A CORUÑA"));
    EXPECT_EQ(coruna["towns"].size(), 94u);
    // JSON arrays count from 0, so index 19 is the twentieth town, the same Cariño as in the
    // position rows.
    EXPECT_EQ(toQString(coruna["towns"][19]["nombre"].get<std::string>()), u"Cariño"_s);
    // For an unknown name the record leaves out _id and co_provincia altogether, while nombre and
    // an empty towns array remain.
    EXPECT_EQ(provinciaJson(provinciaPorNombre("nada")).dump(), R"({"nombre":"","towns":[]})");
}

} // namespace
