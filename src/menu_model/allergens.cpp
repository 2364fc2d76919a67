#include "menu_model/allergens.h"

#include "menu_model/fixed_list.h"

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

const QStringList &names()
{
    static const QStringList list = [] {
        QStringList n;
        for (const Allergen &a : all())
            n << a.name;
        return n;
    }();
    return list;
}
QStringList known(const QStringList &marks)
{
    return keptOf(names(), marks);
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
