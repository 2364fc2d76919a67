#include "pages/login/login_controller.h"

QFuture<Json> LoginController::loginRes(const Json &form)
{
    SessionStore *store = &userProvider.session();
    return userProvider.loginMap(form)
        .then(store,
              [store](const Json &result) {
                  const auto token = result.find("token");
                  if (token == result.end() || !token->is_string())
                      return QtFuture::makeReadyFuture(result);
                  return store->saveLogin(toQString(token->get<std::string>()), result).then(store, [result] {
                      return result;
                  });
              })
        .unwrap();
}

QFuture<Json> LoginController::resetPas(const Json &form)
{
    return userProvider.resetPas(form);
}

QFuture<void> LoginController::delToken()
{
    return userProvider.session().clear();
}
