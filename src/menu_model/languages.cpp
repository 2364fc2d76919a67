#include "menu_model/languages.h"

namespace languages {

const std::array<Language, 6> &all()
{
    static const std::array<Language, 6> list = {{
        {QStringLiteral("ca"), QStringLiteral("Català"), QLocale(QLocale::Catalan, QLocale::Spain)},
        {QStringLiteral("gl"), QStringLiteral("Galego"), QLocale(QLocale::Galician, QLocale::Spain)},
        {QStringLiteral("eu"), QStringLiteral("Euskara"), QLocale(QLocale::Basque, QLocale::Spain)},
        {QStringLiteral("en"), QStringLiteral("English"), QLocale(QLocale::English, QLocale::UnitedKingdom)},
        {QStringLiteral("fr"), QStringLiteral("Français"), QLocale(QLocale::French, QLocale::France)},
        {QStringLiteral("de"), QStringLiteral("Deutsch"), QLocale(QLocale::German, QLocale::Germany)},
    }};
    return list;
}

QString nameOf(const QString &code)
{
    for (const Language &l : all())
        if (l.code == code)
            return l.name;
    return {};
}

QStringList chosenOf(const QStringList &codes)
{
    QStringList chosen;
    for (const QString &code : codes)
        if (chosen.size() < kMaxChosen && !nameOf(code).isEmpty() && !chosen.contains(code))
            chosen << code;
    return chosen;
}

} // namespace languages
