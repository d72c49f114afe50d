/*
 * Connects a button's click to a closure that is looked up at each press and may be empty.
 */
#include "diagnostics/action_button.h"

namespace verdany {

ActionButton::ActionButton(const std::string& title, std::function<void()> action)
    : QPushButton(QString::fromStdString(title)), handler(std::move(action)) {
    connect(this, &QPushButton::clicked, this, [this] { fire(); });
}

void ActionButton::fire() {
    if (handler) handler();
}

}  // namespace verdany
