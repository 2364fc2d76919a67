#include "pages/usuario/usuario_controller.h"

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
        .unwrap();
}
