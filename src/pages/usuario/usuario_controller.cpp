#include "pages/usuario/usuario_controller.h"

#include "utils/log.h"
#include "utils/text_form.h"

QFuture<Json> UsuarioController::updateUser(const Json &user)
{
    SessionStore *store = &userProvider.session();
    return userProvider.updateUser(user)
        .then(store,
              [store](const Json &result) {
                  // A failure result holds `mensaje` alone.
                  if (result.size() <= 1 && result.contains("mensaje"))
                      return QtFuture::makeReadyFuture(result);
                  return store->saveUser(result).then(store, [result] { return result; });
              })
        .unwrap()
        // written on the reply even when the screen that asked is gone by then
        .then(store, [](const Json &result) {
            applog::console(QStringLiteral("usuario 64:"));
            applog::console(textFormSafe(result));
            applog::console(textMember(result, "mensaje"));
            return result;
        });
}
