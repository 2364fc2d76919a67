#pragma once

#include "providers/user_provider.h"

class UsuarioController
{
public:
    explicit UsuarioController(ServiceClient client = ServiceClient()) : userProvider(std::move(client)) {}

    // A returned record replaces the stored one before the result is delivered, unless the record of an
    // update asked for later is stored already; the token stays. The update's console lines are
    // written on the reply, whether or not the screen is still there.
    QFuture<Json> updateUser(const Json &user);

    UserProvider userProvider;
};
