#pragma once

#include <QThreadPool>

#include <memory>
#include <tuple>
#include <type_traits>

// Hands `values` to a worker thread to be destroyed there: freeing a list of tens of thousands of
// records takes longer than a frame, and the UI thread must not spend it.
template <class... T> void destroyOffThread(T &&...values)
{
    static_assert((!std::is_lvalue_reference_v<T> && ...), "pass what is given up, moved");
    auto held = std::make_shared<std::tuple<T...>>(std::move(values)...);
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}
