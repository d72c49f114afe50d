#pragma once

namespace verdany {

class Plant;

// What desktop life asks of gardening mode while it is open. The gardening library implements it; the
// desktop reaches the open garden only through a `GardenSlot`.
class GardenHooks {
public:
    virtual ~GardenHooks() = default;

    // Draws one frame of the plant in its gardening layers at its cycle progress and sets its clock's
    // `lastProgress`.
    virtual void draw(Plant& plant) = 0;
    // Places the plant's gardening layers; inside a transaction without animations when asked.
    virtual void layout(Plant& plant, bool transaction) = 0;
    virtual void layoutAll() = 0;
    // Brings the garden up to date after a change of the plants or the selection.
    virtual void refresh() = 0;
    // Refreshes the palette's cards, speed key and care buttons.
    virtual void refreshPalette() = 0;
    // A growth cycle ran: what the undo stack held no longer applies, so it is emptied and the undo
    // button disabled.
    virtual void clearUndo() = 0;
    // The garden's own switch that hides every leaf.
    virtual bool hideLeaves() const = 0;
    // The scale at which the garden shows plants.
    virtual double zoom() const = 0;
};

// The open garden, if any. The application opens and closes gardening mode; desktop life asks here.
class GardenSlot {
public:
    GardenHooks* open() const { return open_; }
    void set(GardenHooks* garden) { open_ = garden; }

private:
    GardenHooks* open_ = nullptr;
};

}  // namespace verdany
