#pragma once

#include "providers/user_provider.h"

class LoginController
{
public:
    explicit LoginController(ServiceClient client = ServiceClient()) : userProvider(std::move(client)) {}

    // A sign-in's result, and whether its session is the one stored: not when a newer sign-in or a
    // sign-out began while it travelled.
    struct SignIn
    {
        Json result;
        bool stored = false;
    };
    // On a sign-in the session is stored (token, then record) before the result is delivered.
    QFuture<SignIn> loginRes(const Json &form);
    QFuture<Json> resetPas(const Json &form);
    // Signs out.
    QFuture<void> delToken();

    UserProvider userProvider;
};
