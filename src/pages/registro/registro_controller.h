#pragma once

#include "providers/user_provider.h"

class RegistroController
{
public:
    explicit RegistroController(ServiceClient client = ServiceClient()) : userProvider(std::move(client)) {}

    // Registering does not sign in: nothing is stored. The reply goes to the developer log.
    QFuture<Json> registroRes(const Json &form);

    UserProvider userProvider;
};
