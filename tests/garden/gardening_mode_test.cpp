/*
 * Drives the open garden the way a user does, with keys, wheel, gestures and mouse, and checks the
 * view, the desk, the plants' models, the undo stack and the log. Points are in the garden's
 * coordinates, where y grows upwards, while widget events count y downwards from the top. Edits to
 * a plant finish in the background, so tests settle or finish before reading the model. Tests that
 * loop over cases often end the gardening and remove the plant after each one, so that the next
 * case starts with an empty desk and a new garden.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

#include "core/growth_event.h"
#include "desktop/confirm_bubble.h"
#include "desktop/empty_pot_window.h"
#include "desktop/empty_pot_windows.h"
#include "desktop/history_queue.h"
#include "desktop/lati.h"
#include "desktop/plant_shown.h"
#include "desktop/tree_window.h"
#include "garden/garden.h"
#include "garden/garden_cutting.h"
#include "garden/garden_drops.h"
#include "garden/garden_fixture.h"
#include "garden/garden_plant_layers.h"
#include "garden/garden_pouring.h"
#include "garden/garden_view.h"
#include "garden/gardener.h"
#include "garden/gardener_bubble.h"
#include "garden/gardening_mode.h"
#include "garden/hand_tool.h"
#include "garden/holding.h"
#include "platform/layer.h"
#include "platform/layer_painting.h"
#include "platform/localization.h"
#include "pots/broken_leaks.h"
#include "pots/broken_pot.h"
#include "pots/pot_kind.h"

namespace verdany {
namespace {

using test::GardeningModeTest;
using test::HandTest;

// An undo entry for a pot that went one point to the right. Undoing it moves the pot one point
// left, and tests that only need something on the stack use it with a pot that need not exist.
GardenAction potMove(int64_t pot) {
    return {GardenAction::MovePot{.pot = pot, .by = {1, 0}}};
}

// The counters are read after the garden has closed, so the two menu updates cover entering and
// leaving together. Leaving has to clear both the holder's pointer and the mode's, since either
// would otherwise still name an ended garden.
TEST_F(GardeningModeTest, EnteringAndLeavingMakeAndEndTheOneGarden) {
    const std::string entering = logged([&] { open(); });
    EXPECT_EQ(garden.open(), mode->garden());
    EXPECT_EQ(mode->garden()->view().tool(), Tool::move);
    EXPECT_FALSE(time->timeHeld());
    EXPECT_NE(entering.find("giardinaggio: attrezzo Sposta"), std::string::npos) << entering;
    EXPECT_NE(entering.find("giardinaggio: inizio"), std::string::npos);

    const std::string leaving = logged([&] { mode->endEditing(); });
    EXPECT_EQ(garden.open(), nullptr);
    EXPECT_EQ(mode->garden(), nullptr);
    EXPECT_NE(leaving.find("giardinaggio: fine"), std::string::npos) << leaving;
    EXPECT_EQ(saves, 1) << "leaving saves every plant";
    EXPECT_EQ(frameWishes, 1);
    EXPECT_EQ(menus, 2);
}

// Leaving while off must not save. Entering again while on must not run the entry steps a second
// time, as these would empty the undo stack and put the Move tool back.
TEST_F(GardeningModeTest, EnteringTwiceOrLeavingWhenOffChangesNothing) {
    mode->endEditing();
    EXPECT_EQ(saves, 0);
    Garden& first = open();
    first.select(Tool::saw);
    mode->undoStack().push(potMove(1));
    mode->startEditing();
    EXPECT_EQ(mode->garden(), &first);
    EXPECT_EQ(first.view().tool(), Tool::saw);
    EXPECT_EQ(mode->undoStack().size(), 1u);
}

// Old entries describe plants as they stood before, so the stack is emptied wherever that may no
// longer hold. After a growth cycle this shows once the cycle's work has settled.
TEST_F(GardeningModeTest, TheUndoStackEmptiesAtEntryExitAndACycle) {
    addPlant(1, 10);
    mode->undoStack().push(potMove(1));
    Garden& g = open();
    EXPECT_TRUE(mode->undoStack().empty()) << "at entry";

    mode->undoStack().push(potMove(1));
    EXPECT_TRUE(g.undoEnabled());
    // The cycle's results come back to the main thread later, so the stack is checked only after
    // settling.
    time->runCycles(1, Passage::cycle(10));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(mode->undoStack().empty()) << "after a growth cycle";
    EXPECT_FALSE(g.undoEnabled());

    mode->undoStack().push(potMove(1));
    mode->endEditing();
    EXPECT_TRUE(mode->undoStack().empty()) << "at exit";
}

// The cases share one garden, so they also test that changing from a cutting tool to Move or water
// lets time go on again. The alpha is 0.25, plus 0.2 when zoomed in, plus 0.25 while time is held:
// scissors at zoom 2 give 0.7, Move at zoom 2 gives 0.45.
TEST_F(GardeningModeTest, CuttingToolsHoldTimeAndDeepenTheDimming) {
    Garden& g = open();
    GardenView& view = g.view();
    const auto dim = [&] { return view.dimLayer()->backgroundColor().alphaF(); };
    EXPECT_NEAR(dim(), 0.25, 1e-3);
    const struct {
        const char* name;
        Tool tool;
        double zoom;
        bool held;
        double alpha;
    } cases[] = {
        {"scissors at zoom 1", Tool::scissors, 1, true, 0.5},
        {"scissors zoomed in", Tool::scissors, 2, true, 0.7},
        {"Move zoomed in", Tool::move, 2, false, 0.45},
        {"water at zoom 1", Tool::water, 1, false, 0.25},
        {"the saw", Tool::saw, 1, true, 0.5},
        {"Repot", Tool::repot, 3, true, 0.7},
        {"fertilizer", Tool::fertilizer, 1, false, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.setZoom(c.zoom, {0, 0});
        g.select(c.tool);
        EXPECT_EQ(time->timeHeld(), c.held);
        EXPECT_NEAR(dim(), c.alpha, 1e-3);
    }
}

// Each open makes a new garden, so the setting has to be kept outside it. It is set on and then
// off again, because a fixed starting value could pass one of the two checks by itself.
TEST_F(GardeningModeTest, HiddenLeavesStayHiddenTheNextTime) {
    open().setHideLeaves(true);
    mode->endEditing();
    EXPECT_TRUE(open().hideLeaves());
    mode->garden()->setHideLeaves(false);
    mode->endEditing();
    EXPECT_FALSE(open().hideLeaves());
}

TEST_F(GardeningModeTest, KeysChooseToolsZoomUndoAndLeave) {
    // The last argument 0 keeps a platform that the environment has already chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    desk.setEmptyPots({{.id = 4, .base = {300, 120}}});
    Garden& g = open();
    GardenView& view = g.view();
    QTest::keyClick(&view, Qt::Key_4);
    EXPECT_EQ(view.tool(), Tool::scissors);

    mode->undoStack().push(potMove(4));
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(mode->undoStack().empty());
    // The entry says the pot went one point right, so undoing it takes the pot from 300 to 299.
    EXPECT_EQ(desk.emptyPots()[0].base, (Point{299, 120}));

    QTest::keyClick(&view, Qt::Key_D);
    EXPECT_EQ(debugPanels, 0) << "a key alone never opens the developer panel";
    QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(debugPanels, 1);

    view.setZoom(3, {100, 100});
    // Key 0 goes back to zoom 1, where the origin is the one pan allowed, so both values are
    // checked.
    QTest::keyClick(&view, Qt::Key_0);
    EXPECT_EQ(view.zoom(), 1);
    EXPECT_EQ(view.pan(), (Point{0, 0}));

    QTest::keyClick(&view, Qt::Key_Escape);
    // The garden may close in a later turn of the event loop rather than inside the key press, so
    // the test lets events run until it is gone.
    EXPECT_TRUE(test::processEventsUntil([&] { return mode->garden() == nullptr; }, 5));
}

TEST_F(GardeningModeTest, AWheelNotchZoomsAboutThePointer) {
    Garden& g = open();
    GardenView& view = g.view();
    view.resize(1440, 900);
    const QPointF at(720, 300);  // 600 points above the bottom
    // Qt counts a wheel in eighths of a degree, so 120 is one notch of 15 degrees. The widget y of
    // 300 in a view 900 high becomes 600 from the bottom, and the pan is 600 - 600 * 1.12 = -72
    // upwards and 720 - 720 * 1.12 = -86.4 across.
    QWheelEvent notch(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &notch);
    EXPECT_NEAR(view.zoom(), 1.12, 1e-9);
    EXPECT_NEAR(view.pan().x, 720 - 720 * 1.12, 1e-9);
    EXPECT_NEAR(view.pan().y, 600 - 600 * 1.12, 1e-9);
}

// The layers take the part of the plant's rectangle that the 1440 by 900 screen shows. The middle
// plant spans 1400 to 1480, so 40 of its 80 points remain, and the last one starts at 1500 and is
// hidden.
TEST_F(GardeningModeTest, PlantLayersCoverOnlyTheVisiblePartOfThePlant) {
    auto inside = addPlant(1);
    auto halfOut = addPlant(1);
    auto out = addPlant(1);
    test::shownOf(*inside).viewRect = {100, 100, 200, 300};
    test::shownOf(*halfOut).viewRect = {1400, 100, 80, 100};
    test::shownOf(*out).viewRect = {1500, 100, 80, 100};
    inside->dragOffset = {5, -3};
    Garden& g = open();

    const GardenPlantLayers* a = g.layers(*inside);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->modelRect, (Rect{100, 100, 200, 300}));
    EXPECT_FALSE(a->container->hidden());
    EXPECT_EQ(a->container->transform(), LayerTransform::translation(5, -3));
    EXPECT_EQ(g.layers(*halfOut)->modelRect, (Rect{1400, 100, 40, 100}));
    EXPECT_TRUE(g.layers(*out)->container->hidden());

    // Zoom 2 about the origin leaves the model area from 0 to 720 across and 0 to 450 up on
    // screen. The first plant, reaching 300 and 400, still fits whole and its layer doubles to 400
    // by 600. The second, starting at 1400, falls outside.
    g.view().setZoom(2, {0, 0});
    EXPECT_EQ(a->modelRect, (Rect{100, 100, 200, 300}));
    EXPECT_EQ(a->container->bounds(), QRectF(0, 0, 400, 600));
    EXPECT_EQ(a->container->transform(), LayerTransform::translation(10, -6))
        << "the drag offset times the zoom";
    EXPECT_TRUE(g.layers(*halfOut)->container->hidden()) << "zoomed in about the origin, it is out of view";

    const auto sublayers = g.view().plantsLayer()->sublayers();
    // Hidden plants keep their place in the stack, so the count is three although one container is
    // shown.
    ASSERT_EQ(sublayers.size(), 3u);
    EXPECT_EQ(sublayers[0], a->container) << "stacked back to front";
}

// An entry about the leaving plant alone goes away, and a group keeps the parts that concern other
// plants. Undo can then still work on the plant that stayed without reaching for one that is gone.
TEST_F(GardeningModeTest, APlantThatLeavesTakesItsLayersAndUndoEntries) {
    auto leaving = addPlant(1);
    auto staying = addPlant(1);
    test::shownOf(*leaving).viewRect = {100, 100, 200, 300};
    test::shownOf(*staying).viewRect = {500, 100, 200, 300};
    Garden& g = open();
    UndoStack& stack = mode->undoStack();
    stack.push({GardenAction::Move{.plant = leaving->id}});
    stack.push({GardenAction::Group{
        {{GardenAction::Move{.plant = leaving->id}}, {GardenAction::Move{.plant = staying->id}}}}});
    // The plant is taken off the desk first, and then the garden drops its layers and its undo
    // entries.
    desk.remove(*leaving);
    g.remove(*leaving);
    EXPECT_EQ(g.layers(*leaving), nullptr);
    EXPECT_EQ(g.view().plantsLayer()->sublayers().size(), 1u);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_FALSE(stack.entries()[0].touches(leaving->id));
    EXPECT_TRUE(stack.entries()[0].touches(staying->id));
    stack.dropPlant(staying->id);
    EXPECT_FALSE(g.undoEnabled());
}

// The break in a pot depends on a seed, which is the plant's id. Comparing with the routes of id +
// 1 shows that the seed matters, as otherwise any broken pot would pass.
TEST_F(GardeningModeTest, WaterLeavesABrokenPotByItsRoutes) {
    auto plant = addPlant(1);
    // A flat species: the flat broken pot's routes.
    test::shownOf(*plant).view =
        ShownModel::asDrawn(GrowthModel::copying(GrowthModel(Species::edera(), {200, 170}, 7, 1.0)));
    ASSERT_FALSE(plant->shown.view.made().solid());
    Garden& g = open();
    // This gives a function from the x where the water is to the routes it takes out of the pot,
    // and the test calls it 5 points right of the base.
    const auto leaks = g.view().brokenLeaks(*plant);
    const PotKind kind = plant->pot();
    const double from = plant->shown.base.x + 5;
    const LeakRoutes routes = leaks(from);
    const LeakRoutes expected = brokenLeakRoutes(kind, plant->shown.base, plant->id, from);
    ASSERT_EQ(routes.size(), expected.size());
    ASSERT_FALSE(routes.empty());
    EXPECT_EQ(routes.front().pts, expected.front().pts) << "the routes of the plant's own pot, by its seed";
    EXPECT_NE(routes.front().pts, brokenLeakRoutes(kind, plant->shown.base, plant->id + 1, from).front().pts);
}

// The break is fixed to the pot, so the routes turn with the plant. One shape made from the pot
// kind and the plant's id serves both yaws, while the garden's function is fetched again after the
// live yaw is set.
TEST_F(GardeningModeTest, WaterLeavesASolidPlantsRoundPotWhereItBrokeTurnedByItsYaw) {
    auto plant = addPlant(1);
    test::shownOf(*plant).view = ShownModel::asDrawn(GrowthModel::copying(test::broadleaf()));
    ASSERT_TRUE(plant->shown.view.made().solid());
    Garden& g = open();
    const PotKind kind = plant->pot();
    const BrokenLeaks shape(kind, plant->id);
    const double from = plant->shown.base.x - 8;
    for (const double yaw : {0.0, 1.3}) {
        test::shownOf(*plant).liveYaw = yaw;
        const LeakRoutes routes = g.view().brokenLeaks(*plant)(from);
        const LeakRoutes expected = shape.routes(plant->shown.base, from, yaw);
        ASSERT_EQ(routes.size(), expected.size()) << yaw;
        for (size_t i = 0; i < routes.size(); ++i) {
            EXPECT_EQ(routes[i].pts, expected[i].pts) << yaw;
            // The hidden length is compared as well, since turning a round pot can change which
            // part of a route is seen.
            EXPECT_EQ(routes[i].hiddenTo, expected[i].hiddenTo) << yaw;
        }
    }
}

TEST_F(GardeningModeTest, EmptyPotsGetTheirLayersAndLoseThem) {
    desk.setEmptyPots({{.id = 4, .base = {300, 120}}});
    Garden& g = open();
    EXPECT_NE(g.potLayer(4), nullptr);
    desk.setEmptyPots({{.id = 5, .base = {500, 120}}});
    // Changing the desk's list does not by itself change the garden here. The refresh drops the
    // layer of pot 4 and makes one for pot 5.
    g.refresh();
    EXPECT_EQ(g.potLayer(4), nullptr);
    ASSERT_NE(g.potLayer(5), nullptr);
    EXPECT_EQ(g.view().potsLayer()->sublayers().size(), 1u);
}

// The desktop windows are made and shown before the garden opens, so both sides have a picture to
// compare. The pots stand 260 points apart, one of each kind.
TEST_F(GardeningModeTest, AnEmptyPotLooksInTheGardenAsItDoesOnTheDesktop) {
    const std::vector<PotKind>& kinds = PotKind::all();
    for (size_t i = 0; i < kinds.size(); ++i) desk.putEmptyPot(kinds[i], {200 + 260.0 * i, 120});
    EmptyPotWindows onDesktop(desk, screen, garden);
    onDesktop.showOnDesktop();
    Garden& g = open();
    for (const EmptyPot& pot : desk.emptyPots()) {
        SCOPED_TRACE(pot.kind.id);
        const EmptyPotWindow* window = onDesktop.window(pot.id);
        const std::shared_ptr<Layer>* layer = g.potLayer(pot.id);
        ASSERT_TRUE(window && layer);
        ASSERT_FALSE((*layer)->sublayers().empty());
        const Layer& picture = *(*layer)->sublayers().front();
        ASSERT_FALSE(window->picture().isNull());
        EXPECT_EQ(picture.contents(), window->picture()) << "the one picture of the pot, new";
        // The picture's frame is relative to the window's content, so the content's corner is
        // added to get its place on screen. At zoom 1 with no pan, the garden's layer must have
        // the same frame.
        const Rect onScreen{window->contentRect().x + window->pictureFrame().x,
                            window->contentRect().y + window->pictureFrame().y, window->pictureFrame().width,
                            window->pictureFrame().height};
        EXPECT_EQ(picture.frame(), QRectF(onScreen.x, onScreen.y, onScreen.width, onScreen.height))
            << "where the desktop shows it";
    }
}

// The entry holds the distance after the limits of the screen, not the distance the pointer went.
// Dragging 1000 points left from x = 200 stops at 40, so the entry says -160; dragging 2000 up
// from 170 stops at 900 - 120 = 780, so it says 610.
TEST_F(HandTest, AMoveRecordsOnlyHowFarThePlantWent) {
    const struct {
        const char* name;
        Point to;  // from the press on the pot
        std::optional<Point> moved;
    } cases[] = {
        {"released where pressed", {0, 0}, std::nullopt},
        {"three points", {3, 0}, Point{3, 0}},
        {"held 40 points from the left edge", {-1000, 0}, Point{40 - 200, 0}},
        {"held 120 points below the top", {0, 2000}, Point{0, 900 - 120 - 170}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plant = shownPlant();
        view();
        // The base is copied, not referenced, because the move changes the model and the undo has
        // to bring back this value.
        const Point base = plant->growth.model.base;
        const Point from = potPoint(*plant);
        dragFrom(from, {from.x + c.to.x, from.y + c.to.y});
        finish(plant);
        // A press released in place leaves no entry, so that undo does not have a step that
        // changes nothing.
        if (!c.moved) {
            EXPECT_TRUE(stack().empty());
            EXPECT_EQ(plant->growth.model.base, base);
        } else {
            ASSERT_EQ(stack().size(), 1u);
            const auto* move = std::get_if<GardenAction::Move>(&stack().entries()[0].value);
            ASSERT_NE(move, nullptr);
            EXPECT_EQ(move->by, *c.moved);
            EXPECT_EQ(plant->growth.model.base, (Point{base.x + c.moved->x, base.y + c.moved->y}));
            // The offset shows the plant where it is dragged. Once the model has the new base the
            // offset must be zero, or the distance would count twice.
            EXPECT_EQ(plant->dragOffset, (Point{0, 0}));
            mode->undo().undoLast();
            finish(plant);
            EXPECT_EQ(plant->growth.model.base, base);
        }
        // The next case adds its own plant at the same place, so this one goes, and the undo stack
        // empties as the garden ends.
        mode->endEditing();
        desk.remove(*plant);
    }
}

// The hold of a Move press on a solid plant, short here so that the cases wait for its end.
class HoldTest : public HandTest {
protected:
    static constexpr double hold = 0.02;
    // The delay is set in the constructor, which runs before SetUp and so before any garden that
    // could read it.
    HoldTest() { handPolicy.holdDelay = hold; }
};

// A press on a solid plant starts as a move and becomes a turn when the pointer has stayed near
// until the hold ends. The 2 points moved here are too few to give up the hold. When the turn
// begins, the offset they caused has to go back to zero.
TEST_F(HoldTest, HoldingASolidPlantStillTurnsIt) {
    auto plant = shownPlant();
    ASSERT_TRUE(plant->shown.view.made().solid());
    GardenView& v = view();
    const double before = lati->angle(*plant);
    press(potPoint(*plant));
    moveTo({potPoint(*plant).x + 2, potPoint(*plant).y});
    EXPECT_TRUE(v.hand().holdPending());
    EXPECT_TRUE(test::processEventsUntil([&] { return !v.hand().holdPending(); }, 10));
    ASSERT_TRUE(v.hand().drag());
    EXPECT_EQ(v.hand().drag()->kind, Kind::turn);
    EXPECT_EQ(plant->dragOffset, (Point{0, 0})) << "the plant jumps back to its place to turn";
    EXPECT_EQ(v.toolCursor().picture, CursorChoice::Picture::resizeLeftRight);
    // The turn counts from the press: 22 points, 11 degrees.
    moveTo({potPoint(*plant).x + 22, potPoint(*plant).y});
    // The angle is measured from the press and not from the moment the hold ended, so the 2 points
    // moved while waiting count: 22 points make 11 degrees. Back at 12 points the angle is 6
    // degrees, not a further turn.
    EXPECT_NEAR(lati->angle(*plant), before + 11 * std::numbers::pi / 180, 1e-9)
        << "half a degree per screen point";
    moveTo({potPoint(*plant).x + 12, potPoint(*plant).y});
    EXPECT_NEAR(lati->angle(*plant), before + 6 * std::numbers::pi / 180, 1e-9) << "and back the other way";
    release({potPoint(*plant).x + 12, potPoint(*plant).y});
    finish(plant);
    EXPECT_TRUE(stack().empty()) << "a turn is no undo entry";
}

TEST_F(HoldTest, MovingFourPointsDuringTheHoldKeepsAPlainMove) {
    auto plant = shownPlant();
    GardenView& v = view();
    const Point from = potPoint(*plant);
    press(from);
    moveTo({from.x + 4, from.y});
    // Four points are enough to give up the hold, while the 2 points of the test above are not.
    EXPECT_FALSE(v.hand().holdPending());
    // Long past the hold's end: a hold that had not been given up would have turned the plant by now.
    QTest::qWait(static_cast<int>(20 * hold * 1000));
    ASSERT_TRUE(v.hand().drag());
    EXPECT_EQ(v.hand().drag()->kind, Kind::pot);
    release({from.x + 4, from.y});
    finish(plant);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(std::get<GardenAction::Move>(stack().entries()[0].value).by, (Point{4, 0}));
}

// There are two thresholds. The plant comes out of its pot visually at 5 points from the press,
// and the release unpots it for good only when it was carried far enough. At 59 points it slides
// back and nothing is recorded.
TEST_F(HandTest, APlantLiftedByItsTrunkIsDroppedOnlyFarEnough) {
    const struct {
        const char* name;
        double dx;
        bool dropped;
    } cases[] = {{"59 points slides back", 59, false}, {"300 points leaves its pot standing", 300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plant = shownPlant();
        Garden& g = *view().garden;
        g.select(Tool::repot);
        const Point base = plant->growth.model.base;
        const Point from = trunkPoint(*plant);
        press(from);
        moveTo({from.x + 4, from.y});
        EXPECT_FALSE(plant->potLifted) << "the plant leaves its pot only 5 points from the press";
        moveTo({from.x + c.dx, from.y});
        EXPECT_TRUE(plant->potLifted);
        release({from.x + c.dx, from.y});
        finish(plant);
        if (!c.dropped) {
            // A carry that was too short must leave no trace: no undo entry, no empty pot, no
            // offset and a plant still in its pot.
            EXPECT_TRUE(stack().empty());
            EXPECT_EQ(plant->dragOffset, (Point{0, 0}));
            EXPECT_TRUE(desk.emptyPots().empty());
            EXPECT_FALSE(plant->growth.model.potless);
        } else {
            ASSERT_EQ(stack().size(), 1u) << "unpotting and moving are one undo step";
            EXPECT_NE(std::get_if<GardenAction::Group>(&stack().entries()[0].value), nullptr);
            ASSERT_EQ(desk.emptyPots().size(), 1u);
            EXPECT_EQ(desk.emptyPots()[0].base, base) << "the old pot stays where it stood";
            EXPECT_TRUE(plant->growth.model.potless);
            EXPECT_EQ(plant->growth.model.base, (Point{base.x + c.dx, base.y}));

            // One undo takes back both parts of the group, so the plant returns to its base and
            // the pot it left there is no longer an empty one.
            mode->undo().undoLast();
            finish(plant);
            EXPECT_FALSE(plant->growth.model.potless);
            EXPECT_EQ(plant->growth.model.base, base);
            EXPECT_TRUE(desk.emptyPots().empty());
        }
        mode->endEditing();
        desk.remove(*plant);
    }
}

// A drop near an empty pot puts the plant into it when the trunk is narrow enough. The trunk of 50
// is too wide for the small pot, which takes up to 32, so the plant goes back and both pots stay
// as they were.
TEST_F(HandTest, APlantDroppedOnAnEmptyPotIsRepottedWhenItsTrunkFits) {
    const struct {
        const char* name;
        const char* kind;
        bool fits;
    } cases[] = {{"a large pot takes it", "grande", true}, {"a small pot is too narrow", "piccolo", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plant = shownPlant();
        PlantInfo info = plant->info();
        // The trunk's width is set in the plant's info, so the case does not depend on how thick
        // the fixture's plant has grown.
        info.trunk = 50;
        plant->setInfo(info);
        const Point base = plant->growth.model.base;
        desk.setEmptyPots({{.id = 9, .kind = *PotKind::find(c.kind), .base = {base.x + 300, base.y}}});
        view().garden->select(Tool::repot);
        const Point from = trunkPoint(*plant);
        const std::string log = logged([&] {
            // The drop misses the pot's base by 5 points across and 6 down. The plant must still
            // end exactly on that base, 300 points away, and not where the pointer let go.
            dragFrom(from, {from.x + 305, from.y - 6});
            finish(plant);
        });
        if (c.fits) {
            EXPECT_EQ(plant->pot().id, "grande");
            EXPECT_EQ(plant->growth.model.base, (Point{base.x + 300, base.y}));
            // Pot 9 is used up and the plant's old pot takes its place on the desk, so the number
            // of empty pots stays one.
            EXPECT_EQ(pot(9), nullptr);
            ASSERT_EQ(desk.emptyPots().size(), 1u);
            EXPECT_EQ(desk.emptyPots()[0].kind.id, "medio") << "the old pot stays behind";
            EXPECT_EQ(stack().size(), 1u);
        } else {
            EXPECT_NE(log.find("il tronco (50 pt) non ci sta nel vaso Terracotta piccolo (fino a 32)"),
                      std::string::npos)
                << log;
            EXPECT_EQ(plant->pot().id, "medio");
            EXPECT_EQ(plant->growth.model.base, base);
            EXPECT_NE(pot(9), nullptr);
            EXPECT_TRUE(stack().empty());
        }
        mode->endEditing();
        desk.remove(*plant);
        desk.setEmptyPots({});
    }
}

// From 60 points on, the plant loses its pot. A whole pot then stands as an empty pot where it was
// dropped, but a broken one leaves none. The plant itself does not move in any case.
TEST_F(HandTest, APotLiftedOffByItsRimBecomesAnEmptyPotWhereItIsDropped) {
    const struct {
        const char* name;
        double dx;
        bool broken;
        bool leftStanding;
    } cases[] = {
        {"a short carry puts it back", 40, false, false},
        {"a whole pot stands where it is dropped", 200, false, true},
        {"a broken pot falls in shards", 200, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plant = shownPlant();
        PlantInfo info = plant->info();
        info.potBroken = c.broken;
        plant->setInfo(info);
        view().garden->select(Tool::repot);
        const Point base = plant->growth.model.base;
        const Point from = potPoint(*plant);
        dragFrom(from, {from.x + c.dx, from.y});
        finish(plant);
        EXPECT_EQ(desk.emptyPots().size(), c.leftStanding ? 1u : 0u);
        if (c.leftStanding) {
            EXPECT_EQ(desk.emptyPots()[0].base, (Point{base.x + c.dx, base.y}));
        }
        // The broken pot also leaves the plant without a pot and makes one undo entry, even though
        // no empty pot appears.
        EXPECT_EQ(plant->growth.model.potless, c.dx >= 60);
        EXPECT_EQ(plant->growth.model.base, base) << "the plant stays";
        EXPECT_EQ(stack().size(), c.dx >= 60 ? 1u : 0u);
        mode->endEditing();
        desk.remove(*plant);
        desk.setEmptyPots({});
    }
}

TEST_F(HandTest, AnEmptyPotDroppedOnAPlantAsksBeforeRepotting) {
    auto plant = shownPlant();
    const Point base = plant->growth.model.base;
    desk.setEmptyPots({{.id = 6, .kind = *PotKind::find("grande"), .base = {700, 150}}});
    view().garden->select(Tool::repot);
    const Point from{700, 130};
    // The press is 20 points below the pot's base and the release 20 below the plant's, so the
    // pot's base lands exactly on the plant's.
    dragFrom(from, {base.x, base.y - 20});
    ASSERT_EQ(confirm.asked.size(), 1u);
    EXPECT_EQ(confirm.asked[0].ok, localized("Rinvasa"));
    EXPECT_EQ(confirm.asked[0].title, localized("Confermi di voler rinvasare?"));
    // The question stays open until the test answers it, so the drop has ended by now and the pot
    // has to wait for the answer. A no puts it back at (700, 150), which lets the same drag be
    // made again below.
    confirm.answer(false);
    EXPECT_EQ(pot(6)->base, (Point{700, 150})) << "\"Annulla\" leaves the pot where it was";
    EXPECT_TRUE(stack().empty());

    dragFrom(from, {base.x, base.y - 20});
    ASSERT_EQ(confirm.asked.size(), 2u);
    confirm.answer(true);
    finish(plant);
    EXPECT_EQ(plant->pot().id, "grande");
    EXPECT_EQ(pot(6), nullptr);
    ASSERT_EQ(stack().size(), 1u);
    // The entry remembers the empty pot that was used up, so an undo has what it needs to put it
    // back.
    EXPECT_TRUE(std::get<GardenAction::Repot>(stack().entries()[0].value).pot.has_value());

    // Elsewhere the pot is simply moved.
    desk.setEmptyPots({{.id = 7, .base = {700, 150}}});
    dragFrom(from, {from.x + 50, from.y});
    EXPECT_EQ(pot(7)->base, (Point{750, 150}));
}

// At zoom 1 the pan has no room, so a press on bare ground starts no drag. After the zoom about
// the screen's middle the pan is (-720, -450), well inside the limits, so clamping does not change
// the distance checked below.
TEST_F(HandTest, BareGroundPansOnlyWhenZoomedIn) {
    GardenView& v = view();
    press({900, 500});
    EXPECT_FALSE(v.hand().drag()) << "at zoom 1 there is nothing to pan";
    release({900, 500});
    v.setZoom(2, {720, 450});
    const Point pan = v.pan();
    // The pointer helpers take model points, so the screen point (900, 500) is converted first:
    // (900 + 720) / 2 = 810 across and (500 + 450) / 2 = 475 up.
    const Point at = v.viewport().toModel({900, 500});
    press(at);
    ASSERT_TRUE(v.hand().drag());
    EXPECT_EQ(v.hand().drag()->kind, Kind::pan);
    moveTo({at.x - 10, at.y});
    // Ten model points at zoom 2 are 20 points on screen, so the pan goes from -720 to -740.
    EXPECT_EQ(v.pan(), (Point{pan.x - 20, pan.y})) << "the garden follows the pointer on screen";
    release({at.x - 10, at.y});
    EXPECT_FALSE(v.hand().drag());
}

// Pixels of two pictures of one size that differ by more than a rounding in any channel.
int64_t differingPixels(const QImage& a, const QImage& b) {
    // The second picture is read at the first one's pixels, so both must have the same size.
    int64_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // A difference of up to 2 in a channel is allowed, because drawing a picture in parts
            // can round differently from drawing it whole.
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2 || std::abs(qAlpha(p) - qAlpha(q)) > 2)
                ++n;
        }
    return n;
}

// After a pan, the picture is put together from what was already drawn and the strip that came
// into view. A drawing of the whole plant at the same place serves as the reference, so a seam or
// a shifted part would show as differing pixels.
TEST_F(HandTest, TheZoomDrawsOnceSettledAndAPanShowsWhatADrawingOfTheWholeWould) {
    auto plant = addPlant(1);
    for (int i = 0; i < 40; ++i) plant->growth.model.step(plant->growth.light);
    // The cycles above changed the model directly, so this and the settling come before the test
    // reads the rectangle the plant is shown in.
    scenes->modify(plant, {.passage = Passage::keep()}, nullptr);
    ASSERT_TRUE(settle());
    GardenView& v = view();
    Garden& g = *mode->garden();
    const Rect rect = plant->shown.viewRect;
    const int64_t before = g.draws();
    // Zoomed far in about the plant's middle, the screen cuts the plant on its left and at the top.
    v.setZoom(8, {rect.x + rect.width / 2, rect.y + rect.height / 2});
    EXPECT_TRUE(g.zoomSettling());
    EXPECT_EQ(g.draws(), before) << "nothing is drawn while the zoom may still move";
    // The draw waits for the zoom to settle, so that a run of zoom steps does not draw the plant
    // at each of them.
    ASSERT_TRUE(test::processEventsUntil([&] { return !g.zoomSettling(); }, 10));
    EXPECT_GT(g.draws(), before) << "drawn at the zoom it settled at";

    const GardenPlantLayers& l = *g.layers(*plant);
    const Rect shown = l.modelRect;
    // A positive pan moves the garden right and up, which brings more of the plant in at the left.
    // The check after it makes sure that the pan really uncovered something, since otherwise there
    // would be nothing to fit together.
    v.panBy({20, 10});
    ASSERT_LT(l.modelRect.minX(), shown.minX()) << "the pan uncovered more of the plant on the left";
    // The image is a value of its own, so drawing the plant again in the next step leaves it as
    // the pan made it.
    const QImage panned = l.frame->contents();
    g.draw(*plant);
    const QImage whole = l.frame->contents();
    ASSERT_EQ(panned.size(), whole.size());
    ASSERT_FALSE(whole.isNull());
    // Counts the pixels that are not fully transparent. Two empty pictures would be equal too, so
    // the count must pass 1000, and it also sets the tolerance: one differing pixel for each
    // thousand.
    int64_t opaque = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) opaque += qAlpha(whole.pixel(x, y)) > 0 ? 1 : 0;
    ASSERT_GT(opaque, 1000) << "the plant is in the picture";
    EXPECT_LE(differingPixels(panned, whole), opaque / 1000)
        << "what the pan kept and what it drew fit together as one picture of the plant";
}

// The plants of the garden with their pots, as the view paints them.
QImage plantsPicture(GardenView& v) {
    QImage picture(v.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared before anything is painted on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Layers count y upwards and the image counts it downwards. Moving to the bottom edge and then
    // flipping y puts the layer's y = 0 at the bottom row.
    painter.translate(0, v.height());
    painter.scale(1, -1);
    paintLayer(painter, *v.plantsLayer(), {});
    return picture;
}

TEST_F(HandTest, ZoomedBackOutThePlantsLookAsTheyWereDrawnBeforeTheZoom) {
    auto plant = addPlant(1);
    for (int i = 0; i < 40; ++i) plant->growth.model.step(plant->growth.light);
    scenes->modify(plant, {.passage = Passage::keep()}, nullptr);
    ASSERT_TRUE(settle());
    GardenView& v = view();
    Garden& g = *mode->garden();
    // The plant is drawn once at zoom 1 to get the reference, before any zoom has changed its
    // layers.
    g.draw(*plant);
    const QImage fresh = plantsPicture(v);
    int64_t opaque = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x) opaque += qAlpha(fresh.pixel(x, y)) > 0 ? 1 : 0;
    ASSERT_GT(opaque, 1000) << "the plant is in the picture";

    const Rect rect = plant->shown.viewRect;
    // The zoom must settle before key 0 is pressed. Only then has the plant been drawn at zoom 2,
    // so that going back starts from a picture that no longer fits.
    v.setZoom(2, {rect.x + rect.width / 2, rect.y + rect.height / 2});
    ASSERT_TRUE(test::processEventsUntil([&] { return !g.zoomSettling(); }, 10));
    QTest::keyClick(&v, Qt::Key_0);
    ASSERT_EQ(v.zoom(), 1);
    ASSERT_TRUE(g.zoomSettling()) << "the picture drawn zoomed in is stretched back meanwhile";
    ASSERT_TRUE(test::processEventsUntil([&] { return !g.zoomSettling(); }, 10));
    EXPECT_LE(differingPixels(plantsPicture(v), fresh), opaque / 1000)
        << "once the zoom settled the plant is drawn over the whole of its pot as before";
}

// Whether every window of the plant on the desktop shows its pot whole, under the plant's base; and
// whether one window of it is there at all.
struct PotsOnTheDesktop {
    // This stays true when no window is visible, so a test that needs a window has to check shown
    // as well.
    bool underTheBase = true;
    bool shown = false;
};
// Looks at both windows a plant can have at once, the current one and the one being replaced, and
// skips those that are not on screen. One visible window with a missing, cut off or misplaced pot
// is enough to fail the whole plant.
PotsOnTheDesktop potsOnTheDesktop(const Plant& plant) {
    PotsOnTheDesktop seen;
    const PlantShown& shown = plant.shown;
    for (const TreeWindow* window : {shown.window.get(), shown.retiring.get()}) {
        if (!window || !window->isVisible()) continue;
        seen.shown = true;
        const PotWearLayers& wear = window->view->wear();
        const Rect& pot = wear.frame();
        const QRect inside = window->view->rect();
        // The plant's window rectangle describes the current window. A retiring window that is
        // still visible gets a null rectangle here and so counts as showing the pot wrongly.
        const Rect origin = window == shown.window.get() ? shown.windowRect : Rect::null();
        // The pot must have a picture, lie wholly inside the window and have its middle within one
        // point of the plant's base, measured from the window's left edge.
        if (wear.contents().isNull() || origin.isNull() || pot.minX() < 0 || pot.minY() < 0 ||
            pot.maxX() > inside.width() || pot.maxY() > inside.height() ||
            std::abs(pot.minX() + pot.width / 2 - (shown.base.x - origin.x)) > 1)
            seen.underTheBase = false;
    }
    return seen;
}

// One plant is moved, turned and zoomed while the other stays untouched, so that the return to the
// desktop meets both a window that is out of date and one that may still fit.
TEST_F(HandTest, AfterTheGardenEveryPlantWindowShowsItsPotUnderItsPlant) {
    auto moved = shownPlant();
    auto still = shownPlant({500, 0});
    GardenView& v = view();
    const Point from = potPoint(*moved);
    dragFrom(from, {from.x + 200, from.y});
    finish(moved);
    desk.select(moved->id);
    QTest::keyClick(&v, Qt::Key_Right);
    v.setZoom(2, {from.x, from.y});
    QTest::keyClick(&v, Qt::Key_0);
    // The turn made with the arrow key is flushed and settled first, so the garden closes with no
    // angle still pending.
    lati->flush();
    ASSERT_TRUE(settle());

    mode->endEditing();
    // Right after closing, only the place of visible windows is checked. A plant may have no
    // window for a moment, but it must not show one with the pot in the old place.
    for (const auto& plant : {moved, still}) {
        SCOPED_TRACE(plant->shownName());
        EXPECT_TRUE(potsOnTheDesktop(*plant).underTheBase)
            << "a window drawn before the plant moved stays away until its new picture comes";
    }
    ASSERT_TRUE(settle());
    // The window it replaces goes once the new one has painted.
    EXPECT_TRUE(test::processEventsUntil([&] { return !moved->shown.retiring; }, 10));
    for (const auto& plant : {moved, still}) {
        SCOPED_TRACE(plant->shownName());
        const PotsOnTheDesktop seen = potsOnTheDesktop(*plant);
        EXPECT_TRUE(seen.shown);
        EXPECT_TRUE(seen.underTheBase);
        // The window has to be made for the plant's present rectangle, so a window that merely
        // happens to show the pot in the right place does not pass.
        EXPECT_EQ(plant->shown.windowRect, plant->shown.viewRect) << "its window is made for where it stands";
    }
}

// Left turns by -15 degrees and D turns by +15, so one Left and two D end 15 degrees above the
// start. The keys act on the selected plant, which is why it is selected first.
TEST_F(HandTest, ArrowKeysTurnTheSelectedSolidPlantBy15Degrees) {
    auto plant = shownPlant();
    GardenView& v = view();
    desk.select(plant->id);
    const double before = lati->angle(*plant);
    const double step = 15 * std::numbers::pi / 180;
    QTest::keyClick(&v, Qt::Key_Left);
    EXPECT_NEAR(lati->angle(*plant), before - step, 1e-12);
    QTest::keyClick(&v, Qt::Key_D);
    QTest::keyClick(&v, Qt::Key_D);
    EXPECT_NEAR(lati->angle(*plant), before + step, 1e-12);
}

TEST_F(HandTest, ATwistTurnsTheSelectedPlantTheOtherWayHalfAsFarAgain) {
    auto plant = shownPlant();
    GardenView& v = view();
    desk.select(plant->id);
    const double before = lati->angle(*plant);
    // The event reports two fingers and a turn of 10 degrees. The plant turns by 1.5 times that
    // with the sign reversed, so by -15 degrees.
    QNativeGestureEvent twist(Qt::RotateNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              QPointF(300, 300), QPointF(300, 300), v.mapToGlobal(QPointF(300, 300)), 10,
                              QPointF());
    QCoreApplication::sendEvent(&v, &twist);
    EXPECT_NEAR(lati->angle(*plant), before - 15 * std::numbers::pi / 180, 1e-12);
}

TEST_F(HandTest, UndoTakesAPlantedSproutAwayAndSetsATakenOutPlantAsideAgain) {
    auto sprout = shownPlant();
    auto takenOut = shownPlant({400, 0});
    open();
    // The entries are pushed by hand, without the actions they describe. The stack gives back the
    // last one first, so the sprout is undone before the plant that was taken out.
    stack().push({GardenAction::TakeOut{.plant = takenOut->id}});
    stack().push({GardenAction::PlantSprout{.plant = sprout->id,
                                            .pot = {.id = 3, .kind = "medio", .x = 200, .y = 170}}});
    mode->undo().undoLast();
    // Undoing a planting removes the plant and its folder, while undoing a taking out sets the
    // plant aside and deletes nothing further.
    EXPECT_EQ(removedPlants, (std::vector<int64_t>{sprout->id}));
    EXPECT_EQ(deletedFolders, (std::vector<int64_t>{sprout->id}));
    EXPECT_NE(pot(3), nullptr) << "the pot it was planted in is back";
    mode->undo().undoLast();
    EXPECT_EQ(setAside, (std::vector<int64_t>{takenOut->id}));
}

// The cutting and care tools driven through the view as the pointer drives them.
class GardenToolsTest : public GardeningModeTest {
protected:
    // A plant grown some cycles, shown as it grew.
    std::shared_ptr<Plant> grownPlant() {
        auto plant = addPlant(1);
        for (int i = 0; i < 24; ++i) plant->growth.model.step(plant->growth.light);
        // The model was grown directly, so the shown model is set from a copy of it. The cutting
        // tools look for branches in what is drawn, and the two have to agree.
        test::shownOf(*plant).view = ShownModel::asDrawn(GrowthModel::copying(plant->growth.model));
        test::shownOf(*plant).base = plant->shown.view.made().base;
        return plant;
    }

    // The middle of the first branch off the trunk, and the unit normal across it.
    static std::pair<Point, Point> branchMiddle(const GrowthModel& model) {
        for (const Node& n : model.nodes) {
            if (n.removed || n.order != 1) continue;
            const double len = std::hypot(n.pos.x - n.start.x, n.pos.y - n.start.y);
            // Branches shorter than 4 are passed over as too small a target for whole pixels. This
            // also keeps the division by the length below away from zero.
            if (len < 4) continue;
            return {{(n.start.x + n.pos.x) / 2, (n.start.y + n.pos.y) / 2},
                    {-(n.pos.y - n.start.y) / len, (n.pos.x - n.start.x) / len}};
        }
        // The failure is recorded but the test goes on, so a pair of zero points is returned for
        // it to work with.
        ADD_FAILURE() << "no branch";
        return {};
    }

    // A widget position of a view point (the view's y grows upwards).
    QPoint at(GardenView& view, Point p) const {
        // Mouse events use whole pixels, so a point can shift by up to half a pixel on each axis.
        // Tests with tight distances have to choose their points with this in mind.
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(view.height() - p.y))};
    }

    // The line must hold at least one point. The release is sent at the last point, after the
    // moves have reached it.
    void drag(GardenView& view, const std::vector<Point>& line) {
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(view, line.front()));
        for (size_t i = 1; i < line.size(); ++i) QTest::mouseMove(&view, at(view, line[i]));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(view, line.back()));
    }

    // Waits for every edit, quiet ones too, and for what they hand back to the main thread.
    void finish() {
        // The order matters: the edits settle, the background work and the history queue run dry,
        // the events they posted are handled, and whatever those events started settles as well. A
        // failed assertion here ends this method but not the test that called it.
        ASSERT_TRUE(settle());
        work.drain();
        historyQueue().drain();
        QCoreApplication::processEvents();
        ASSERT_TRUE(settle());
    }
};

TEST_F(GardenToolsTest, ASawLineAcrossABranchCutsItAndTheUndoTakesItBack) {
    auto plant = grownPlant();
    Garden& g = open();
    g.select(Tool::saw);
    const std::string before = plant->growth.model.encodedText();
    const auto [middle, across] = branchMiddle(plant->shown.view.drawn());
    std::vector<Point> line;
    // Seven points, 4 apart, run from 12 points on one side of the branch to 12 on the other. The
    // garden is at zoom 1 without a pan, so model points can be used as view points.
    for (int i = -3; i <= 3; ++i) line.push_back({middle.x + across.x * 4 * i, middle.y + across.y * 4 * i});
    const std::string log = logged([&] {
        drag(g.view(), line);
        finish();
    });
    EXPECT_NE(log.find("sega: "), std::string::npos) << log;
    ASSERT_EQ(mode->undoStack().size(), 1u);
    EXPECT_NE(plant->growth.model.encodedText(), before);
    EXPECT_EQ(g.view().cutting().falling().pieces().size(), 1u) << "the piece falls in the garden";

    QTest::keyClick(&g.view(), Qt::Key_Z, Qt::ControlModifier);
    finish();
    // The undo must bring back the model's exact text, not just a similar plant.
    EXPECT_EQ(plant->growth.model.encodedText(), before);
    EXPECT_TRUE(g.view().cutting().falling().pieces().empty()) << "the undo takes the falling piece away";
    EXPECT_TRUE(g.view().cutting().falling().cancelled().empty());
}

// The shortest cut is measured on screen, not in the model: at zoom 2, 4 screen points are only 2
// model points. The two lines lie on either side of that limit.
TEST_F(GardenToolsTest, ASawLineShorterThanFourScreenPointsCutsNothing) {
    auto plant = grownPlant();
    Garden& g = open();
    g.select(Tool::saw);
    g.view().setZoom(2, {0, 0});
    const Point pan = g.view().pan();
    const auto [middle, across] = branchMiddle(plant->shown.view.drawn());
    // Whole screen points across the branch, along the screen axis nearer its normal.
    const Point centre{std::round(pan.x + 2 * middle.x), std::round(pan.y + 2 * middle.y)};
    // A line along the screen axis nearer the normal still crosses the branch, and its steps stay
    // whole pixels.
    const Point step = std::abs(across.x) > std::abs(across.y) ? Point{1, 0} : Point{0, 1};
    auto line = [&](int from, int to) {
        std::vector<Point> points;
        for (int i = from; i <= to; ++i) points.push_back({centre.x + step.x * i, centre.y + step.y * i});
        return points;
    };
    drag(g.view(), line(-1, 2));
    finish();
    EXPECT_TRUE(mode->undoStack().empty()) << "3 screen points, in steps too short to add points";
    drag(g.view(), line(-2, 2));
    finish();
    EXPECT_EQ(mode->undoStack().size(), 1u) << "4 screen points cut";
}

TEST_F(GardenToolsTest, TheScissorsRefuseTheTrunkNearThePot) {
    auto plant = grownPlant();
    Garden& g = open();
    g.select(Tool::scissors);
    // A press within 6 points of the pot only selects: the point is on the trunk above that.
    const Rect pot = plant->pot().rect(plant->shown.base);
    std::optional<Point> p;
    const auto& nodes = plant->shown.view.drawn().nodes;
    for (size_t i = 0; i < nodes.size() && !p; ++i) {
        const Node& n = nodes[i];
        // Takes a trunk piece that is still there and is protected, and passes over the others.
        // Protection is asked by the node's index, so the loop counts instead of using a range.
        if (n.removed || n.order != 0 || !plant->shown.view.drawn().isProtected(static_cast<int64_t>(i)))
            continue;
        const Point mid{(n.start.x + n.pos.x) / 2, (n.start.y + n.pos.y) / 2};
        if (mid.y > pot.maxY() + 6) p = mid;
    }
    ASSERT_TRUE(p) << "the fixture's trunk is protected above the pot";
    const std::string log = logged([&] {
        QTest::mouseClick(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), *p));
        finish();
    });
    EXPECT_NE(log.find("taglio impedito: tronco vicino al vaso"), std::string::npos) << log;
    // A refused cut leaves its reason in the log and nothing to undo.
    EXPECT_TRUE(mode->undoStack().empty());
}

// The cursor's number follows the blades: 1 at the press, 2 a moment later while the button is
// down, and 0 after the release. The press is on bare ground, so no cut mixes into the check.
TEST_F(GardenToolsTest, TheScissorsCloseAtAPressAndSqueezeAMomentLater) {
    auto plant = grownPlant();
    Garden& g = open();
    g.select(Tool::scissors);
    const Point empty{plant->shown.base.x + 400, plant->shown.base.y + 300};
    QTest::mousePress(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), empty));
    EXPECT_EQ(g.view().toolCursor(), (CursorChoice{CursorChoice::Picture::scissors, 1}));
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return g.view().toolCursor() == CursorChoice{CursorChoice::Picture::scissors, 2};
        },
        10))
        << "the blades squeeze while the button stays down";
    QTest::mouseRelease(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), empty));
    EXPECT_EQ(g.view().toolCursor(), (CursorChoice{CursorChoice::Picture::scissors, 0}));
}

TEST_F(GardenToolsTest, TheScissorsFindTheCutUnderThePointerAgainAfterAPan) {
    auto plant = grownPlant();
    Garden& g = open();
    GardenView& v = g.view();
    g.select(Tool::scissors);
    // Zoomed about the lower left corner, the garden cannot pan further right or up.
    v.setZoom(2, {0, 0});
    const Point pan = v.pan();
    // The branch is kept as a view point, because the mouse helper takes view points and the zoom
    // is 2 here.
    const Point branch = v.viewport().toView(branchMiddle(plant->shown.view.drawn()).first);
    ASSERT_TRUE(v.cutting().findCut(v.viewport().toModel(branch))) << "the branch may be cut";
    // Bare ground left of the branch: a press there pans, and the pointer moves on to the right while
    // the garden stays where it is.
    const Point bare{branch.x - 150, branch.y};
    const Point moved{bare.x + 30, bare.y};
    // Neither point may have a cut under it. Otherwise the press would cut instead of pan, or the
    // later check for an empty hover would prove nothing.
    for (const Point p : {bare, moved}) ASSERT_FALSE(v.cutting().findCut(v.viewport().toModel(p)));
    QTest::mouseMove(&v, at(v, bare));
    QTest::mousePress(&v, Qt::LeftButton, Qt::NoModifier, at(v, bare));
    ASSERT_TRUE(v.hand().drag());
    EXPECT_EQ(v.hand().drag()->kind, HandTool::Drag::Kind::pan);
    QTest::mouseMove(&v, at(v, moved));
    EXPECT_FALSE(v.hover());
    // The button comes up over the branch, no move reported on the way there.
    QTest::mouseRelease(&v, Qt::LeftButton, Qt::NoModifier, at(v, branch));
    EXPECT_FALSE(v.hand().drag());
    // Dragging to the right asks for a pan above zero, which is clamped. The garden stays in place
    // and the branch is still where the test computed it.
    EXPECT_EQ(v.pan(), pan);
    ASSERT_TRUE(v.hover()) << "the cut under the pointer is offered without another move";
    EXPECT_EQ(v.hover()->plant, plant);
}

// The pour is collected while the button is down, and the model gets it on release. The test
// therefore waits for some poured water, then releases, and only then compares the model's water.
TEST_F(GardenToolsTest, WaterPouredIntoAPotReachesTheModelOnRelease) {
    auto plant = grownPlant();
    const double water = plant->growth.model.care.water;
    Garden& g = open();
    g.select(Tool::water);
    // The point lies 120 above the base and 10 to the side, over the pot, so the falling water
    // lands in it.
    const Point above{plant->shown.base.x + 10, plant->shown.base.y + 120};
    QTest::mouseMove(&g.view(), at(g.view(), above));
    EXPECT_EQ(g.view().cursor().shape(), Qt::BitmapCursor) << "the pointer is the watering drop";
    const QImage upright = g.view().cursor().pixmap().toImage();
    QTest::mousePress(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), above));
    // The drop tips over and pours until the pot has taken some water.
    EXPECT_TRUE(test::processEventsUntil([&] { return !g.view().pouring().poured().empty(); }, 30));
    const QImage tipped = g.view().cursor().pixmap().toImage();
    const std::string log = logged([&] {
        QTest::mouseRelease(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), above));
        finish();
    });
    EXPECT_NE(upright, tipped) << "the drop tipped over while pouring";
    EXPECT_NE(log.find("innaffiata +"), std::string::npos) << log;
    EXPECT_GT(plant->growth.model.care.water, water);
    EXPECT_FALSE(plant->growth.model.events.empty());
    // The watering is also entered in the plant's events as the latest one, so it lasts in the
    // plant's record and not just in the water level.
    EXPECT_EQ(plant->growth.model.events.back().kind, EventKind::water());
}

TEST_F(GardenToolsTest, APlantOutOfItsPotTakesNoWater) {
    auto plant = grownPlant();
    plant->growth.model.unpot();
    PlantInfo info = plant->info();
    info.potless = true;
    plant->setInfo(info);
    // The text is taken after the plant was unpotted, so the comparison covers the watering alone.
    const std::string before = plant->growth.model.encodedText();
    Garden& g = open();
    g.select(Tool::water);
    const Point above{plant->shown.base.x + 10, plant->shown.base.y + 120};
    QTest::mouseMove(&g.view(), at(g.view(), above));
    QTest::mousePress(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), above));
    // The water pours until some of it reaches the root ball and runs off.
    EXPECT_TRUE(test::processEventsUntil([&] { return !g.view().pouring().poured().empty(); }, 30));
    const std::string log = logged([&] {
        QTest::mouseRelease(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), above));
        finish();
    });
    EXPECT_NE(log.find("ma è senza vaso: non entra"), std::string::npos) << log;
    EXPECT_EQ(plant->growth.model.encodedText(), before) << "the model stays as it was";
}

// The gardener in the open garden: its bubble over dead plants, its ring and what it leaves to undo.
class GardenerInGardenTest : public HandTest {
protected:
    // The point shifts the plant from its usual place, which lets a dead and a living plant stand
    // side by side. Death is set in the model and in the info, as both can be read.
    std::shared_ptr<Plant> deadPlant(Point by = {0, 0}) {
        auto plant = shownPlant(by);
        plant->growth.model.dead = true;
        PlantInfo info = plant->info();
        info.dead = true;
        plant->setInfo(info);
        return plant;
    }
    // The bubble belongs to the open garden, so this is asked for afresh each time and needs a
    // garden to be open.
    GardenerBubble& bubble() { return mode->garden()->gardenerBubble(); }
};

// The bubble stays while the pointer is on it or at most 5 points away, which leaves some room on
// the way to it. Each case first moves back over the plant, because the case before may have
// closed the bubble.
TEST_F(GardenerInGardenTest, TheBubbleShowsOverADeadPlantAndGoesWhenThePointerStraysFromIt) {
    auto dead = deadPlant();
    auto living = shownPlant({400, 0});
    view();
    moveTo(potPoint(*living));
    EXPECT_FALSE(bubble().visible()) << "a living plant is offered no gardener";

    const struct {
        const char* name;
        QPointF beyondRight;  // from the bubble's right edge, at its middle
        bool kept;
    } cases[] = {
        {"on the bubble", {-20, 0}, true},
        {"5 points beyond it", {5, 0}, true},
        {"6 points beyond it", {6, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        moveTo(potPoint(*dead));
        ASSERT_TRUE(bubble().visible());
        EXPECT_EQ(bubble().plant(), dead);
        const QRectF frame = bubble().frame();
        // The frame is in widget coordinates, so the position goes straight to the bubble instead
        // of through the helper that takes model points.
        bubble().watch((QPointF(frame.right(), frame.center().y()) + c.beyondRight).toPoint());
        EXPECT_EQ(bubble().visible(), c.kept);
    }
    moveTo(potPoint(*dead));
    dead->growth.model.dead = false;
    PlantInfo info = dead->info();
    info.dead = false;
    dead->setInfo(info);
    // The pointer is at the bubble's centre, so distance cannot be what closes it. The plant
    // coming back to life is the remaining cause.
    bubble().watch(bubble().frame().center().toPoint());
    EXPECT_FALSE(bubble().visible()) << "a revived plant's bubble goes";
}

TEST_F(GardenerInGardenTest, NoBubbleShowsWhileSomethingFromAShelfIsCarried) {
    auto dead = deadPlant();
    view();
    mode->garden()->startPlacing(Holding::pot(PotKind::standard()));
    moveTo(potPoint(*dead));
    EXPECT_FALSE(bubble().visible()) << "the pot in the hand goes where the pointer is";
    view().drops().cancelPlacing();
    // Ending the carry does not move the pointer, so one more move, a point to the side, makes the
    // garden look at the plant under it again.
    moveTo({potPoint(*dead).x + 1, potPoint(*dead).y});
    EXPECT_TRUE(bubble().visible());
}

TEST_F(GardenerInGardenTest, WhileAQuestionWaitsAPressOnlyAnswersItWithNo) {
    auto dead = deadPlant();
    view();
    moveTo(potPoint(*dead));
    ASSERT_TRUE(bubble().visible());
    // The tap closes the bubble and asks the question. The fake leaves it open, so the steps below
    // run while it waits.
    bubble().tapped();
    EXPECT_FALSE(bubble().visible());
    ASSERT_EQ(confirm.asked.size(), 1u);
    EXPECT_EQ(confirm.asked[0].ok, "Chiama");
    ASSERT_TRUE(confirm.waiting());

    moveTo(potPoint(*dead));
    EXPECT_FALSE(bubble().visible()) << "no bubble while the question waits";
    EXPECT_FALSE(view().zonePotLayer()->shape()) << "no hover outline while the question waits";

    // A press during a question counts as a no and is used up by that, so it must not also start
    // dragging the plant it landed on.
    press(potPoint(*dead));
    EXPECT_FALSE(confirm.waiting()) << "the press answered";
    EXPECT_FALSE(view().hand().drag()) << "and did nothing else";
    release(potPoint(*dead));
    EXPECT_FALSE(mode->gardener().busy(dead->id)) << "the answer was no";

    // A bubble that shows when a question comes stays while it waits.
    moveTo(potPoint(*dead));
    ASSERT_TRUE(bubble().visible());
    // The optional tells a question not yet answered apart from one answered with no.
    std::optional<bool> answered;
    confirm.ask({.title = "?"}, [&](bool yes) { answered = yes; });
    // This position would close the bubble at any other time, but while a question is open the
    // bubble is left alone.
    bubble().watch({0, 0});
    EXPECT_TRUE(bubble().visible());
    // Ending the garden has to answer the open question, or its callback would stay waiting after
    // the garden is gone.
    mode->garden()->end();
    EXPECT_EQ(answered, false) << "the end of gardening answers no";
    EXPECT_FALSE(bubble().visible());
}

// The gardener's work cannot be undone, so the plant's entries leave the stack. Undo stays enabled
// only when another plant still has an entry there.
TEST_F(GardenerInGardenTest, AfterTheGardenerUndoIsDimmedWhenThePlantsActionsWereTheOnlyOnes) {
    auto other = shownPlant({400, 0});
    const struct {
        const char* name;
        bool othersToo;
    } cases[] = {{"only the plant's actions", false}, {"another plant's too", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dead = deadPlant();
        view();
        stack().push({GardenAction::Move{.plant = dead->id}});
        if (c.othersToo) stack().push({GardenAction::Move{.plant = other->id}});
        ASSERT_TRUE(mode->garden()->undoEnabled());
        mode->gardener().runGardener(dead);
        EXPECT_EQ(mode->garden()->undoEnabled(), c.othersToo);
        for (const GardenAction& action : stack().entries()) EXPECT_FALSE(action.touches(dead->id));

        const auto rings = view().piecesLayer()->sublayers();
        ASSERT_FALSE(rings.empty());
        // The ring is the newest of the layers among the falling pieces, so it is the last one.
        const Layer& ring = *rings.back();
        EXPECT_EQ(ring.position(), QPointF(dead->shown.base.x, dead->shown.base.y + 37.8));
        const double radius = Gardener::ringRadius(dead->pot().width);
        ASSERT_EQ(ring.sublayers().size(), 6u);
        for (const auto& tile : ring.sublayers()) {
            // The tiles are placed around the ring's own origin, so the distance from it is the
            // radius that the gardener computes from the pot's width.
            EXPECT_NEAR(std::hypot(tile->position().x(), tile->position().y()), radius, 1e-9);
            EXPECT_NE(tile->animation("dritta"), nullptr);
        }
        EXPECT_NE(ring.animation("giro"), nullptr);
        EXPECT_NE(ring.animation("dissolvenza"), nullptr);
        // The layer's own value is already the final one, and the fade runs as an animation over
        // it. When the animation ends, the ring stays invisible instead of flashing back.
        EXPECT_EQ(ring.opacity(), 0) << "the ring ends faded out";
        // The other plant and its entry outlast a case, so the stack is emptied to keep an entry
        // from enabling undo in the next one.
        stack().clear();
    }
}

}  // namespace
}  // namespace verdany
