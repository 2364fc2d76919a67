#pragma once

#include "providers/menu_members.h"
#include "providers/service_call.h"

// The menu as the service knows it: without what is kept on this computer only, the dishes' allergen
// marks, the translations of the menu, its dish types and dishes, and what the menu's price includes.
Json withoutLocalMembers(const Json &menu);

class MenusProvider
{
public:
    explicit MenusProvider(ServiceClient client = ServiceClient()) : m_client(std::move(client)) {}

    // Asks the service for the menu's PDF by mail, or, with a date in `fecha`, to publish it.
    QFuture<Json> sendMenuToEmail(const Json &menu) const;

private:
    ServiceClient m_client;
};
