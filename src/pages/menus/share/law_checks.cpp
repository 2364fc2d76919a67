/*
 * Compares a menu with a fixed table of rules and returns a notice for each rule it breaks. The
 * province's name is first turned into a code, which decides the regional rows that apply; rows
 * without provinces apply everywhere. breaks() then runs the test named by the row's check, so a
 * new rule with an existing check is just another row.
 */
#include "pages/menus/share/law_checks.h"

#include "pages/menus/menu_print.h"
#include "providers/getstates_provider.h"
#include "utils/json.h"

#include <QRegularExpression>

namespace law {

const std::vector<Rule> &rules()
{
    // Notice::rule carries a row's position, so inserting or moving a row renumbers those after
    // it.
    static const std::vector<Rule> table{
        {QStringLiteral("Cataluña"),
         {QStringLiteral("08"), QStringLiteral("17"), QStringLiteral("25"), QStringLiteral("43")},
         Check::LanguageOnPage,
         QStringLiteral("ca"),
         QStringLiteral("En Cataluña la carta debe estar también en catalán (Codi de consum, art. 128-1.2): "
                        "falta Català en la página.")},
        {QStringLiteral("Galicia"),
         {QStringLiteral("15"), QStringLiteral("27"), QStringLiteral("32"), QStringLiteral("36")},
         Check::LanguageOnPage,
         QStringLiteral("gl"),
         QStringLiteral("En Galicia la carta debe estar en gallego y castellano (Decreto 108/2006, art. 6): "
                        "falta Galego en la página.")},
        {{}, {}, Check::FinalPrices, {}, QStringLiteral("Los precios deben ser finales, con IVA incluido")},
        {{},
         {},
         Check::PriceIncludes,
         {},
         QStringLiteral("¿El precio del menú incluye pan, bebida, postre o café? Márquelo en «El precio "
                        "incluye».")},
    };
    return table;
}

bool isAmount(const QString &typed)
{
    // the printed page writes an amount as "14,50 €" and leaves anything else as typed
    static const QRegularExpression amount(QStringLiteral("^\\d[\\d.]*,\\d\\d\\x{00A0}?\\s?€$"));
    // The match is on the printed form: "1.250,00 €" passes, "S/M" does not, and neither does an
    // empty text.
    return amount.match(menus::printedPrice(typed)).hasMatch();
}

namespace {

bool breaks(const Rule &rule, const model::Menu &menu, const QStringList &languages)
{
    switch (rule.check) {
    case Check::LanguageOnPage:
        return !languages.contains(rule.language);
    case Check::FinalPrices: {
        // A blank price passes as one not given; isAmount() alone would refuse it.
        const auto unpaid = [](const QString &price) {
            return !price.trimmed().isEmpty() && !isAmount(price);
        };
        if (unpaid(menu.precio().value_or(QString())))
            return true;
        for (const model::TipoPlato &tipo : menu.tiposPlato)
            for (const model::Plato &plato : tipo.platos)
                if (unpaid(plato.precio))
                    return true;
        return false;
    }
    case Check::PriceIncludes:
        // Text that is no amount still counts as a price here: "consultar" with nothing marked as
        // included breaks both this rule and FinalPrices.
        return !menu.precio().value_or(QString()).trimmed().isEmpty() && menu.incluye().isEmpty();
    }
    return false;
}

} // namespace

std::vector<Notice> noticesFor(const model::Menu &menu, const QString &provincia,
                               const QStringList &languages)
{
    const QString code = QString::fromUtf8(provinciaPorNombre(toStd(provincia)).co_provincia());
    std::vector<Notice> out;
    const std::vector<Rule> &table = rules();
    for (size_t i = 0; i < table.size(); ++i) {
        const Rule &rule = table[i];
        // An empty code skips the regional rows and keeps the general ones. With "08" and only
        // "en" on the page, row 0 applies and gives {0, its text, "ca"}.
        if (!rule.provinces.isEmpty() && (code.isEmpty() || !rule.provinces.contains(code)))
            continue;
        if (breaks(rule, menu, languages))
            out.push_back(
                {int(i), rule.text, rule.check == Check::LanguageOnPage ? rule.language : QString()});
    }
    return out;
}

} // namespace law
