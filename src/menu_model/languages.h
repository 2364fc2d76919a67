#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

// The languages a bar's printed menu may add to Spanish. The languages chosen for a bar's page (at most
// kMaxChosen, in the order chosen) are kept with the bar's menus, on this computer only.
namespace languages {

inline constexpr int kMaxChosen = 2;

struct Language
{
    QString code;   // "ca", "gl", "eu", "en", "fr", "de"
    QString name;   // as its speakers write it: "Català"
    QLocale locale; // how it writes a date
};

// Català, Galego, Euskara, English, Français, Deutsch.
const std::array<Language, 6> &all();
// The name of the language `code`; empty for a code not among them.
QString nameOf(const QString &code);
// Known codes only, each once, at most kMaxChosen, in the order given.
QStringList chosenOf(const QStringList &codes);

} // namespace languages
