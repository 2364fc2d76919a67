#pragma once

#include "providers/user_provider.h"

class LoginController
{
public:
    explicit LoginController(ServiceClient client = ServiceClient()) : userProvider(std::move(client)) {}

    // On a sign-in the session is stored (token, then record) before the result is delivered.
    QFuture<Json> loginRes(const Json &form);
    QFuture<Json> resetPas(const Json &form);
    // Signs out.
    QFuture<void> delToken();

    UserProvider userProvider;
};
