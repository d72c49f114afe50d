/*
 * Turns a press, its moves and its release into one drag at a time, held in `drag_`. The press
 * picks the drag's kind from the tool and from what was grabbed, the moves shift layers only (a
 * turn and a pan take effect at once), and the release hands the result to the pot operations,
 * which change the desk. Until then a plant's offset lives in `dragOffset`, an empty pot's in the
 * drag and a lifted pot's in its layer's transform. Animations that end later hold plants and
 * layers weakly and check that the view still lives.
 */
#include "garden/hand_tool.h"

#include <cmath>
#include <vector>

#include <QApplication>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/confirm_bubble.h"
#include "desktop/desk.h"
#include "desktop/lati.h"
#include "desktop/plant.h"
#include "garden/garden.h"
#include "garden/garden_drops.h"
#include "garden/garden_plant_layers.h"
#include "garden/garden_view.h"
#include "garden/hit_zones.h"
#include "garden/pot_operations.h"
#include "garden/undo_stack.h"
#include "platform/layer.h"
#include "platform/layer_transaction.h"
#include "platform/localization.h"
#include "pots/pot_image.h"

namespace verdany {
namespace {

using Kind = HandTool::Drag::Kind;

double length(Point v) {
    return std::hypot(v.x, v.y);
}

// An exact comparison is enough here: dragged bases are rounded to whole points, so a pointer that
// comes back to its start gives exactly zero for a base on whole points.
bool isZero(Point v) {
    return v.x == 0 && v.y == 0;
}

std::string movedText(Point by) {
    return cFormat("pianta spostata di %.0f, %.0f", by.x, by.y);
}

// The layers of a drag that carries something stand over the open shelves.
bool movesObject(Kind kind) {
    return kind == Kind::pot || kind == Kind::emptyPot || kind == Kind::plant || kind == Kind::lift;
}

}  // namespace

// The delay is rounded to whole milliseconds, so 0.4 s gives 400. The timer's handler reads
// `holdPlant_` when it fires, not when it is connected, so one connection serves each later press.
HandTool::HandTool(GardenView& view, HandPolicy policy) : view_(view), policy_(policy) {
    hold_.setSingleShot(true);
    hold_.setInterval(static_cast<int>(std::lround(policy_.holdDelay * 1000)));
    QObject::connect(&hold_, &QTimer::timeout, [this] { holdFired(holdPlant_); });
}

HandTool::~HandTool() = default;

PointerState::Drag HandTool::pointerDrag() const {
    if (!drag_) return PointerState::Drag::none;
    switch (drag_->kind) {
        case Kind::turn:
            return PointerState::Drag::turn;
        case Kind::pan:
            return PointerState::Drag::pan;
        default:
            return PointerState::Drag::object;
    }
}

// The drag is replaced through here so that `raised_` stays in step with it. The garden is told
// only when the answer changes: going from a carried pot to a turn lowers the layers again, while
// a drag of the same sort replacing another does nothing.
void HandTool::setDrag(std::optional<Drag> drag) {
    drag_ = std::move(drag);
    const bool raise = drag_ && movesObject(drag_->kind);
    if (raise == raised_) return;
    raised_ = raise;
    if (view_.garden) view_.garden->raiseOverPanels(raise);
}

// `m` is a model point, and the drags of objects keep it as their start. An empty pot can be
// carried with either tool. On a plant, Move takes plant and pot together; with another tool the
// trunk takes the plant out of its pot, and any other part of it takes the pot off the plant.
void HandTool::press(Tool tool, Point m) {
    Garden* garden = view_.garden;
    if (!garden) return;
    const std::optional<GardenView::Grabbed> g = view_.grab(m);
    if (!g) {
        startPan(view_.viewport().toView(m));
        view_.refreshZones();
        return;
    }
    if (g->kind == Grab::Kind::emptyPot) {
        setDrag(Drag{.kind = Kind::emptyPot, .pot = *g->pot, .from = m});
        view_.refreshZones();
        return;
    }
    const std::shared_ptr<Plant>& plant = g->plant;
    // The plant is selected before the anchor test, so a plant that refuses to move still becomes
    // the selected one.
    garden->desk().select(plant->id);
    const bool anchored = plant->shown.view.made().isAnchored();
    if (tool == Tool::move) {
        if (anchored) return anchoredBeep(*plant);
        setDrag(Drag{.kind = Kind::pot, .plant = plant, .from = m});
        if (plant->shown.view.made().solid()) startHold(plant);
    } else if (g->kind == Grab::Kind::trunk) {
        if (anchored) return anchoredBeep(*plant);
        setDrag(Drag{.kind = Kind::plant, .plant = plant, .from = m});
    } else {
        // A pot comes off a plant that holds on to a support too.
        setDrag(Drag{.kind = Kind::lift, .plant = plant, .from = m});
    }
    view_.refreshZones();
}

// A pan keeps its start in view points, unlike the other drags: the model slides under the pointer
// while panning, so a model point would not measure the pointer's own travel. At zoom 1 or less no
// drag starts at all.
void HandTool::startPan(Point p) {
    if (view_.zoom() <= 1) return;
    setDrag(Drag{.kind = Kind::pan, .from = p});
    // The garden moves under a still pointer: nothing is offered under it until the pan ends.
    view_.pointerAt(std::nullopt);
}

void HandTool::startHold(const std::shared_ptr<Plant>& plant) {
    hold_.stop();
    holdPlant_ = plant->id;
    hold_.start();
}

// The timer may fire when the press is over or the drag is another one, so the pressed state, the
// kind and the plant's id are all checked before a move becomes a turn.
void HandTool::holdFired(int64_t id) {
    if (!view_.garden || !view_.pressing() || !drag_ || drag_->kind != Kind::pot || drag_->plant->id != id)
        return;
    // A copy, because setDrag replaces the drag it came from. The small shift made so far is taken
    // back, but `from` stays at the press: the travel before the hold fired, under 4 screen
    // points, goes into the first turning step as less than 2 degrees.
    Drag turn = *drag_;
    dragLayers(*turn.plant, {0, 0});
    turn.kind = Kind::turn;
    setDrag(std::move(turn));
    view_.updateCursor();
}

void HandTool::dragged(Point m, Point p) {
    Garden* garden = view_.garden;
    if (!garden || !drag_) return;
    const double zoom = view_.zoom();
    // Only real travel ends the hold, measured on screen so that the zoom doesn't matter: at zoom
    // 2 the limit of 4 is reached after 2 model points. The plant follows the pointer from the
    // first move all the same.
    if (hold_.isActive() && drag_->kind == Kind::pot && travelled(drag_->from, m, zoom, policy_.holdTravel))
        hold_.stop();
    Drag& d = *drag_;
    const Size screen = view_.screenSize();
    switch (d.kind) {
        case Kind::emptyPot: {
            // This is a copy of the desk's pot. The offset set on it serves only to lay out the
            // picture, so the drag keeps the offset too, for the release to read.
            std::optional<EmptyPot> pot = garden->services().pots.emptyPot(d.pot);
            if (!pot) return;
            const Point t = draggedBase(m, d.from, pot->base, screen, policy_);
            d.offset = {t.x - pot->base.x, t.y - pot->base.y};
            pot->dragOffset = d.offset;
            garden->layout(*pot);
            if (PaletteHooks* palette = garden->palette()) palette->showPotShelf(view_.overPalette(p));
            if (view_.tool() == Tool::repot) view_.drops().refreshPotTarget(t, pot->kind);
            return;
        }
        case Kind::pan: {
            const Point by{p.x - d.from.x, p.y - d.from.y};
            // The start follows the pointer, so each event pans by the new travel alone and not by
            // the whole way since the press.
            d.from = p;
            view_.panBy(by);
            return;
        }
        case Kind::turn:
            // The angle is read back from the turning service and increased by the travel since
            // the last event. Moving `from` along afterwards keeps that travel from being counted
            // twice; vertical travel has no effect.
            if (m.x != d.from.x) {
                const double angle =
                    turnedAngle(garden->services().turning.angle(*d.plant), m.x - d.from.x, zoom, policy_);
                garden->services().turning.set(d.plant, angle, {.smooth = false});
            }
            d.from = m;
            return;
        case Kind::pot: {
            const Point base = d.plant->shown.base;
            const Point t = draggedBase(m, d.from, base, screen, policy_);
            dragLayers(*d.plant, {t.x - base.x, t.y - base.y});
            highlightYourPlants(p);
            return;
        }
        case Kind::lift: {
            // Below 5 screen points the pot stays on the plant, and the missing layer tells the
            // release that nothing was lifted. Once the layer exists the distance is no longer
            // tested, so carrying the pot back near its start doesn't drop the drag.
            if (!d.layer && !travelled(d.from, m, zoom, policy_.liftTravel)) return;
            if (!d.layer) {
                d.layer = liftedPotLayer(*d.plant, false);
                liftedPotChanged(*d.plant, true);
            }
            const Point base = d.plant->shown.base;
            const Point t = draggedBase(m, d.from, base, screen, policy_);
            d.layer->setTransform(LayerTransform::translation(t.x - base.x, t.y - base.y));
            // Shards never go back among the pots.
            PaletteHooks* palette = garden->palette();
            if (palette && !d.plant->info().potBroken) palette->showPotShelf(view_.overPalette(p));
            return;
        }
        case Kind::plant: {
            // `potLifted` marks the start here rather than the layer, since a plant without a pot
            // has no layer to show. For a potted plant the picture of the pot is left standing in
            // its place while the plant's own layers move away.
            if (!d.plant->potLifted && !travelled(d.from, m, zoom, policy_.liftTravel)) return;
            if (!d.plant->potLifted) {
                if (!d.plant->info().potless) d.layer = liftedPotLayer(*d.plant, true);
                liftedPotChanged(*d.plant, true);
            }
            const Point base = d.plant->shown.base;
            const Point t = draggedBase(m, d.from, base, screen, policy_);
            dragLayers(*d.plant, {t.x - base.x, t.y - base.y});
            refreshTarget(*d.plant);
            highlightYourPlants(p);
            return;
        }
    }
}

// The drag is copied and cleared first, so the layers are lowered and no drag is active while the
// release changes the desk. False means that there was no drag to end. A turn needs nothing more,
// as each of its steps has already been applied.
bool HandTool::released(Point, Point p) {
    hold_.stop();
    if (!drag_) return false;
    const Drag d = *drag_;
    setDrag(std::nullopt);
    if (!view_.garden) return true;
    switch (d.kind) {
        case Kind::pot:
            releasePot(d, p);
            break;
        case Kind::plant:
            releasePlant(d, p);
            break;
        case Kind::lift:
            releaseLift(d, p);
            break;
        case Kind::emptyPot:
            releaseEmptyPot(d, p);
            break;
        case Kind::turn:
            break;
        case Kind::pan:
            // The garden moved under the pointer: the scissors find the cut there again.
            view_.pointerAt(p);
            break;
    }
    return true;
}

void HandTool::highlightYourPlants(Point p) {
    if (PaletteHooks* palette = view_.garden ? view_.garden->palette() : nullptr)
        palette->highlightYourPlants(view_.overYourPlants(p));
}

// The carried offset is cleared before the plant is handed over, so it doesn't remain on a plant
// that is no longer being dragged.
void HandTool::putAside(const std::shared_ptr<Plant>& plant) {
    Garden& garden = *view_.garden;
    plant->dragOffset = {0, 0};
    if (garden.services().putAside) garden.services().putAside(plant);
    // A plant that stays on the desktop (someone is working on it) is shown back at its place.
    if (view_.garden && garden.desk().contains(plant)) garden.layout(*plant, true);
}

// The offset was left on the plant by dragLayers. Dropping over your plants wins over moving, and
// a zero offset, as after a plain click, returns before any move is made or logged.
void HandTool::releasePot(const Drag& d, Point p) {
    if (PaletteHooks* palette = view_.garden->palette()) palette->highlightYourPlants(false);
    if (view_.overYourPlants(p)) return putAside(d.plant);
    const Point by = d.plant->dragOffset;
    if (isZero(by)) return;
    view_.garden->services().pots.move(d.plant, by, {.undoable = true, .event = movedText(by)});
}

// The order matters: setting aside comes first, then the distance and the trunk are tested, and
// only then does the plant lose its pot. So a carry that is too short, or a pot that is too
// narrow, leads to a slide back with nothing changed.
void HandTool::releasePlant(const Drag& d, Point p) {
    showTarget(std::nullopt, false);
    const std::shared_ptr<Plant>& plant = d.plant;
    if (!plant->potLifted) return;
    if (PaletteHooks* palette = view_.garden->palette()) palette->highlightYourPlants(false);
    if (view_.overYourPlants(p)) {
        // Set aside without its pot: a whole pot stays standing where the plant stood.
        if (!plant->info().potless) unpotting(plant, d.layer);
        liftedPotChanged(*plant, false);
        return putAside(plant);
    }
    const PotKind kind = plant->pot();
    if (length(plant->dragOffset) < dropDistance(kind)) return slideBack(plant, d.layer);
    Garden& garden = *view_.garden;
    const std::optional<int64_t> target = repotTarget(*plant);
    const std::optional<EmptyPot> catching = target ? garden.services().pots.emptyPot(*target) : std::nullopt;
    if (catching && !trunkFits(catching->kind, plant->info().trunk)) {
        trunkTooBig(*plant, catching->kind);
        return slideBack(plant, d.layer);
    }
    // Both values are read before unpotting, which changes the plant: afterwards `potless` would
    // no longer tell whether there had been a pot to take off.
    const bool hadPot = !plant->info().potless;
    const Point by = plant->dragOffset;
    if (hadPot) unpotting(plant, d.layer);
    liftedPotChanged(*plant, false);
    if (catching) {
        garden.services().pots.repot(plant, catching->id);
    } else {
        garden.services().pots.move(plant, by, {.undoable = true, .event = movedText(by)});
    }
    // A potted plant has gone through two steps, the unpotting and then the repotting or the move,
    // and they are grouped on the undo stack. A plant that had no pot made only one.
    if (hadPot) garden.services().stack.group(2);
}

void HandTool::unpotting(const std::shared_ptr<Plant>& plant, const std::shared_ptr<Layer>& layer) {
    PotOperations& pots = view_.garden->services().pots;
    if (plant->info().potBroken) {
        pots.unpot(plant, std::nullopt);
        if (layer) dropShards(layer);
    } else {
        if (layer) layer->removeFromSuperlayer();
        pots.unpot(plant, plant->shown.base);
    }
}

void HandTool::releaseLift(const Drag& d, Point p) {
    if (!d.layer) return;
    if (PaletteHooks* palette = view_.garden->palette()) palette->showPotShelf(false);
    const bool overPalette = view_.overPalette(p);
    const std::shared_ptr<Plant>& plant = d.plant;
    // The drag holds no offset for a lifted pot; the distance carried is read from the layer's
    // translation.
    const LayerTransform& moved = d.layer->transform();
    const Point v{moved.tx, moved.ty};
    if (!overPalette && length(v) < dropDistance(plant->pot())) {
        std::weak_ptr<Plant> weak = plant;
        std::weak_ptr<Layer> layer = d.layer;
        // The plant counts as lifted until the glide ends, so its own pot is drawn again only when
        // the travelling picture goes. The picture is removed even if the view has gone by then,
        // but the tool is used only while the view lives.
        LayerTransaction back({.completion = [this, weak, layer, alive = view_.alive()] {
            if (auto l = layer.lock()) l->removeFromSuperlayer();
            if (auto p = weak.lock(); p && !alive.expired()) liftedPotChanged(*p, false);
        }});
        back.add(*d.layer, "torna",
                 {.property = LayerProperty::transform,
                  .from = moved,
                  .to = LayerTransform::identity(),
                  .duration = policy_.glideSeconds,
                  .easing = Easing::easeOut});
        // The layer gets its resting transform only after the animation has taken `moved` as its
        // start; the other way round there might be no way left to glide.
        d.layer->setTransform(LayerTransform::identity());
        back.commit();
        return;
    }
    PotOperations& pots = view_.garden->services().pots;
    if (plant->info().potBroken) {
        pots.unpot(plant, std::nullopt);
        dropShards(d.layer);
    } else {
        d.layer->removeFromSuperlayer();
        const Point base = plant->shown.base;
        // Over the palette no empty pot is put down. Elsewhere it stands where it was dropped: a
        // plant at 200, 150 whose pot was carried by 90, -20 leaves the pot at 290, 130.
        pots.unpot(plant,
                   overPalette ? std::nullopt : std::optional<Point>(Point{base.x + v.x, base.y + v.y}));
    }
    liftedPotChanged(*plant, false);
}

// The pot is looked up again, since it may have gone since the press. The palette is tested first,
// then a plant under the pot, with the repot tool only; otherwise the pot moves, or is laid out
// again when its offset is zero.
void HandTool::releaseEmptyPot(const Drag& d, Point p) {
    Garden& garden = *view_.garden;
    if (PaletteHooks* palette = garden.palette()) palette->showPotShelf(false);
    showTarget(std::nullopt, false);
    const std::optional<EmptyPot> pot = garden.services().pots.emptyPot(d.pot);
    if (!pot) return;
    if (view_.overPalette(p)) return garden.services().pots.removePot(pot->id, true);
    if (view_.tool() == Tool::repot) {
        const Point base{pot->base.x + d.offset.x, pot->base.y + d.offset.y};
        if (std::shared_ptr<Plant> plant = plantUnder(base)) return askRepot(plant, pot->kind, pot->id);
    }
    if (!isZero(d.offset)) {
        garden.services().pots.movePot(pot->id, d.offset, true);
    } else {
        garden.layout(*pot);
    }
}

// The offset is kept in model points but the container is moved by it times the zoom: 10 points at
// zoom 2 shift the layer by 20. Lifted pots' layers take their offsets unscaled.
void HandTool::dragLayers(Plant& plant, Point offset) {
    plant.dragOffset = offset;
    if (!view_.garden) return;
    if (GardenPlantLayers* layers = view_.garden->layers(plant)) {
        const double z = view_.zoom();
        layers->container->setTransform(LayerTransform::translation(offset.x * z, offset.y * z));
    }
}

std::shared_ptr<Layer> HandTool::liftedPotLayer(const Plant& plant, bool under) {
    std::shared_ptr<Layer> layer = Layer::make();
    layer->setAnchorPoint({0, 0});
    const double s = view_.scale() * view_.sharpness();
    const PotKind kind = plant.pot();
    const PlantInfo& info = plant.info();
    // Only a broken pot on a solid plant is drawn at an angle: the live one while there is one,
    // else the angle the plant's picture was made for.
    std::optional<double> yaw;
    if (info.potBroken && plant.shown.view.made().solid())
        yaw = plant.shown.liveYaw.value_or(plant.shown.view.made().viewAngle);
    const PotPicture picture{.stage = 0,
                             .trunk = 0,
                             .seed = plant.id,
                             .broken = info.potBroken,
                             .bare = false,
                             .ballInside = false};
    if (std::optional<QImage> image = potImage(kind, picture, s, yaw)) layer->setContents(std::move(*image));
    layer->setContentsScale(s);
    const Point base = plant.shown.base;
    const double w = kind.width;
    const double h = kind.height;
    // Extra room on both sides of the pot. A pot 100 wide gets 72 more each side, so the frame is
    // 252 wide and begins 126 left of the base, which keeps it centred.
    const double e = 0.6 * w + 12;
    layer->setFrame({base.x - w / 2 - 4 - e, base.y - h - 6, w + 8 + 2 * e, h + 28});
    if (under) {
        view_.potsLayer()->addSublayer(layer);
    } else {
        view_.contentLayer()->insertSublayerBelow(layer, *view_.handleLayer());
    }
    return layer;
}

// The list is built in the desk's order, so the index found in it names the same pot there. The
// point tested is the plant's base with its offset, so this must run before the offset is cleared.
std::optional<int64_t> HandTool::repotTarget(const Plant& plant) const {
    const std::span<const EmptyPot> pots = view_.garden->desk().emptyPots();
    std::vector<CatchingPot> catching;
    for (const EmptyPot& pot : pots) catching.push_back({pot.kind, pot.base});
    const Point c{plant.shown.base.x + plant.dragOffset.x, plant.shown.base.y + plant.dragOffset.y};
    if (const std::optional<size_t> i = catchingPot(catching, c, policy_)) return pots[*i].id;
    return std::nullopt;
}

// It makes the same tests as the release, in distance, catching pot and trunk, so the outline
// shows what letting go would do: blue repots, red slides back. Keep the two in step.
void HandTool::refreshTarget(const Plant& plant) {
    if (length(plant.dragOffset) < dropDistance(plant.pot())) return showTarget(std::nullopt, false);
    const std::optional<int64_t> target = repotTarget(plant);
    const std::optional<EmptyPot> pot =
        target ? view_.garden->services().pots.emptyPot(*target) : std::nullopt;
    if (!pot) return showTarget(std::nullopt, false);
    showTarget(pot->kind.rect(pot->base), trunkFits(pot->kind, plant.info().trunk));
}

void HandTool::showTarget(std::optional<Rect> potRect, bool fits) {
    Layer& target = *view_.targetLayer();
    if (!potRect) {
        target.setShape(std::nullopt);
        return;
    }
    const QColor blue = QColor::fromRgbF(0.0f, 0.48f, 1.0f);
    const QColor red = QColor::fromRgbF(1.0f, 0.23f, 0.19f);
    target.setShape(LayerShape{.path = roundedPath(grownBy(*potRect, 8), 8),
                               .fill = std::nullopt,
                               .stroke = fits ? blue : red,
                               .lineWidth = 2.5 / view_.zoom()});
}

// The offset is zero at once while the layers are still gliding. The plant stays marked as lifted,
// and the standing pot picture stays in place, until the completion swaps it for the plant's own
// pot. Without a pot `layer` is null and there is nothing to remove.
void HandTool::slideBack(const std::shared_ptr<Plant>& plant, const std::shared_ptr<Layer>& layer) {
    plant->dragOffset = {0, 0};
    std::weak_ptr<Plant> weak = plant;
    LayerTransaction glide(
        {.duration = policy_.glideSeconds,
         .easing = Easing::easeOut,
         .completion = [this, weak, standing = std::weak_ptr<Layer>(layer), alive = view_.alive()] {
             if (const std::shared_ptr<Layer> l = standing.lock()) l->removeFromSuperlayer();
             const std::shared_ptr<Plant> p = weak.lock();
             if (!p || alive.expired()) return;
             liftedPotChanged(*p, false);
             if (view_.garden) view_.garden->layout(*p, true);
         }});
    if (GardenPlantLayers* layers = view_.garden->layers(*plant))
        glide.set(*layers->container, LayerProperty::transform, LayerTransform::identity());
    glide.commit();
}

void HandTool::dropShards(const std::shared_ptr<Layer>& layer) {
    const LayerTransform now = layer->transform();
    // The height above the floor plus 30, with y growing upwards: a frame at 140 moved by 60 over
    // a floor at 100 falls 130. A layer already below the floor still falls 30.
    const double d = std::max(0.0, layer->frame().y() + now.ty - view_.floorY()) + policy_.fallBelow;
    // The completion holds the layer weakly: the layer's own animation holds the completion.
    LayerTransaction fall({.completion = [weak = std::weak_ptr<Layer>(layer)] {
        if (const std::shared_ptr<Layer> l = weak.lock()) l->removeFromSuperlayer();
    }});
    LayerTransform fallen = now;
    fallen.ty -= d;
    fall.add(*layer, "cade",
             {.members = {{.property = LayerProperty::transform,
                           .from = now,
                           .to = fallen,
                           .duration = policy_.fallSeconds,
                           .easing = Easing::easeIn},
                          {.property = LayerProperty::opacity,
                           .from = 1.0,
                           .to = 0.0,
                           .beginTime = policy_.fallFadeStart,
                           .duration = policy_.fallSeconds - policy_.fallFadeStart,
                           .fill = FillMode::both}},
              .duration = policy_.fallSeconds,
              .fill = FillMode::forwards,
              .removedOnCompletion = false});
    fall.commit();
}

// This shows only a picture of the pot going away, falling if broken and fading if whole; the
// plant itself is not changed. It draws the pot the plant has now, so it must run before the pot
// is swapped.
void HandTool::discardPot(const Plant& plant) {
    if (plant.info().potless) return;
    std::shared_ptr<Layer> layer = liftedPotLayer(plant, false);
    if (plant.info().potBroken) return dropShards(layer);
    LayerTransaction fade({.completion = [weak = std::weak_ptr<Layer>(layer)] {
        if (const std::shared_ptr<Layer> l = weak.lock()) l->removeFromSuperlayer();
    }});
    fade.add(*layer, "via",
             {.property = LayerProperty::opacity,
              .from = 1.0,
              .to = 0.0,
              .duration = policy_.fadeSeconds,
              .fill = FillMode::forwards,
              .removedOnCompletion = false});
    fade.commit();
}

void HandTool::liftedPotChanged(Plant& plant, bool lifted) {
    // Ends of animations and releases may both report the same state; a repeat costs no redraw.
    if (plant.potLifted == lifted) return;
    plant.potLifted = lifted;
    plant.updateWear();
    if (view_.garden) view_.garden->refreshPot(plant);
}

// The reverse of repotTarget: here the plants' pots catch the base of a carried pot. Plants
// without a pot take part as well, with the area of the kind that pot() gives.
std::shared_ptr<Plant> HandTool::plantUnder(Point potBase) const {
    if (!view_.garden) return nullptr;
    const std::span<const std::shared_ptr<Plant>> plants = view_.garden->desk().plants();
    std::vector<CatchingPot> catching;
    for (const auto& plant : plants) catching.push_back({plant->pot(), plant->shown.base});
    if (const std::optional<size_t> i = catchingPot(catching, potBase, policy_)) return plants[*i];
    return nullptr;
}

// `pot` names an empty pot on the desk; without it the new pot is one held in the hand. The trunk
// is tested before asking, so a question is never put for a pot that can't take the plant.
void HandTool::askRepot(const std::shared_ptr<Plant>& plant, const PotKind& kind,
                        std::optional<int64_t> pot) {
    Garden* garden = view_.garden;
    if (!garden) return;
    auto declined = [this, pot] {
        showTarget(std::nullopt, false);
        if (!pot || !view_.garden) return;
        // The pot as the desk keeps it, without the offset it was dropped at.
        if (const std::optional<EmptyPot> back = view_.garden->services().pots.emptyPot(*pot))
            view_.garden->layout(*back);
    };
    if (!trunkFits(kind, plant->info().trunk)) {
        trunkTooBig(*plant, kind);
        return declined();
    }
    const PotKind current = plant->pot();
    const PlantInfo& info = plant->info();
    std::string what;
    if (info.potless) {
        what = localized("nella zolla");
    } else if (info.potBroken) {
        what = localizedFormat("nel vaso %@ rotto", {localized(current.name)});
    } else {
        what = localizedFormat("nel vaso %@", {localized(current.name)});
    }
    const Rect a = current.rect(plant->shown.base);
    const Rect b = kind.rect(plant->shown.base);
    const double x0 = std::min(a.minX(), b.minX());
    const double y0 = std::min(a.minY(), b.minY());
    // The smallest rectangle around the old and the new pot at the same base, so the question is
    // placed by the middle of both even when their sizes differ.
    const Rect both{x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
    const QRectF near = view_.screenRect(both);
    const ConfirmQuestion question{
        .title = localized("Confermi di voler rinvasare?"),
        .detail =
            localizedFormat("%@, ora %@, nel vaso %@.", {plant->shownName(), what, localized(kind.name)}),
        .ok = localized("Rinvasa"),
        .cancel = localized("Annulla"),
        .near = near.center().toPoint()};
    // The answer may come much later, so the plant is held weakly and the view and garden are
    // checked first. A yes for a plant that has gone counts as a no, which puts a carried pot
    // back.
    std::weak_ptr<Plant> weak = plant;
    garden->services().confirm.ask(question,
                                   [this, weak, kind, pot, declined, alive = view_.alive()](bool yes) {
                                       if (alive.expired() || !view_.garden) return;
                                       const std::shared_ptr<Plant> p = weak.lock();
                                       if (yes && p) {
                                           showTarget(std::nullopt, false);
                                           if (!pot) view_.drops().dropFromHand();
                                           discardPot(*p);
                                           view_.garden->services().pots.swapPot(p, kind, pot);
                                       } else {
                                           declined();
                                       }
                                       view_.updateCursor();
                                   });
}

// Only sounds and logs the refusal; putting the plant or pot back is left to the caller.
void HandTool::trunkTooBig(const Plant& plant, const PotKind& kind) {
    QApplication::beep();
    log(cFormat("%s: il tronco (%.0f pt) non ci sta nel vaso %s (fino a %.0f)", plant.shownName().c_str(),
                plant.info().trunk, kind.name.c_str(), kind.maxTrunk));
}

// The press that calls this returns without a drag, so the moves and the release after it do
// nothing.
void HandTool::anchoredBeep(const Plant& plant) {
    QApplication::beep();
    log(plant.shownName() + ": attaccata, non si sposta (potare prima i rami attaccati)");
}

}  // namespace verdany
