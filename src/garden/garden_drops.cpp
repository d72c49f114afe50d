/*
 * Carries a pot, sprout or set-aside plant from hand or drag to its place on the desktop. A drag
 * is resolved to a holding once and cached by its sequence number; while it moves, the holding
 * sits in placing_ and the pointer position drives the ghost. Both the ghost and the final
 * placement use the same clamping and the same search for an empty pot, so what is outlined agrees
 * with what happens on release. Changes to placing_ go through setPlacing, which keeps ghost and
 * cursor in step.
 */
#include "garden/garden_drops.h"

#include <algorithm>
#include <cmath>

#include <QApplication>

#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/plant.h"
#include "garden/drag_types.h"
#include "garden/garden.h"
#include "garden/garden_pouring.h"
#include "garden/garden_view.h"
#include "garden/hand_policy.h"
#include "garden/hand_tool.h"
#include "garden/hit_zones.h"
#include "garden/pot_operations.h"
#include "platform/layer.h"
#include "render/drawn_icon.h"

namespace verdany {
namespace {

// How far beyond an empty pot's rectangle a sprout or a potless plant still lands in it: to the left
// and right, and below and above.
constexpr double kSproutSides = 12;
constexpr double kSproutEnds = 24;
// The width of the ring round the pot that would take it, in screen points.
constexpr double ringWidth = 3;

const QColor kSproutFill = QColor::fromRgbF(0.35f, 0.7f, 0.3f, 0.9f);
const QColor kGhostStroke = QColor::fromRgbF(1, 1, 1, 0.9f);

// The ring round the pot that would take what is carried: a band `width` wide inside the rounded
// rectangle, so the filled ghost of a sprout leaves the pot it points at in sight.
QPainterPath potRing(const EmptyPot& pot, double width) {
    // The ring's outer edge lies 8 model points outside the pot's rectangle.
    const Rect outer = grownBy(pot.kind.rect(pot.base), 8);
    // The inner corner radius is kept from going negative: at zoom 0.25 the width is 3 / 0.25 =
    // 12, and 8 - 12 becomes 0.
    return roundedPath(outer, 8).subtracted(roundedPath(grownBy(outer, -width), std::max(8 - width, 0.0)));
}

}  // namespace

GardenDrops::GardenDrops(GardenView& view, std::shared_ptr<Layer> ghost)
    : view_(view), ghost_(std::move(ghost)) {}

// On a screen 1000 wide, x = 10 becomes 40 and x = 990 becomes 960. The upper bound is applied
// last, so it wins on a screen too small for both margins.
Point GardenDrops::placed(Point p, Size screen) {
    return {std::round(std::min(std::max(p.x, sideMargin), screen.width - sideMargin)),
            std::round(std::min(std::max(p.y, Desk::lowestBase), screen.height - topMargin))};
}

void GardenDrops::setPlacing(std::optional<Holding> holding) {
    placing_ = std::move(holding);
    updateGhost();
    view_.updateCursor();
}

void GardenDrops::startPlacing(Holding holding) {
    setPlacing(std::move(holding));
}

void GardenDrops::dropFromHand() {
    setPlacing(std::nullopt);
}

bool GardenDrops::cancelPlacing() {
    if (!placing_) return false;
    dropFromHand();
    log("in mano: annullato");
    return true;
}

std::optional<Holding> GardenDrops::readDragged(const DragInfo& drag) const {
    if (const std::optional<std::string> id = drag.string(potDragType)) {
        const std::vector<PotKind>& kinds = PotKind::all();
        const auto kind =
            std::find_if(kinds.begin(), kinds.end(), [&](const PotKind& k) { return k.id == *id; });
        if (kind != kinds.end()) return Holding::pot(*kind);
    }
    if (const std::optional<std::string> id = drag.string(speciesDragType)) {
        if (std::optional<Species> species = Species::preset(*id))
            return Holding::sprout(std::move(*species));
    }
    // A plant is looked up among those the garden currently lists as set aside, so without a
    // garden or that service the string resolves to nothing.
    if (const std::optional<std::string> id = drag.string(plantDragType)) {
        Garden* garden = view_.garden;
        if (garden && garden->services().asidePlants) {
            for (PlantState& state : garden->services().asidePlants()) {
                if (state.id == *id) return Holding::aside(std::move(state));
            }
        }
    }
    return std::nullopt;
}

std::optional<Holding> GardenDrops::dragged(const DragInfo& drag) {
    // One entry is kept, and leaving the view does not clear it: a drag that comes back, or drops,
    // gets the holding read at first. A new sequence number replaces it.
    if (draggedCache_ && draggedCache_->first == drag.sequence) return draggedCache_->second;
    std::optional<Holding> holding = readDragged(drag);
    draggedCache_ = {drag.sequence, holding};
    return holding;
}

Point GardenDrops::viewPointOf(const DragInfo& drag) const {
    return view_.viewPoint(view_.mapFromGlobal(QPointF(drag.global)));
}

bool GardenDrops::tracked(const DragInfo& drag) {
    std::optional<Holding> holding = dragged(drag);
    if (!holding) return false;
    // The hand is refilled only when it holds something else, which includes being empty after the
    // drag left the view. Later moves of the same drag just move the pointer.
    if (!placing_ || !placing_->same(*holding)) setPlacing(std::move(holding));
    // The ghost of what the drag carries follows the pointer.
    view_.pointerAt(viewPointOf(drag));
    return true;
}

bool GardenDrops::dragEntered(const DragInfo& drag) {
    return tracked(drag);
}

bool GardenDrops::dragUpdated(const DragInfo& drag) {
    return tracked(drag);
}

void GardenDrops::dragExited(const DragInfo&) {
    dropFromHand();
}

// A drop that names a holding returns true even if nothing could be placed, such as a sprout let
// go away from any empty pot.
bool GardenDrops::dropPerformed(const DragInfo& drag) {
    // Emptying the hand first takes the ghost away before anything is placed. The holding is not
    // lost, as it is read from the drag and not from the hand.
    dropFromHand();
    const std::optional<Holding> holding = dragged(drag);
    if (!holding) return false;
    const Point at = viewPointOf(drag);
    view_.pointerAt(at);
    put(*holding, view_.viewport().toModel(at));
    if (!view_.garden) return true;
    view_.pouring().placeTool();
    view_.updateCursor();
    return true;
}

void GardenDrops::updateGhost() {
    Layer& ghost = *ghost_;
    // A frame the ghost of a pot showed goes with it.
    const bool potCarried = placing_ && placing_->potKind() && view_.lastMouse();
    // The frame belongs to the hand tool, so it is hidden here only if this ghost asked for it;
    // ghostTarget_ remembers that.
    if (ghostTarget_ && !potCarried) {
        ghostTarget_ = false;
        view_.hand().showTarget(std::nullopt, false);
    }
    if (!placing_ || !view_.lastMouse() || !view_.garden) {
        ghost.setShape(std::nullopt);
        return;
    }
    const Point m = view_.viewport().toModel(*view_.lastMouse());
    LayerShape shape{.fill = std::nullopt, .stroke = kGhostStroke, .lineWidth = 1.5 / view_.zoom()};
    if (const PotKind* kind = placing_->potKind()) {
        QColor fill = kind->color();
        fill.setAlphaF(0.75f);
        shape.fill = fill;
        // A pot is drawn at its clamped base, where it would land, and the plant to frame is
        // looked up from that same point. The sprout's ghost follows the pointer unclamped.
        const Point b = placed(m, view_.screenSize());
        shape.path = kind->path(b);
        ghostTarget_ = true;
        refreshPotTarget(b, *kind);
    } else if (placing_->species()) {
        shape.fill = kSproutFill;
        shape.path = DrawnIcon::sproutPath({m.x, m.y - 4});
        if (const std::optional<EmptyPot> pot = emptyPotForSprout(m))
            shape.path.addPath(potRing(*pot, ringWidth / view_.zoom()));
    } else if (placing_->plantState()->potless == true) {
        if (const std::optional<EmptyPot> pot = emptyPotForSprout(m))
            shape.path = potRing(*pot, ringWidth / view_.zoom());
    }
    // A carried plant has no outline of its own. Its path stays empty if it has a pot, or if no
    // empty pot is near enough to take it, and then the ghost is cleared.
    if (shape.path.isEmpty()) {
        ghost.setShape(std::nullopt);
    } else {
        ghost.setShape(std::move(shape));
    }
}

std::optional<EmptyPot> GardenDrops::emptyPotForSprout(Point p) const {
    if (!view_.garden) return std::nullopt;
    const std::span<const EmptyPot> pots = view_.garden->desk().emptyPots();
    // Pots are tried from the end of the list, so where two enlarged areas overlap, the later pot
    // takes the sprout.
    for (auto pot = pots.rbegin(); pot != pots.rend(); ++pot) {
        const Rect r = pot->kind.rect(pot->base);
        // The area grows on both sides: a pot rectangle 60 wide and 50 high accepts points within
        // 84 by 98.
        const Rect area{r.x - kSproutSides, r.y - kSproutEnds, r.width + 2 * kSproutSides,
                        r.height + 2 * kSproutEnds};
        if (rectContains(area, p)) return *pot;
    }
    return std::nullopt;
}

void GardenDrops::refreshPotTarget(Point base, const PotKind& kind) {
    HandTool& hand = view_.hand();
    const std::shared_ptr<Plant> plant = hand.plantUnder(base);
    if (!plant) return hand.showTarget(std::nullopt, false);
    // The frame goes round the pot the plant has now, while the fit is tested against the kind
    // being carried.
    hand.showTarget(plant->pot().rect(plant->shown.base), trunkFits(kind, plant->info().trunk));
}

// Settles a holding by its kind. The hand is emptied once a place is settled, but stays as it is
// when a sprout finds no pot or a repot must first be asked about.
void GardenDrops::put(const Holding& holding, Point p) {
    Garden* garden = view_.garden;
    if (!garden) return;
    PotOperations& pots = garden->services().pots;
    if (const Species* species = holding.species()) {
        const std::optional<EmptyPot> pot = emptyPotForSprout(p);
        if (!pot) {
            // The sprout stays in the hand until it is put where a pot takes it.
            QApplication::beep();
            return;
        }
        // A copy is taken before the hand is emptied, because the holding may be a reference to
        // the one in the hand, which dropFromHand destroys. The other two kinds are copied for the
        // same reason.
        const Species planted = *species;
        dropFromHand();
        pots.plantSprout(planted, pot->id);
        return;
    }
    if (const PlantState* aside = holding.plantState()) {
        const PlantState state = *aside;
        dropFromHand();
        placeAside(state, p);
        return;
    }
    const PotKind kind = *holding.potKind();
    const Point b = placed(p, view_.screenSize());
    // The test uses the clamped base, as the ghost does, so the question is about the plant that
    // was framed.
    if (const std::shared_ptr<Plant> plant = view_.hand().plantUnder(b)) {
        // The frame shows which plant the question is about while it is open; a pot carried in the hand
        // stays there until the question is answered.
        refreshPotTarget(b, kind);
        view_.hand().askRepot(plant, kind, std::nullopt);
        return;
    }
    dropFromHand();
    // The view's size has bounded b for the test above; the base handed on is also bounded by the
    // size of the services' screen.
    const Point base = placed(b, garden->services().screen.size());
    const int64_t id = pots.placePot(kind, base);
    // The pot is added only if the garden has no layer for it yet, so placing it does not show it
    // twice.
    if (!garden->potLayer(id)) {
        if (const std::optional<EmptyPot> pot = pots.emptyPot(id)) garden->add(*pot);
    }
}

// A potless plant over an empty pot takes that pot's exact base, and the pot is passed along.
// Otherwise the plant goes to the clamped point with no pot.
void GardenDrops::placeAside(const PlantState& state, Point p) {
    Garden* garden = view_.garden;
    if (!garden || !garden->services().takeOut) return;
    if (state.potless == true) {
        if (const std::optional<EmptyPot> pot = emptyPotForSprout(p)) {
            garden->services().takeOut(state, pot->base, pot);
            return;
        }
    }
    garden->services().takeOut(state, placed(p, view_.screenSize()), std::nullopt);
}

}  // namespace verdany
