#pragma once

#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <array>

// The languages a bar's printed menu may add to Spanish, and where a record keeps its translations.
// All of it stays on this computer: the service's records never carry a translation.
//
// A menu, a dish type and a dish keep their translations in the member `traducciones`, an object from
// a language's code to the text ({"ca": "Lluç a la planxa", "en": "Grilled hake"}); a record with none
// has no such member. The languages chosen for a bar's page (at most kMaxChosen, in the order chosen)
// are kept with the bar's menus.
namespace languages {

inline constexpr const char *kTranslationsKey = "traducciones";
inline constexpr int kMaxChosen = 2;

struct Language
{
    QString code; // "ca", "gl", "eu", "en", "fr", "de"
    QString name; // as its speakers write it: "Català"
};

// Català, Galego, Euskara, English, Français, Deutsch.
const std::array<Language, 6> &all();
// The name of the language `code`; empty for a code not among them.
QString nameOf(const QString &code);
// Known codes only, each once, at most kMaxChosen, in the order given.
QStringList chosenOf(const QStringList &codes);

// The language the bar's province suggests for its customers (Catalonia, the Balearic Islands and the
// Valencian Community: "ca"; Galicia: "gl"; the Basque Country and Navarre: "eu"); empty elsewhere.
// `provincia` is a province's name as the province table spells it.
QString suggestedFor(const QString &provincia);

// The record's translation into `code`; empty when it has none.
QString translationOf(const Json &record, const QString &code);
// Sets it; an empty text removes it, and the member goes once it holds none.
void setTranslation(Json &record, const QString &code, const QString &text);

} // namespace languages
