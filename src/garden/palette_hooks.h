#pragma once

#include <QPoint>

#include "garden/tool.h"

namespace verdany {

// What the garden asks of its floating palette. The palette library implements it; the garden makes one
// through its services when gardening starts and drops it when gardening ends, so the garden works
// (and is tested) without any palette at all.
class PaletteHooks {
public:
    virtual ~PaletteHooks() = default;

    // Shows the palette above the garden window.
    virtual void open() = 0;
    // Hides it with whatever it has open beside it.
    virtual void close() = 0;
    virtual void showTool(Tool tool) = 0;
    virtual void showHideLeaves(bool hidden) = 0;
    virtual void showTimeStopped(bool stopped) = 0;
    virtual void setUndoEnabled(bool enabled) = 0;
    // The cards, the speed and the care switches brought up to date.
    virtual void refresh() = 0;
    // Closes an open shelf or speed picker (a click in the garden).
    virtual void closeShelf() = 0;
    // Whether a point of the screen (Qt's global coordinates) lies on the palette or what it has open.
    virtual bool covers(QPoint global) const = 0;
    // Whether a shelf or the speed picker is open.
    virtual bool shelfOpen() const = 0;
    // Whether a global point lies on the palette itself, not on a panel it opened beside it.
    virtual bool onPalette(QPoint global) const = 0;

    // Where a pot carried from the garden would go back among the pots: on the open pot shelf, or on
    // the palette itself.
    virtual bool overPalette(QPoint global) const = 0;
    // Whether a plant carried from the garden would be set aside: over the open shelf of plants set aside.
    virtual bool overYourPlants(QPoint global) const = 0;
    // Marks the pot shelf (or the pot button when that shelf is not open) while a pot is over the palette.
    virtual void showPotShelf(bool over) = 0;
    // Rings the open shelf of plants set aside while a plant is carried over it.
    virtual void highlightYourPlants(bool over) = 0;
    // Fills the open shelf of plants set aside anew.
    virtual void reloadYourPlants() = 0;
    // Whether a global point lies on a button that opens or closes a shelf or the speed picker, which
    // toggles its panel itself, so a click there does not close it.
    virtual bool isShelfButton(QPoint global) const = 0;
    // Puts the open shelf under the garden's own view while something is dragged from the garden, so the
    // carried thing is drawn over it, and back above after.
    virtual void lowerShelf(bool under) = 0;
};

}  // namespace verdany
