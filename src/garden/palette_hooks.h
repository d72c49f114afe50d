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
};

}  // namespace verdany
