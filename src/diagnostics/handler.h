#pragma once

#include <functional>

class QObject;

namespace verdany {

// The target of one control of the debug panel: it runs its closure with the control that acted. The
// panel keeps every handler it makes for as long as it lives, so a control never outlives its target.
class Handler {
public:
    explicit Handler(std::function<void(QObject* sender)> fn) : fn(std::move(fn)) {}
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    // The control's action.
    void fire(QObject* sender) const {
        if (fn) fn(sender);
    }

    const std::function<void(QObject* sender)> fn;
};

}  // namespace verdany
