#pragma once

#include "garden/tool.h"

namespace verdany {

// Which cursor the garden shows, by picture and frame: frame 0 with the button up, 1 while pressed or
// carrying, 2 the scissors held down.
struct CursorChoice {
    enum class Picture { glove, scissors, saw, repot, pour, arrow, resizeLeftRight };
    Picture picture = Picture::arrow;
    int frame = 0;

    friend bool operator==(const CursorChoice&, const CursorChoice&) = default;
};

// What the pointer is doing over the garden.
struct PointerState {
    enum class Drag { none, object, turn, pan };
    Tool tool = Tool::move;
    bool carrying = false;
    bool pressing = false;
    bool held = false;     // the button stayed down a moment without a drag
    bool pouring = false;  // a care tool has its pour
    Drag drag = Drag::none;
};

// The cursor for the pointer's state.
CursorChoice toolCursor(const PointerState& state);

}  // namespace verdany
