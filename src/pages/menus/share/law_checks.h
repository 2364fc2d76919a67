#pragma once

#include "menu_model/menu.h"

#include <QString>
#include <QStringList>

#include <vector>

// What consumer law asks of a menu shown to customers, by region, checked before the menu leaves
// (printed, saved, pictured, sent). Every rule is a row of one table: where it applies, what it
// checks and what the owner is told.
namespace law {

enum class Check {
    LanguageOnPage, // the page carries the language `language`
    FinalPrices,    // every price is an amount, not "según mercado", "S/M" or "consultar"
    PriceIncludes,  // a menu price says whether bread, drink, dessert or coffee come with it
};

struct Rule
{
    QString region;        // as the owner reads it; empty: all of Spain
    QStringList provinces; // INE codes of the region's provinces; empty: all of Spain
    Check check;
    QString language; // for LanguageOnPage
    QString text;     // what the owner is told
};

const std::vector<Rule> &rules();

struct Notice
{
    int rule; // its row in rules()
    QString text;
    QString language; // a language to add to the page: the notice's one-key mend; empty for none
};

// The rules `menu` breaks for a bar in `provincia` (a province's name as the province table spells
// it) whose page adds `languages` to Spanish.
std::vector<Notice> noticesFor(const model::Menu &menu, const QString &provincia,
                               const QStringList &languages);

// A price a customer can pay: a plain amount as the printed page reads one.
bool isAmount(const QString &typed);

} // namespace law
