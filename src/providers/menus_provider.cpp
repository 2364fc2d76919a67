#include "providers/menus_provider.h"

QFuture<Json> MenusProvider::sendMenuToEmail(const Json &menu) const
{
    return m_client.call({"/getPdf", ResultShape::WholeReply}, menu);
}
