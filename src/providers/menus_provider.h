#pragma once

#include "providers/service_call.h"

class MenusProvider
{
public:
    explicit MenusProvider(ServiceClient client = ServiceClient()) : m_client(std::move(client)) {}

    // Asks the service for the menu's PDF by mail, or, with a date in `fecha`, to publish it. `menu` is
    // the body as the service knows the menu (model::serviceBody).
    QFuture<Json> sendMenuToEmail(const Json &menu) const;

private:
    ServiceClient m_client;
};
