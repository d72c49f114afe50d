// Things brought from the palette's shelves into the garden, by drag or carried in the hand, and the
// hand tools' drops onto the palette and its shelves.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "base/c_format.h"
#include "desktop/plant.h"
#include "garden/drag_types.h"
#include "garden/garden_drops.h"
#include "garden/garden_fixture.h"
#include "garden/hit_zones.h"
#include "garden/undo_stack.h"
#include "platform/in_app_drag.h"
#include "platform/layer.h"

namespace verdany {
namespace {

// Asks for a pot, then a species, and takes what is left as a plant set aside, so a holding that
// is neither of the first two must have a plant state. The texts match the `read` column of the
// table below, with "none" for an empty hand or a refused drag.
std::string described(const std::optional<Holding>& holding) {
    if (!holding) return "none";
    if (const PotKind* kind = holding->potKind()) return "pot " + kind->id;
    if (const Species* species = holding->species()) return "sprout " + species->id;
    return "aside " + holding->plantState()->id;
}

// `potless` is the part the tests vary: it decides whether the plant can go into an empty pot or
// brings its own.
PlantState setAsideState(const std::string& id, bool potless) {
    PlantState state;
    state.id = id;
    state.number = 9;
    state.species = Species::latifoglia().id;
    state.onDesktop = false;
    state.potless = potless;
    return state;
}

// Drives the drops in two ways: by handing a drag straight to GardenDrops, or by filling the hand
// with startPlacing and then moving, pressing and releasing over the view.
class DropsTest : public test::HandTest {
protected:
    GardenDrops& drops() { return view().drops(); }

    // The drag with `strings` as it stands over the model point `m`; each call is a new drag unless
    // `sequence` is given.
    DragInfo dragAt(Point m, const DragStrings& strings, std::optional<int64_t> sequence = std::nullopt) {
        // The drag only points at the caller's strings, so they must outlive it, and a change made
        // to them shows through a drag built earlier. Automatic numbers are counted up before use,
        // so the first one is 101.
        return {.sequence = sequence.value_or(++sequence_), .strings = &strings, .global = global(m)};
    }
    // Model points pass through the viewport into the view's own points, and from there to global
    // ones, which is where drags are reported.
    QPoint global(Point m) { return view().globalPoint(view().viewport().toView(m)); }
    // The square of Qt's global points round the model point `m`.
    QRect around(Point m, int r = 30) { return {global(m) - QPoint(r, r), QSize(2 * r, 2 * r)}; }

    // Drops what `strings` name at the model point `m`; whether the drop was taken.
    bool dropAt(Point m, const DragStrings& strings) {
        // Entering and dropping share one DragInfo, and with it one sequence number, so both calls
        // belong to the same drag. A drag refused on entry is never dropped.
        const DragInfo drag = dragAt(m, strings);
        if (!drops().dragEntered(drag)) return false;
        return drops().dropPerformed(drag);
    }

    // The box round the ghost's path, or nothing while the ghost layer has no shape. It is a copy,
    // so an earlier result can be compared after the pointer has moved on.
    std::optional<Rect> ghostBounds() {
        const std::optional<LayerShape>& shape = view().ghostLayer()->shape();
        if (!shape) return std::nullopt;
        const QRectF r = shape->path.boundingRect();
        return Rect{r.x(), r.y(), r.width(), r.height()};
    }

    // The slack of 1e-9 on each side absorbs rounding, so edges that coincide count as covered.
    static bool covers(const Rect& outer, const Rect& inner) {
        return outer.minX() <= inner.minX() + 1e-9 && outer.maxX() >= inner.maxX() - 1e-9 &&
               outer.minY() <= inner.minY() + 1e-9 && outer.maxY() >= inner.maxY() - 1e-9;
    }

    // The newest undo entry if it is an `Action`, or null when the stack is empty or its last
    // entry is of another kind. The pointer leads into the stack itself, so it must be used before
    // the stack changes.
    template <class Action>
    const Action* top() {
        return stack().empty() ? nullptr : std::get_if<Action>(&stack().entries().back().value);
    }

    // Starts well above the numbers 7 and 8 that one test gives by hand, so automatic drags cannot
    // be mistaken for those.
    int64_t sequence_ = 100;
};

TEST_F(DropsTest, ADragReadsAsAPotBeforeASpeciesBeforeAPlantSetAside) {
    // The one plant that can be found by id; "mnpqrstuvw" in the last case is missing from this
    // list and so reads as nothing.
    aside = {setAsideState("abcdefghjk", false)};
    const std::string species = Species::latifoglia().id;
    const struct {
        const char* name;
        DragStrings strings;
        std::string read;
    } cases[] = {
        {"an unknown pot alone is refused", {{potDragType, "nessuno"}}, "none"},
        {"a pot id in other letters is unknown", {{potDragType, "Grande"}}, "none"},
        {"a pot with a species reads as the pot",
         {{potDragType, "grande"}, {speciesDragType, species}},
         "pot grande"},
        {"an unknown pot gives way to the species",
         {{potDragType, "nessuno"}, {speciesDragType, species}},
         "sprout " + species},
        {"an unknown species gives way to the plant",
         {{speciesDragType, "nessuna"}, {plantDragType, "abcdefghjk"}},
         "aside abcdefghjk"},
        {"a plant no longer set aside is refused", {{plantDragType, "mnpqrstuvw"}}, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DragInfo drag = dragAt({700, 400}, c.strings);
        EXPECT_EQ(described(drops().readDragged(drag)), c.read);
        EXPECT_EQ(drops().dragEntered(drag), c.read != "none") << "a refused drag is answered with none";
        EXPECT_EQ(drops().dropPerformed(drag), c.read != "none");
        // Empties the hand whatever the drop left in it, so the next case starts with nothing
        // carried.
        drops().dropFromHand();
    }
}

TEST_F(DropsTest, ADragIsReadOnceAndItsGhostFollowsThePointer) {
    DragStrings strings{{potDragType, "grande"}};
    EXPECT_TRUE(drops().dragEntered(dragAt({300, 400}, strings, 7)));
    ASSERT_EQ(described(drops().placing()), "pot grande");
    const std::optional<Rect> first = ghostBounds();
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->x + first->width / 2, 300, 1) << "the pot's outline hangs under the pointer";
    EXPECT_EQ(view().toolCursor(), (CursorChoice{CursorChoice::Picture::glove, 1}));

    // The strings change in place under the same sequence number. Reading them again would find an
    // unknown pot and refuse the drag, so the accepted update shows that the first reading was
    // kept.
    strings = {{potDragType, "nessuno"}};
    EXPECT_TRUE(drops().dragUpdated(dragAt({500, 400}, strings, 7))) << "the same drag is not read again";
    EXPECT_EQ(described(drops().placing()), "pot grande");
    ASSERT_TRUE(ghostBounds());
    EXPECT_NEAR(ghostBounds()->x + ghostBounds()->width / 2, 500, 1);

    // The strings are the same as in the update before; only the number has gone from 7 to 8, and
    // that alone brings the new reading and the refusal.
    EXPECT_FALSE(drops().dragUpdated(dragAt({500, 400}, strings, 8))) << "a new drag is read anew";
    drops().dragExited(dragAt({500, 400}, strings, 8));
    EXPECT_FALSE(drops().placing());
    EXPECT_FALSE(ghostBounds());
}

TEST_F(DropsTest, ADroppedPotStandsInsideTheMarginsAndOneUndoTakesItAway) {
    // `at` is the drop point and `base` where the pot ends up. Each case moves one coordinate and
    // keeps the other: x goes from 5 to 40, y from 800 down to 780, and y from 2 to the lowest
    // base allowed.
    const struct {
        const char* name;
        Point at;
        Point base;
    } cases[] = {
        {"5 points from the left edge", {5, 300}, {40, 300}},
        {"100 points below the top of a 900-point screen", {700, 800}, {700, 780}},
        {"under the floor", {700, 2}, {700, Desk::lowestBase}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the drop, since this is the id the new pot will be given.
        const int64_t id = desk.nextPotID();
        const std::string log = logged([&] { EXPECT_TRUE(dropAt(c.at, {{potDragType, "grande"}})); });
        ASSERT_NE(pot(id), nullptr);
        EXPECT_EQ(pot(id)->base, c.base);
        EXPECT_EQ(pot(id)->kind.id, "grande");
        EXPECT_NE(view().garden->potLayer(id), nullptr) << "the garden shows it";
        EXPECT_NE(log.find(cFormat("vaso vuoto %lld (Terracotta grande) a %.0f, %.0f",
                                   static_cast<long long>(id), c.base.x, c.base.y)),
                  std::string::npos)
            << log;
        ASSERT_NE(top<GardenAction::PlacePot>(), nullptr);
        EXPECT_EQ(top<GardenAction::PlacePot>()->pot, id);
        // Besides checking undo, this clears the desk of the pot before the next case.
        mode->undo().undoLast();
        EXPECT_EQ(pot(id), nullptr);
    }
}

TEST_F(DropsTest, APotOnAPlantAsksToRepotInsteadOfStanding) {
    auto plant = shownPlant();
    // Model y grows upwards, so 20 less than the plant's base is a point on the pot below it.
    const Point onPot{plant->shown.base.x, plant->shown.base.y - 20};
    // Dragged from the shelf.
    EXPECT_TRUE(dropAt(onPot, {{potDragType, "grande"}}));
    // The drop counts as taken although it has only raised the question; nothing on the desk or
    // the undo stack changes before the answer.
    ASSERT_EQ(confirm.asked.size(), 1u);
    EXPECT_TRUE(desk.emptyPots().empty());
    EXPECT_TRUE(stack().empty()) << "no pot was placed";
    EXPECT_TRUE(view().targetLayer()->shape()) << "the plant in question is framed";
    confirm.answer(false);
    EXPECT_FALSE(view().targetLayer()->shape());

    // Carried in the hand: it stays there until the question is answered.
    view().garden->startPlacing(Holding::pot(*PotKind::find("grande")));
    // Pressing and releasing at one point puts down what the hand carries. The count of questions
    // goes to 2 because the one from the drag is still listed.
    press(onPot);
    release(onPot);
    ASSERT_EQ(confirm.asked.size(), 2u);
    EXPECT_TRUE(drops().placing());
    confirm.answer(true);
    EXPECT_FALSE(drops().placing());
    finish(plant);
    EXPECT_EQ(plant->pot().id, "grande");
    ASSERT_NE(top<GardenAction::Repot>(), nullptr);
    EXPECT_FALSE(top<GardenAction::Repot>()->pot) << "the pot came from the shelf";
    EXPECT_TRUE(desk.emptyPots().empty());
}

TEST_F(DropsTest, ASproutIsPlantedOnlyNearEnoughAnEmptyPot) {
    const struct {
        const char* name;
        double above;  // points above the pot's rectangle
        bool planted;
    } cases[] = {{"20 points above", 20, true}, {"30 points above", 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up afresh for each case, because planting the sprout uses the pot up.
        const EmptyPot standing{.id = 5, .kind = PotKind::standard(), .base = {600, 150}};
        desk.setEmptyPots({standing});
        // Measured from the top of the pot's rectangle and not from its base, so the two cases
        // place the limit of the reach between 20 and 30 points.
        const Point at{600, standing.kind.rect(standing.base).maxY() + c.above};
        view().garden->startPlacing(Holding::sprout(Species::latifoglia()));
        press(at);
        release(at);
        if (c.planted) {
            EXPECT_EQ(pot(5), nullptr);
            ASSERT_NE(top<GardenAction::PlantSprout>(), nullptr);
            EXPECT_EQ(top<GardenAction::PlantSprout>()->pot.id, 5);
            EXPECT_FALSE(drops().placing());
        } else {
            EXPECT_NE(pot(5), nullptr) << "nothing is planted";
            EXPECT_TRUE(stack().empty());
            EXPECT_EQ(described(drops().placing()), "sprout " + Species::latifoglia().id)
                << "the sprout stays in the hand";
            drops().dropFromHand();
        }
        // Without this the entry from the planted sprout would still be there when the next case
        // expects an empty stack.
        stack().clear();
    }
}

TEST_F(DropsTest, OfTwoOverlappingPotsTheFrontOneTakesTheSprout) {
    // The drop at x = 610 lies midway between the bases at 600 and 620, so distance cannot decide.
    // Pot 6 wins because it comes later in the list, which puts it in front.
    desk.setEmptyPots({{.id = 5, .kind = PotKind::standard(), .base = {600, 150}},
                       {.id = 6, .kind = PotKind::standard(), .base = {620, 150}}});
    EXPECT_TRUE(dropAt({610, 140}, {{speciesDragType, Species::latifoglia().id}}));
    ASSERT_NE(top<GardenAction::PlantSprout>(), nullptr);
    EXPECT_EQ(top<GardenAction::PlantSprout>()->pot.id, 6);
    EXPECT_NE(pot(5), nullptr);
}

TEST_F(DropsTest, APlantSetAsideGoesIntoAnEmptyPotOnlyWithoutAPotOfItsOwn) {
    const struct {
        const char* name;
        bool potless;
        Point at;
        // The pot the plant is sent to, or nothing when it keeps its own. Both cases drop at (603,
        // 140): the potless plant snaps to the base at (600, 150), the other stays exactly where
        // it was let go.
        std::optional<int64_t> pot;
    } cases[] = {
        {"without a pot: at the pot's base, into it", true, {600, 150}, 5},
        {"in its pot: at the drop point", false, {603, 140}, std::nullopt},
    };
    desk.setEmptyPots({{.id = 5, .kind = PotKind::standard(), .base = {600, 150}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        aside = {setAsideState("abcdefghjk", c.potless)};
        // Cleared so that entry 0 below belongs to this case.
        takenOut.clear();
        EXPECT_TRUE(dropAt({603, 140}, {{plantDragType, "abcdefghjk"}}));
        ASSERT_EQ(takenOut.size(), 1u);
        EXPECT_EQ(takenOut[0].id, "abcdefghjk");
        EXPECT_EQ(takenOut[0].at, c.at);
        EXPECT_EQ(takenOut[0].pot, c.pot);
        EXPECT_FALSE(drops().placing());
    }
}

TEST_F(DropsTest, TheGhostRingsThePotThatWouldTakeWhatIsCarried) {
    const EmptyPot standing{.id = 5, .kind = PotKind::standard(), .base = {600, 150}};
    desk.setEmptyPots({standing});
    // The pot's rectangle grown by 8 points, the least the ghost must cover when the pot would
    // take what is carried.
    const Rect ring = grownBy(standing.kind.rect(standing.base), 8);
    const struct {
        const char* name;
        Holding holding;
        bool ringed;    // near the pot
        bool outlined;  // far from it
    } cases[] = {
        {"a sprout", Holding::sprout(Species::latifoglia()), true, true},
        {"a plant set aside without a pot", Holding::aside(setAsideState("abcdefghjk", true)), true, false},
        {"a plant set aside in its pot", Holding::aside(setAsideState("abcdefghjk", false)), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view().garden->startPlacing(c.holding);
        // 5 points right of the pot's base and 10 above it, near enough for a sprout or a potless
        // plant to be taken.
        moveTo({605, 160});
        if (c.ringed) {
            ASSERT_TRUE(ghostBounds());
            // Covering is asked for and not equality, since the ghost may hold more than the ring,
            // such as the sprout's own outline.
            EXPECT_TRUE(covers(*ghostBounds(), ring));
            // A ring, not a box: the pot it would go into stays in sight.
            const Rect pot = standing.kind.rect(standing.base);
            EXPECT_FALSE(view().ghostLayer()->shape()->path.contains(
                QPointF(pot.x + pot.width / 2, pot.y + pot.height / 2)));
        } else {
            EXPECT_FALSE(ghostBounds());
        }
        // Far from the pot there is no ring, so only a holding with an outline of its own, here
        // the sprout, still has a ghost.
        moveTo({1000, 500});
        EXPECT_EQ(ghostBounds().has_value(), c.outlined);
        if (ghostBounds()) {
            EXPECT_LT(ghostBounds()->width, ring.width) << "the sprout alone";
        }
        drops().dropFromHand();
    }
}

TEST_F(DropsTest, EscapeEmptiesTheHandAndOnlyThat) {
    GardenView& v = view();
    const std::string log = logged([&] {
        v.garden->startPlacing(Holding::pot(*PotKind::find("grande")));
        QTest::keyClick(&v, Qt::Key_Escape);
        // Lets whatever the key press has queued run while the log is still being collected.
        QCoreApplication::processEvents();
    });
    EXPECT_NE(log.find("in mano: vaso Terracotta grande"), std::string::npos) << log;
    EXPECT_NE(log.find("in mano: annullato"), std::string::npos) << log;
    EXPECT_FALSE(drops().placing());
    EXPECT_NE(mode->garden(), nullptr) << "the garden stays open";
}

TEST_F(DropsTest, AShelfDragReachesTheViewThroughTheGardensDrags) {
    GardenView& v = view();
    Garden& g = *v.garden;
    QWidget card;
    const int64_t id = desk.nextPotID();
    // The drag begins on a widget outside the view and is handed to the garden's drags, so the
    // view has to learn of it from them and not from mouse events of its own.
    g.drags().start({.from = &card, .strings = {{potDragType, "piccolo"}}, .global = global({700, 400})});
    g.drags().move(global({710, 400}));
    EXPECT_EQ(described(drops().placing()), "pot piccolo");
    // The release is 10 points further on than the last move, and the pot's base at x = 720 shows
    // that the release point counts.
    g.drags().release(global({720, 400}));
    ASSERT_NE(pot(id), nullptr);
    EXPECT_EQ(pot(id)->base, (Point{720, 400}));
    EXPECT_FALSE(drops().placing());
}

// The hand tools' releases over the palette and its shelf of plants set aside.
TEST_F(DropsTest, APlantDroppedOnTheShelfIsSetAside) {
    const struct {
        const char* name;
        Tool tool;
        bool byTrunk;
    } cases[] = {{"moved with its pot", Tool::move, false}, {"lifted out by its trunk", Tool::repot, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plant = shownPlant();
        const Point base = plant->shown.base;
        view().garden->select(c.tool);
        // With the repot tool the place of the grip decides: by the trunk the plant is lifted out
        // and the pot stays, by the pot the pot is pulled away from the plant.
        const Point from = c.byTrunk ? trunkPoint(*plant) : potPoint(*plant);
        const Point to{from.x + 400, from.y + 200};
        // The shelf is a small square round the end of the drag, 400 points across and 200 up from
        // its start, so the plant comes over it only on the way.
        paletteSeen = {.yourPlants = around(to)};
        setAside.clear();
        dragFrom(from, to);
        finish(plant);
        EXPECT_EQ(setAside, (std::vector<int64_t>{plant->id}));
        EXPECT_EQ(plant->dragOffset, (Point{0, 0}));
        ASSERT_FALSE(paletteSeen.plantsRinged.empty());
        // The list keeps every ring state reported during the drag: at least one must be true, and
        // the last must be false.
        EXPECT_TRUE(std::find(paletteSeen.plantsRinged.begin(), paletteSeen.plantsRinged.end(), true) !=
                    paletteSeen.plantsRinged.end())
            << "the shelf is ringed while the plant is over it";
        EXPECT_FALSE(paletteSeen.plantsRinged.back()) << "and no more after the release";
        if (c.byTrunk) {
            EXPECT_TRUE(plant->growth.model.potless) << "it leaves its pot";
            ASSERT_EQ(desk.emptyPots().size(), 1u);
            EXPECT_EQ(desk.emptyPots()[0].base, base) << "which stays standing";
        } else {
            EXPECT_FALSE(plant->growth.model.potless);
            EXPECT_TRUE(stack().empty()) << "no move is recorded";
        }
        // Editing ends and both the plant and any pot left standing are removed, so the second
        // case does not meet the remains of the first.
        mode->endEditing();
        desk.remove(*plant);
        desk.setEmptyPots({});
    }
}

TEST_F(DropsTest, PotsDroppedOnThePaletteGoBackAmongThePots) {
    auto plant = shownPlant();
    Garden& g = *view().garden;
    g.select(Tool::repot);
    const Point from = potPoint(*plant);
    const Point to{from.x + 300, from.y + 300};
    // Only the palette itself is given a place here, not the shelf of plants, so the drop can only
    // mean the pots.
    paletteSeen = {.palette = around(to)};
    const std::string log = logged([&] {
        dragFrom(from, to);
        finish(plant);
    });
    EXPECT_NE(log.find("tolta dal vaso Terracotta medio (tornato fra i vasi)"), std::string::npos) << log;
    // Unlike a pot left behind when the plant is lifted out, this one does not stay standing on
    // the desktop.
    EXPECT_TRUE(desk.emptyPots().empty());
    EXPECT_TRUE(plant->growth.model.potless);
    ASSERT_FALSE(paletteSeen.potShelf.empty());
    EXPECT_TRUE(std::find(paletteSeen.potShelf.begin(), paletteSeen.potShelf.end(), true) !=
                paletteSeen.potShelf.end());
    EXPECT_FALSE(paletteSeen.potShelf.back());

    // An empty pot dropped there is taken off the desktop, for undo to bring back.
    stack().clear();
    desk.setEmptyPots({{.id = 4, .base = {700, 150}}});
    g.select(Tool::move);
    // The grip is 20 points below the base at (700, 150), on the pot itself.
    dragFrom({700, 130}, to);
    EXPECT_EQ(pot(4), nullptr);
    ASSERT_NE(top<GardenAction::RemovePot>(), nullptr);
    EXPECT_FALSE(paletteSeen.potShelf.back());
    mode->undo().undoLast();
    EXPECT_NE(pot(4), nullptr);
}

}  // namespace
}  // namespace verdany
