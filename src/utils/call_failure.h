#pragma once

#include <QString>

#include <exception>

// A call that ended without a result, as a screen tells it. The call layer's error derives from it, so
// the screen pieces handle it without depending on that layer.
class CallFailure : public std::exception
{
public:
    // The console line: where the call went and why it ended.
    virtual QString message() const = 0;
    // What the owner is told, one plain sentence.
    virtual QString sentence() const = 0;
};
