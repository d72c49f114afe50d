#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QTimer>

#include "core/point.h"
#include "core/rect.h"
#include "garden/hand_policy.h"
#include "garden/tool.h"
#include "garden/tool_cursor.h"
#include "pots/pot_kind.h"

namespace verdany {

class GardenView;
class Layer;
class Plant;

// The hand work of the garden view: with the Move tool a plant is dragged with its pot, or turned after
// a press held still, and an empty pot is dragged; with the Repot tool a plant is lifted out of its pot
// by the trunk, a pot off its plant by the rim, and an empty pot dropped on a plant gives it that pot;
// with any tool a press on bare ground pans a zoomed garden. A drag changes only layer transforms; the
// model changes at the release, through the garden's pot operations. Main thread.
class HandTool {
public:
    // What a drag moves. `from` is the press's model point, for a pan its view point.
    struct Drag {
        enum class Kind { pot, emptyPot, plant, lift, turn, pan };
        Kind kind = Kind::pan;
        std::shared_ptr<Plant> plant;
        int64_t pot = 0;               // the empty pot's id
        std::shared_ptr<Layer> layer;  // the pot left standing, or the lifted pot picture
        Point from;
        Point offset;  // how far the empty pot is dragged
    };

    explicit HandTool(GardenView& view, HandPolicy policy = {});
    ~HandTool();
    HandTool(const HandTool&) = delete;
    HandTool& operator=(const HandTool&) = delete;

    // A Move or Repot press at the model point `m`.
    void press(Tool tool, Point m);
    // Starts a pan from the view point `p` when the garden is zoomed in; nothing at zoom 1.
    void startPan(Point p);
    // The pointer moved with the button down: `m` its model point, `p` its view point.
    void dragged(Point m, Point p);
    // The button went up at `m`, `p`; whether a drag was under way.
    bool released(Point m, Point p);

    const std::optional<Drag>& drag() const { return drag_; }
    bool holdPending() const { return hold_.isActive(); }
    // The drag as the cursor choice sees it.
    PointerState::Drag pointerDrag() const;

    // Asks whether to give the plant a pot of `kind`, from an empty pot or (none) from the shelf, and
    // swaps it on a yes; a trunk too big for the kind beeps instead.
    void askRepot(const std::shared_ptr<Plant>& plant, const PotKind& kind, std::optional<int64_t> pot);
    // The plant whose pot would catch a pot dropped with this base, from the front; none.
    std::shared_ptr<Plant> plantUnder(Point potBase) const;
    // Shows the frame round the pot that would catch, blue when the trunk fits, red when not; none
    // hides it.
    void showTarget(std::optional<Rect> potRect, bool fits);

private:
    void setDrag(std::optional<Drag> drag);
    void startHold(const std::shared_ptr<Plant>& plant);
    void holdFired(int64_t plant);
    void dragLayers(Plant& plant, Point offset);
    std::shared_ptr<Layer> liftedPotLayer(const Plant& plant, bool under);
    std::optional<int64_t> repotTarget(const Plant& plant) const;
    void refreshTarget(const Plant& plant);
    void slideBack(const std::shared_ptr<Plant>& plant, const std::shared_ptr<Layer>& layer);
    void dropShards(const std::shared_ptr<Layer>& layer);
    void discardPot(const Plant& plant);
    void liftedPotChanged(Plant& plant, bool lifted);
    void unpotting(const std::shared_ptr<Plant>& plant, const std::shared_ptr<Layer>& layer);
    void trunkTooBig(const Plant& plant, const PotKind& kind);
    void anchoredBeep(const Plant& plant);

    // Rings the shelf of plants set aside while a carried plant is over it (the pointer at view point p).
    void highlightYourPlants(Point p);
    void putAside(const std::shared_ptr<Plant>& plant);

    // The releases of each drag, with the pointer at the view point `p`.
    void releasePot(const Drag& drag, Point p);
    void releasePlant(const Drag& drag, Point p);
    void releaseLift(const Drag& drag, Point p);
    void releaseEmptyPot(const Drag& drag, Point p);

    GardenView& view_;
    HandPolicy policy_;
    std::optional<Drag> drag_;
    bool raised_ = false;
    QTimer hold_;
    int64_t holdPlant_ = 0;
};

}  // namespace verdany
