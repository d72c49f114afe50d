#pragma once

namespace verdany {

class Plant;

// One undoable gardening action, an element of the delegate's undo stack.
struct GardenAction {
    virtual ~GardenAction() = default;
};

// What plant time, the scene update and the frame timer ask of gardening mode while it is open.
class Garden {
public:
    virtual ~Garden() = default;

    // Draws one frame of the plant in its gardening layers at its cycle progress and sets its
    // `lastProgress`.
    virtual void draw(Plant& plant) = 0;
    // Places the plant's gardening layers; inside a transaction without animations when asked.
    virtual void layout(Plant& plant, bool transaction) = 0;
    virtual void layoutAll() = 0;
    virtual void refresh() = 0;
    virtual void refreshPalette() = 0;
    // Enables the palette's undo button, or disables it and dims it to alpha 0.35.
    virtual void setUndoEnabled(bool enabled) = 0;
    // The garden's own switch that hides every leaf.
    virtual bool hideLeaves() const = 0;
    // The scale at which the garden shows plants.
    virtual double zoom() const = 0;
};

}  // namespace verdany
