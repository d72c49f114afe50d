/*
 * Maps a key press and its modifiers to one garden action, holding no state; a press without a
 * meaning gives a default GardenKey.
 */
#include "garden/garden_keys.h"

#include <string>

namespace verdany {

GardenKey gardenKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    using Action = GardenKey::Action;
    // Dropping the keypad flag lets the exact comparison below hold for keypad keys too.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    // This must come before the general Control branch, which would return nothing for D.
    if (held == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_D) return {Action::debugPanel};
    if (held.testFlag(Qt::ControlModifier)) {
        if (key == Qt::Key_Z && !held.testFlag(Qt::ShiftModifier)) return {Action::undo};
        return {};
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const std::string digit(1, static_cast<char>('0' + (key - Qt::Key_0)));
        // Tools come first, so 0 resets the zoom only if no tool answers to it.
        if (std::optional<Tool> tool = toolOf(digit)) return {Action::selectTool, tool};
        if (key == Qt::Key_0) return {Action::resetZoom};
        return {};
    }
    switch (key) {
        case Qt::Key_F:
            return {Action::toggleLeaves};
        case Qt::Key_Left:
        case Qt::Key_A:
            return {Action::turnLeft};
        case Qt::Key_Right:
        case Qt::Key_D:
            return {Action::turnRight};
        case Qt::Key_Escape:
            return {Action::escape};
        default:
            return {};
    }
}

}  // namespace verdany
