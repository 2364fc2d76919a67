#include "menu_model/languages.h"

namespace languages {

const std::array<Language, 6> &all()
{
    static const std::array<Language, 6> list = {{
        {QStringLiteral("ca"), QStringLiteral("Català")},
        {QStringLiteral("gl"), QStringLiteral("Galego")},
        {QStringLiteral("eu"), QStringLiteral("Euskara")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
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
