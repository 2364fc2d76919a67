#include "pages/menus/allergens.h"

#include "providers/menu_members.h"

#include <algorithm>

namespace allergens {

const std::array<Allergen, 14> &all()
{
    // the names are translated for the printed page (page_texts.h)
    static const std::array<Allergen, 14> list = {{
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Gluten")), QStringLiteral("GLU")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Crustáceos")), QStringLiteral("CRU")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Huevos")), QStringLiteral("HUE")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Pescado")), QStringLiteral("PES")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Cacahuetes")), QStringLiteral("CAC")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Soja")), QStringLiteral("SOJ")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Lácteos")), QStringLiteral("LÁC")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Frutos de cáscara")), QStringLiteral("FRU")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Apio")), QStringLiteral("API")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Mostaza")), QStringLiteral("MOS")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Sésamo")), QStringLiteral("SÉS")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Sulfitos")), QStringLiteral("SUL")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Altramuces")), QStringLiteral("ALT")},
        {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Moluscos")), QStringLiteral("MOL")},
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
