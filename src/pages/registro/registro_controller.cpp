#include "pages/registro/registro_controller.h"

#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/text_form.h"

QFuture<Json> RegistroController::registroRes(const Json &form)
{
    // written on the reply even when the screen that asked is gone by then
    return userProvider.registroMap(form).then(live::anchor(), [](const Json &respuesta) {
        applog::dev(QStringLiteral("registro 43"));
        applog::dev(textFormSafe(respuesta));
        return respuesta;
    });
}
