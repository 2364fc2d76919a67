#include "pages/registro/registro_controller.h"

QFuture<Json> RegistroController::registroRes(const Json &form)
{
    return userProvider.registroMap(form);
}
