#pragma once

#include "providers/service_call.h"
#include "support/printing.h"

#include <QFuture>
#include <QTest>

#include <gtest/gtest.h>

// Spins the event loop until `f` is done (tests only; product code never waits).
template <class T> bool settled(const QFuture<T> &f)
{
    const bool done = QTest::qWaitFor([&] { return f.isFinished(); }, 5000);
    EXPECT_TRUE(done) << "the pending result never completed";
    return done;
}

// A call's result, or the message of the project error it failed with.
struct Outcome
{
    Json result;
    QString error; // empty when a result arrived
};

inline Outcome outcomeOf(QFuture<Json> f)
{
    if (!settled(f))
        return {{}, QStringLiteral("<timeout>")};
    try {
        return {f.result(), {}};
    } catch (const ServiceError &e) {
        return {{}, e.message()};
    }
}

template <class T> T valueOf(const QFuture<T> &f)
{
    settled(f);
    return f.result();
}
