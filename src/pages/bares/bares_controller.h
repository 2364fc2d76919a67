#pragma once

#include "providers/bares_provider.h"

// Passes each record to the provider unchanged and gives back its result unchanged.
class BaresController
{
public:
    explicit BaresController(ServiceClient client = ServiceClient()) : baresProvider(std::move(client)) {}

    QFuture<Json> baresRes(const Json &bar);
    QFuture<Json> misbares(const Json &user);
    QFuture<Json> updateMiBar(const Json &bar);
    QFuture<Json> deleteMiBar(const Json &bar);

    BaresProvider baresProvider;
};
