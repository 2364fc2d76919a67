#pragma once

#include "utils/json.h"

#include <QFuture>
#include <QStackedWidget>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>

class CallFailure;
class ScreenFrame;

// The part of a screen that holds its data and its widgets; made anew at every opening.
class ScreenState : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenState(QWidget *parent = nullptr);
    ScreenFrame *frame() const { return m_frame; }
    // A call of this screen ended without a result: the cause on the console, a plain sentence in
    // the transient message; the screen keeps its state.
    void showCallFailure(const CallFailure &failure);

    // Keeps this screen while `call` is pending, even once another screen covers it: whatever the call
    // does when its reply comes still finds the screen. Returns `call`.
    template <class T> QFuture<T> track(QFuture<T> call)
    {
        watch(QFuture<void>(call));
        return call;
    }
    bool hasPendingCalls() const { return m_pending > 0; }

signals:
    // The last tracked call has ended.
    void callsSettled();

protected:
    // Applies a change, then brings what depends on it up to date.
    template <class Change> void setState(Change &&change)
    {
        std::forward<Change>(change)();
        refresh();
    }
    // A call's result: its `mensaje` goes into `*mensaje` in a set-state step and `line`, which shows
    // it, is announced to a screen reader; a call that ends without a result shows why.
    void showReplyMessage(QFuture<Json> result, QString *mensaje, QWidget *line);
    // Updates texts and visibility in place; never recreates a field the user types in.
    virtual void refresh() {}

private:
    void watch(const QFuture<void> &call);

    ScreenFrame *m_frame;
    int m_pending = 0;
};

// A screen as the route table names it: it has no data and makes a fresh state when opened.
class Screen
{
public:
    virtual ~Screen() = default;
    virtual ScreenState *createState(const QVariantMap &arguments) = 0;
};

using RouteBuilder = std::function<std::unique_ptr<Screen>()>;
using RouteTable = std::vector<std::pair<QString, RouteBuilder>>;

// The navigation stack: screens are only ever pushed. Nothing under the top can be seen again, so a
// covered screen is freed as soon as no call it started is pending.
class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    explicit Navigator(RouteTable routes, QWidget *parent = nullptr);

    // Opens a fresh instance of `route` on top and shows it; nullptr for an unknown name.
    ScreenState *pushNamed(const QString &route, const QVariantMap &arguments = {});
    ScreenState *top() const;
    const RouteTable &routes() const { return m_routes; }

    // The navigator that holds `w`, or nullptr.
    static Navigator *of(const QWidget *w);

signals:
    void pushed(const QString &route, ScreenState *state);

private:
    void release(ScreenState *state);

    RouteTable m_routes;
};
