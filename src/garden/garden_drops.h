#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "core/point.h"
#include "desktop/empty_pot.h"
#include "garden/holding.h"
#include "platform/in_app_drag.h"

namespace verdany {

class GardenView;
class Layer;

// What the garden view does with things brought from the palette's shelves: a holding carried in the
// hand (put there by `startPlacing` or by a drag moving over the view) shows as a ghost outline under
// the pointer, and a click or a drop places it: a pot becomes an empty pot or repots the plant it
// lands on, a sprout is planted into the empty pot under it, a plant set aside comes back onto the
// desktop. The view's drop target for the shelves' drags. Owned by the view. Main thread.
class GardenDrops : public DropTarget {
public:
    // The margins a placed pot or plant keeps from the screen's left and right edges and its top.
    static constexpr double sideMargin = 40;
    static constexpr double topMargin = 120;

    GardenDrops(GardenView& view, std::shared_ptr<Layer> ghost);

    // What the hand carries; none while nothing is carried.
    const std::optional<Holding>& placing() const { return placing_; }
    // Puts a holding into the hand.
    void startPlacing(Holding holding);
    // Empties the hand without placing what it held.
    void dropFromHand();
    // Escape: empties the hand and logs it; false when the hand was empty.
    bool cancelPlacing();

    // The holding one drag's strings name, priority pot, species, plant; a string that names nothing
    // gives way to the next type. None when no string resolves.
    std::optional<Holding> readDragged(const DragInfo& drag) const;
    // The same, read once per drag: later calls of the same drag return what the first one read.
    std::optional<Holding> dragged(const DragInfo& drag);

    // DropTarget.
    bool dragEntered(const DragInfo& drag) override;
    bool dragUpdated(const DragInfo& drag) override;
    void dragExited(const DragInfo& drag) override;
    bool dropPerformed(const DragInfo& drag) override;

    // Redraws the ghost for what is carried and where the pointer is.
    void updateGhost();
    // The empty pot that takes a sprout or a potless plant dropped at a model point, from the front.
    std::optional<EmptyPot> emptyPotForSprout(Point p) const;
    // Frames the plant a pot of `kind` held with its base at `base` would repot, blue when its trunk
    // fits, red when not; hides the frame when there is none.
    void refreshPotTarget(Point base, const PotKind& kind);
    // Places a holding at a model point.
    void put(const Holding& holding, Point p);
    // Brings a plant set aside back at a model point: into the empty pot there when it has no pot.
    void placeAside(const PlantState& state, Point p);

    // A model point kept inside the placement margins of a screen of `screen` points, rounded.
    static Point placed(Point p, Size screen);

private:
    void setPlacing(std::optional<Holding> holding);
    // Where a drag is, in the view's points.
    Point viewPointOf(const DragInfo& drag) const;
    bool tracked(const DragInfo& drag);

    GardenView& view_;
    std::shared_ptr<Layer> ghost_;
    std::optional<Holding> placing_;
    // The holding read for the drag with this sequence number, none when it named nothing.
    std::optional<std::pair<int64_t, std::optional<Holding>>> draggedCache_;
    bool ghostTarget_ = false;  // the target frame shows where a carried pot would land
};

}  // namespace verdany
