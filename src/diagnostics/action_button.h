#pragma once

#include <functional>
#include <string>

#include <QPushButton>

namespace verdany {

// A push button of the debug panel that runs its closure on every press, so that a row of test steps
// reads as a list of titles and what each does.
class ActionButton : public QPushButton {
public:
    ActionButton(const std::string& title, std::function<void()> action);
    ActionButton(const ActionButton&) = delete;
    ActionButton& operator=(const ActionButton&) = delete;

    // Runs `handler`; a press calls it.
    void fire();

    std::function<void()> handler;
};

}  // namespace verdany
