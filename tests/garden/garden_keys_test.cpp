/*
 * Checks two plain mappings by table: gardenKeyOf turns a key and its modifiers into a GardenKey,
 * and toolCursor turns a PointerState into a CursorChoice. Both take values and return values, so
 * the cases need no fixture, window or event. A row's name goes into SCOPED_TRACE and the
 * comparison is an EXPECT, so a failing row is named and the rows after it still run.
 */
#include <gtest/gtest.h>

#include "garden/garden_keys.h"
#include "garden/tool_cursor.h"

namespace verdany {
namespace {

using Action = GardenKey::Action;

// The rows fix how modifiers count. Ctrl+Shift+D is the panel only without further modifiers, so
// adding Alt gives nothing, yet the keypad flag is ignored. Shift alone does not change a letter:
// Shift+D still turns right and Shift+F still hides leaves. Ctrl with a key that has no chord of
// its own must not fall back to the plain key, hence the empty result for Ctrl+D and Ctrl+1.
TEST(GardenKeys, KeysMeanWhatTheGardenAsks) {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // An empty `{}` is the default GardenKey and stands for a key the garden does not act on.
        // Rows that choose a tool also compare the tool.
        GardenKey meaning;
    } cases[] = {
        {"Ctrl+Shift+D opens the developer panel", Qt::Key_D, ctrl | shift, {Action::debugPanel}},
        {"the keypad flag does not count",
         Qt::Key_D,
         ctrl | shift | Qt::KeypadModifier,
         {Action::debugPanel}},
        {"D alone never opens it", Qt::Key_D, none, {Action::turnRight}},
        {"Shift+D alone never opens it", Qt::Key_D, shift, {Action::turnRight}},
        {"Ctrl+D is not the panel", Qt::Key_D, ctrl, {}},
        {"Ctrl+Alt+Shift+D is not the panel", Qt::Key_D, ctrl | shift | Qt::AltModifier, {}},
        {"Ctrl+Z undoes", Qt::Key_Z, ctrl, {Action::undo}},
        {"Ctrl+Shift+Z passes", Qt::Key_Z, ctrl | shift, {}},
        {"Z alone does nothing", Qt::Key_Z, none, {}},
        {"1 chooses Move", Qt::Key_1, none, {Action::selectTool, Tool::move}},
        {"4 chooses the scissors", Qt::Key_4, none, {Action::selectTool, Tool::scissors}},
        {"6 chooses Repot", Qt::Key_6, none, {Action::selectTool, Tool::repot}},
        {"a digit from the keypad chooses too",
         Qt::Key_5,
         Qt::KeypadModifier,
         {Action::selectTool, Tool::saw}},
        {"7 is no tool", Qt::Key_7, none, {}},
        {"0 resets the zoom", Qt::Key_0, none, {Action::resetZoom}},
        {"F hides leaves", Qt::Key_F, none, {Action::toggleLeaves}},
        {"Shift+F hides leaves too", Qt::Key_F, shift, {Action::toggleLeaves}},
        {"left arrow turns left", Qt::Key_Left, none, {Action::turnLeft}},
        {"A turns left", Qt::Key_A, shift, {Action::turnLeft}},
        {"right arrow turns right", Qt::Key_Right, none, {Action::turnRight}},
        {"Escape", Qt::Key_Escape, none, {Action::escape}},
        {"Ctrl+1 chooses nothing", Qt::Key_1, ctrl, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gardenKeyOf(c.key, c.modifiers), c.meaning);
    }
}

// The rows fix an order of precedence: carrying beats a drag, and a drag beats the tool's own
// picture. The first row sets scissors, carrying and a turn together and still expects the glove.
TEST(ToolCursor, TheCursorFollowsToolPressAndDrag) {
    using Picture = CursorChoice::Picture;
    using Drag = PointerState::Drag;
    // Fields a row leaves out keep their defaults. The number beside the picture tells its stages
    // apart: scissors go from 0 when up to 1 at the press and 2 while held.
    const struct {
        const char* name;
        PointerState state;
        CursorChoice cursor;
    } cases[] = {
        {"carrying wins",
         {.tool = Tool::scissors, .carrying = true, .drag = Drag::turn},
         {Picture::glove, 1}},
        {"turning", {.tool = Tool::move, .drag = Drag::turn}, {Picture::resizeLeftRight, 0}},
        {"panning", {.tool = Tool::saw, .drag = Drag::pan}, {Picture::glove, 1}},
        {"dragging with Repot", {.tool = Tool::repot, .drag = Drag::object}, {Picture::repot, 1}},
        {"dragging with Move", {.tool = Tool::move, .drag = Drag::object}, {Picture::glove, 1}},
        {"scissors up", {.tool = Tool::scissors}, {Picture::scissors, 0}},
        {"scissors at the instant of a press",
         {.tool = Tool::scissors, .pressing = true},
         {Picture::scissors, 1}},
        {"scissors held down",
         {.tool = Tool::scissors, .pressing = true, .held = true},
         {Picture::scissors, 2}},
        {"Move pressed", {.tool = Tool::move, .pressing = true}, {Picture::glove, 1}},
        {"water without a pour", {.tool = Tool::water}, {Picture::arrow, 0}},
        {"fertilizer with its pour", {.tool = Tool::fertilizer, .pouring = true}, {Picture::pour, 0}},
        {"saw pressed", {.tool = Tool::saw, .pressing = true}, {Picture::saw, 1}},
        {"Repot up", {.tool = Tool::repot}, {Picture::repot, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolCursor(c.state), c.cursor);
    }
}

}  // namespace
}  // namespace verdany
