#include "menu_model/includes.h"

#include "menu_model/fixed_list.h"

#include <QtGlobal>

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

QStringList known(const QStringList &items)
{
    return keptOf(all(), items);
}

} // namespace includes
