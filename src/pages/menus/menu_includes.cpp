#include "pages/menus/menu_includes.h"

#include "pages/menus/menu_record.h"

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
    return menus::knownTexts(menu, kIncludesKey, all());
}

void set(Json &menu, const QStringList &items)
{
    menus::setKnownTexts(menu, kIncludesKey, all(), items);
}

} // namespace includes
