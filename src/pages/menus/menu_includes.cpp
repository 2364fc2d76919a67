#include "pages/menus/menu_includes.h"

#include <algorithm>

namespace includes {

const QStringList &all()
{
    // translated for the printed page (page_texts.h)
    static const QStringList items = {QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "pan")),
                                      QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "bebida")),
                                      QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "postre")),
                                      QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "café"))};
    return items;
}

QStringList of(const Json &menu)
{
    QStringList ticked;
    const auto it = menu.is_object() ? menu.find(kIncludesKey) : menu.end();
    if (it == menu.end() || !it->is_array())
        return ticked;
    for (const QString &item : all())
        if (std::any_of(it->begin(), it->end(), [&](const Json &m) {
                return m.is_string() && toQString(m.get<std::string>()) == item;
            }))
            ticked << item;
    return ticked;
}

void set(Json &menu, const QStringList &items)
{
    if (!menu.is_object())
        return;
    Json ticked = Json::array();
    for (const QString &item : all())
        if (items.contains(item))
            ticked.push_back(toStd(item));
    if (ticked.empty())
        menu.erase(kIncludesKey);
    else
        menu[kIncludesKey] = std::move(ticked);
}

} // namespace includes
