#include "pages/menus/menus_controller.h"

#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/text_form.h"

QFuture<Json> MenusController::getmenuPdf(const Json &menu)
{
    QFuture<Json> pending = menusProvider.sendMenuToEmail(menu);
    if (library)
        pending = library->keepWhenAnswered(std::move(pending), menu);
    return live::then(std::move(pending), this, [&menu](const Json &result) {
        applog::console(QStringLiteral("controller: "));
        applog::console(textFormSafe(menu));
        return result;
    });
}
