/*
 * Picks the cursor from the pointer's state by precedence: carrying wins over a drag, a drag over
 * the chosen tool, and the tool decides only when neither is going on.
 */
#include "garden/tool_cursor.h"

namespace verdany {

CursorChoice toolCursor(const PointerState& state) {
    using Picture = CursorChoice::Picture;
    using Drag = PointerState::Drag;
    if (state.carrying) return {Picture::glove, 1};
    switch (state.drag) {
        case Drag::turn:
            return {Picture::resizeLeftRight, 0};
        case Drag::pan:
            return {Picture::glove, 1};
        case Drag::object:
            return {state.tool == Tool::repot ? Picture::repot : Picture::glove, 1};
        case Drag::none:
            break;
    }
    const int pressed = state.pressing ? 1 : 0;
    switch (state.tool) {
        case Tool::scissors:
            // Scissors alone have a third frame, and `held` counts only while pressing: held
            // without a press still gives frame 0.
            return {Picture::scissors, state.pressing ? (state.held ? 2 : 1) : 0};
        case Tool::move:
            return {Picture::glove, pressed};
        case Tool::water:
        case Tool::fertilizer:
            return {state.pouring ? Picture::pour : Picture::arrow, 0};
        case Tool::saw:
            return {Picture::saw, pressed};
        case Tool::repot:
            return {Picture::repot, pressed};
    }
    return {};
}

}  // namespace verdany
