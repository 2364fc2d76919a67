#pragma once

#include "menu_model/menu.h"
#include "providers/menu_library.h"
#include "providers/menus_provider.h"

#include <QObject>

#include <optional>

class MenusController : public QObject
{
    Q_OBJECT
public:
    explicit MenusController(ServiceClient client = ServiceClient(), QObject *parent = nullptr)
        : QObject(parent), menusProvider(std::move(client))
    {}

    // `menu` is the screen's own and must outlive this controller: when a result arrives the console
    // shows the record as it is then, which may differ from what was sent.
    QFuture<Json> getmenuPdf(const model::MenuModel &menu);

    MenusProvider menusProvider;
    // Where a menu that got a reply is kept for reuse; none: nothing is kept.
    std::optional<MenuLibrary> library;
};
