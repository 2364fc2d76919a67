#include "pages/menus/allergens.h"

#include "providers/menus_provider.h"

#include <algorithm>

namespace allergens {

const std::array<Allergen, 14> &all()
{
    static const std::array<Allergen, 14> list = {{
        {QStringLiteral("Gluten"), QStringLiteral("GLU")},
        {QStringLiteral("Crustáceos"), QStringLiteral("CRU")},
        {QStringLiteral("Huevos"), QStringLiteral("HUE")},
        {QStringLiteral("Pescado"), QStringLiteral("PES")},
        {QStringLiteral("Cacahuetes"), QStringLiteral("CAC")},
        {QStringLiteral("Soja"), QStringLiteral("SOJ")},
        {QStringLiteral("Lácteos"), QStringLiteral("LÁC")},
        {QStringLiteral("Frutos de cáscara"), QStringLiteral("FRU")},
        {QStringLiteral("Apio"), QStringLiteral("API")},
        {QStringLiteral("Mostaza"), QStringLiteral("MOS")},
        {QStringLiteral("Sésamo"), QStringLiteral("SÉS")},
        {QStringLiteral("Sulfitos"), QStringLiteral("SUL")},
        {QStringLiteral("Altramuces"), QStringLiteral("ALT")},
        {QStringLiteral("Moluscos"), QStringLiteral("MOL")},
    }};
    return list;
}

QStringList marksOf(const Json &plato)
{
    QStringList marks;
    const auto it = plato.is_object() ? plato.find(kMarksKey) : plato.end();
    if (it == plato.end() || !it->is_array())
        return marks;
    for (const Allergen &a : all())
        if (std::any_of(it->begin(), it->end(), [&](const Json &m) {
                return m.is_string() && toQString(m.get<std::string>()) == a.name;
            }))
            marks << a.name;
    return marks;
}

void setMarks(Json &plato, const QStringList &marks)
{
    if (marks.isEmpty()) {
        plato.erase(kMarksKey);
        return;
    }
    Json list = Json::array();
    for (const Allergen &a : all())
        if (marks.contains(a.name))
            list.push_back(toStd(a.name));
    plato[kMarksKey] = std::move(list);
}

QString codeOf(const QString &name)
{
    for (const Allergen &a : all())
        if (a.name == name)
            return a.code;
    return name;
}

QString shortForm(const QStringList &marks)
{
    QStringList codes;
    for (const QString &m : marks)
        codes << codeOf(m);
    return codes.join(QStringLiteral(" · "));
}

QString spokenForm(const QStringList &marks)
{
    return marks.join(QStringLiteral(", "));
}

} // namespace allergens
