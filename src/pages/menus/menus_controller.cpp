#include "pages/menus/menus_controller.h"

#include "menu_model/codec.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/text_form.h"

QFuture<Json> MenusController::getmenuPdf(const model::MenuModel &menu)
{
    // what the owner keeps beside the service's record stays on this computer
    QFuture<Json> pending = menusProvider.sendMenuToEmail(model::serviceBody(menu.menu()));
    if (library)
        pending = library->keepWhenAnswered(std::move(pending), menu.menu());
    return live::then(std::move(pending), this, [&menu](const Json &result) {
        applog::console(QStringLiteral("controller: "));
        applog::console(textFormSafe(model::toRecord(menu.menu())));
        return result;
    });
}
