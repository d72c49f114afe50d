#pragma once

#include <optional>

#include <Qt>

#include "garden/tool.h"

namespace verdany {

// What a key pressed in the garden asks for.
struct GardenKey {
    enum class Action {
        none,
        selectTool,
        resetZoom,
        toggleLeaves,
        turnLeft,
        turnRight,
        escape,
        undo,
        debugPanel
    };
    Action action = Action::none;
    std::optional<Tool> tool;  // with `selectTool`

    friend bool operator==(const GardenKey&, const GardenKey&) = default;
};

// The garden's meaning of a Qt key with its modifiers. Ctrl stands where the shortcuts use the
// command key: Ctrl+Shift+D exactly (the keypad flag aside) opens the developer panel and Ctrl+Z
// undoes, while Ctrl+Shift+Z is left alone. The keys alone choose tools ("1" to "6"), reset the zoom
// ("0"), hide leaves ("F"), turn the selected plant (left and right arrows, "A" and "D") and end the
// mode or drop what is carried (Escape). Other keys mean nothing here.
GardenKey gardenKeyOf(int key, Qt::KeyboardModifiers modifiers);

}  // namespace verdany
