#include "menu_model/languages.h"

#include "providers/getstates_provider.h"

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

QString suggestedFor(const QString &provincia)
{
    // by the INE code, which does not change with how a name is spelt
    const std::string_view code = provinciaPorNombre(toStd(provincia)).co_provincia();
    static const struct
    {
        std::string_view provinces[4];
        const char *language;
    } regions[] = {
        {{"08", "17", "25", "43"}, "ca"}, // Catalonia
        {{"07"}, "ca"},                   // the Balearic Islands
        {{"03", "12", "46"}, "ca"},       // the Valencian Community
        {{"15", "27", "32", "36"}, "gl"}, // Galicia
        {{"01", "20", "48"}, "eu"},       // the Basque Country
        {{"31"}, "eu"},                   // Navarre
    };
    if (code.empty())
        return {};
    for (const auto &region : regions)
        for (std::string_view p : region.provinces)
            if (p == code)
                return QString::fromLatin1(region.language);
    return {};
}

} // namespace languages
