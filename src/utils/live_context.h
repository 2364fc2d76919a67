#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <exception>
#include <type_traits>

// Continuations whose object may go first. Qt 6.4 asserts when the context of a `then` or `onFailed`
// is freed before its future ends (and with assertions off that continuation's future never ends).
// These attach to an object that outlives the application object and skip the work once `context` is
// gone; every continuation in the client goes through them.
namespace live {

// Made on the UI thread at the first use and destroyed with the process's statics: the calls the
// application object drops on its way out end their futures after it is gone, and by then every
// worker that could still end one (decoding, the library, the calls' thread) has ended.
inline QObject *anchor()
{
    static QObject object;
    return &object;
}

// How the future of a continuation ends when its object was gone: never with a result.
struct ContextGone : std::exception
{
    const char *what() const noexcept override { return "the object waiting for this result is gone"; }
};

// What a continuation gives when its object is gone.
template <class R> R gone()
{
    if constexpr (std::is_void_v<R>)
        return;
    else
        throw ContextGone();
}

template <class T, class F> auto then(QFuture<T> future, QObject *context, F f)
{
    QObject *app = anchor();
    if constexpr (std::is_void_v<T>) {
        using R = std::invoke_result_t<F &>;
        return future.then(app, [guard = QPointer(context), f = std::move(f)]() mutable -> R {
            return guard ? f() : gone<R>();
        });
    } else if constexpr (std::is_invocable_v<F &, const T &>) {
        using R = std::invoke_result_t<F &, const T &>;
        return future.then(app, [guard = QPointer(context), f = std::move(f)](const T &value) mutable -> R {
            return guard ? f(value) : gone<R>();
        });
    } else {
        // the function takes the finished future, to move a big result out in place of a copy; asked
        // after the value, as a record would also take a future (it converts from anything iterable)
        using R = std::invoke_result_t<F &, QFuture<T>>;
        return future.then(app, [guard = QPointer(context), f = std::move(f)](QFuture<T> done) mutable -> R {
            return guard ? f(std::move(done)) : gone<R>();
        });
    }
}

template <class E, class F> QFuture<void> onFailed(QFuture<void> future, QObject *context, F f)
{
    return future.onFailed(anchor(), [guard = QPointer(context), f = std::move(f)](const E &e) mutable {
        if (guard)
            f(e);
    });
}

} // namespace live
