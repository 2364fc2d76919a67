#include "pages/login/login_controller.h"

#include "utils/live_context.h"

QFuture<LoginController::SignIn> LoginController::loginRes(const Json &form)
{
    SessionStore *store = &userProvider.session();
    // a sign-out or a newer sign-in while this one travels makes its reply stale
    const SessionStore::Generation since = store->beginSignIn();
    return live::then(userProvider.loginMap(form), store,
                      [store, since](const Json &result) {
                          const auto token = result.find("token");
                          if (token == result.end() || !token->is_string())
                              return QtFuture::makeReadyFuture(SignIn{result, false});
                          // what saveLogin checks before it writes
                          const bool current = store->generation() == since;
                          return live::then(
                              store->saveLogin(toQString(token->get<std::string>()), result, since), store,
                              [result, current] {
                                  return SignIn{result, current};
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
