/*
 * Lets the bar screens register, list, update and delete bars; each method returns the provider's
 * future at once, without waiting for it.
 */
#include "pages/bares/bares_controller.h"

QFuture<Json> BaresController::baresRes(const Json &bar)
{
    return baresProvider.barRegistro(bar);
}
QFuture<Json> BaresController::misbares(const Json &user)
{
    return baresProvider.misbares(user);
}
QFuture<Json> BaresController::updateMiBar(const Json &bar)
{
    return baresProvider.updateMiBar(bar);
}
QFuture<Json> BaresController::deleteMiBar(const Json &bar)
{
    return baresProvider.deleteMiBar(bar);
}
