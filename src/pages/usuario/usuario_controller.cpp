#include "pages/usuario/usuario_controller.h"

#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/text_form.h"

QFuture<Json> UsuarioController::updateUser(const Json &user)
{
    SessionStore *store = &userProvider.session();
    // the record belongs to whoever was signed in when the update went out
    const SessionStore::Generation since = store->generation();
    const quint64 update = store->beginUserUpdate();
    return live::then(live::then(userProvider.updateUser(user), store,
                                 [store, since, update](const Json &result) {
                                     if (isFailureResult(result))
                                         return QtFuture::makeReadyFuture(result);
                                     return live::then(store->saveUser(result, since, update), store,
                                                       [result] { return result; });
                                 })
                          .unwrap(),
                      // written on the reply even when the screen that asked is gone by then
                      store, [](const Json &result) {
                          applog::console(QStringLiteral("usuario 64:"));
                          applog::console(textFormSafe(result));
                          applog::console(textMember(result, "mensaje"));
                          return result;
                      });
}
