#include <gtest/gtest.h>

#include <cmath>

#include <QTest>
#include <QWheelEvent>

#include "core/growth_event.h"
#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "garden/garden.h"
#include "garden/garden_cutting.h"
#include "garden/garden_plant_layers.h"
#include "garden/garden_pouring.h"
#include "garden/garden_view.h"
#include "garden/gardening_mode.h"
#include "platform/layer.h"
#include "pots/broken_pot.h"

namespace verdany {
namespace {

GardenAction potMove(int64_t pot) {
    return {GardenAction::MovePot{.pot = pot, .by = {1, 0}}};
}

// Gardening mode over desktop life as the application wires it, on a screen without a window manager.
class GardeningModeTest : public test::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        mode = std::make_unique<GardeningMode>(GardeningMode::Services{
            .desk = desk,
            .screen = screen,
            .windows = *windows,
            .time = *time,
            .scenes = *scenes,
            .flowers = *flowers,
            .slot = garden,
            .jobs = jobs,
            .work = work,
            .history = historyQueue(),
            .clock = clock(),
            .lightInputs = [this] { return SharedLight::Inputs{.screen = screen.size()}; },
            .saveAll = [this] { ++saves; },
            .saveIndex = [] {},
            .rebuildMenu = [this] { ++menus; },
            .scheduleFrame = [this] { ++frameWishes; },
            .showDebugPanel = [this] { ++debugPanels; }});
    }

    void TearDown() override {
        mode.reset();
        historyQueue().drain();
        DesktopTest::TearDown();
    }

    Garden& open() {
        mode->startEditing();
        return *mode->garden();
    }

    std::unique_ptr<GardeningMode> mode;
    int saves = 0;
    int menus = 0;
    int frameWishes = 0;
    int debugPanels = 0;
};

TEST_F(GardeningModeTest, EnteringAndLeavingMakeAndEndTheOneGarden) {
    const std::string entering = logged([&] { open(); });
    EXPECT_EQ(garden.open(), mode->garden());
    EXPECT_EQ(mode->garden()->view().tool, Tool::move);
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

TEST_F(GardeningModeTest, EnteringTwiceOrLeavingWhenOffChangesNothing) {
    mode->endEditing();
    EXPECT_EQ(saves, 0);
    Garden& first = open();
    first.select(Tool::saw);
    mode->undoStack().push(potMove(1));
    mode->startEditing();
    EXPECT_EQ(mode->garden(), &first);
    EXPECT_EQ(first.view().tool, Tool::saw);
    EXPECT_EQ(mode->undoStack().size(), 1u);
}

TEST_F(GardeningModeTest, TheUndoStackEmptiesAtEntryExitAndACycle) {
    addPlant(1, 10);
    mode->undoStack().push(potMove(1));
    Garden& g = open();
    EXPECT_TRUE(mode->undoStack().empty()) << "at entry";

    mode->undoStack().push(potMove(1));
    EXPECT_TRUE(g.undoEnabled());
    time->runCycles(1, Passage::cycle(10));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(mode->undoStack().empty()) << "after a growth cycle";
    EXPECT_FALSE(g.undoEnabled());

    mode->undoStack().push(potMove(1));
    mode->endEditing();
    EXPECT_TRUE(mode->undoStack().empty()) << "at exit";
}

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

TEST_F(GardeningModeTest, HiddenLeavesStayHiddenTheNextTime) {
    open().setHideLeaves(true);
    mode->endEditing();
    EXPECT_TRUE(open().hideLeaves());
    mode->garden()->setHideLeaves(false);
    mode->endEditing();
    EXPECT_FALSE(open().hideLeaves());
}

TEST_F(GardeningModeTest, KeysChooseToolsZoomUndoAndLeave) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    desk.setEmptyPots({{.id = 4, .base = {300, 120}}});
    Garden& g = open();
    GardenView& view = g.view();
    QTest::keyClick(&view, Qt::Key_4);
    EXPECT_EQ(view.tool, Tool::scissors);

    mode->undoStack().push(potMove(4));
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(mode->undoStack().empty());
    EXPECT_EQ(desk.emptyPots()[0].base, (Point{299, 120}));

    QTest::keyClick(&view, Qt::Key_D);
    EXPECT_EQ(debugPanels, 0) << "a key alone never opens the developer panel";
    QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(debugPanels, 1);

    view.setZoom(3, {100, 100});
    QTest::keyClick(&view, Qt::Key_0);
    EXPECT_EQ(view.zoom(), 1);
    EXPECT_EQ(view.pan(), (Point{0, 0}));

    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(test::processEventsUntil([&] { return mode->garden() == nullptr; }, 5));
}

TEST_F(GardeningModeTest, AWheelNotchZoomsAboutThePointer) {
    Garden& g = open();
    GardenView& view = g.view();
    view.resize(1440, 900);
    const QPointF at(720, 300);  // 600 points above the bottom
    QWheelEvent notch(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &notch);
    EXPECT_NEAR(view.zoom(), 1.12, 1e-9);
    EXPECT_NEAR(view.pan().x, 720 - 720 * 1.12, 1e-9);
    EXPECT_NEAR(view.pan().y, 600 - 600 * 1.12, 1e-9);
}

TEST_F(GardeningModeTest, PlantLayersCoverOnlyTheVisiblePartOfThePlant) {
    auto inside = addPlant(1);
    auto halfOut = addPlant(1);
    auto out = addPlant(1);
    inside->shown.viewRect = {100, 100, 200, 300};
    halfOut->shown.viewRect = {1400, 100, 80, 100};
    out->shown.viewRect = {1500, 100, 80, 100};
    inside->dragOffset = {5, -3};
    Garden& g = open();

    const GardenPlantLayers* a = g.layers(*inside);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->modelRect, (Rect{100, 100, 200, 300}));
    EXPECT_FALSE(a->container->hidden());
    EXPECT_EQ(a->container->transform(), LayerTransform::translation(5, -3));
    EXPECT_EQ(g.layers(*halfOut)->modelRect, (Rect{1400, 100, 40, 100}));
    EXPECT_TRUE(g.layers(*out)->container->hidden());

    g.view().setZoom(2, {0, 0});
    EXPECT_EQ(a->modelRect, (Rect{100, 100, 200, 300}));
    EXPECT_EQ(a->container->bounds(), QRectF(0, 0, 400, 600));
    EXPECT_EQ(a->container->transform(), LayerTransform::translation(10, -6))
        << "the drag offset times the zoom";
    EXPECT_TRUE(g.layers(*halfOut)->container->hidden()) << "zoomed in about the origin, it is out of view";

    const auto sublayers = g.view().plantsLayer()->sublayers();
    ASSERT_EQ(sublayers.size(), 3u);
    EXPECT_EQ(sublayers[0], a->container) << "stacked back to front";
}

TEST_F(GardeningModeTest, APlantThatLeavesTakesItsLayersAndUndoEntries) {
    auto leaving = addPlant(1);
    auto staying = addPlant(1);
    leaving->shown.viewRect = {100, 100, 200, 300};
    staying->shown.viewRect = {500, 100, 200, 300};
    Garden& g = open();
    UndoStack& stack = mode->undoStack();
    stack.push({GardenAction::Move{.plant = leaving->id}});
    stack.push({GardenAction::Group{
        {{GardenAction::Move{.plant = leaving->id}}, {GardenAction::Move{.plant = staying->id}}}}});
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

TEST_F(GardeningModeTest, WaterLeavesABrokenPotByItsRoutes) {
    auto plant = addPlant(1);
    Garden& g = open();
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

TEST_F(GardeningModeTest, EmptyPotsGetTheirLayersAndLoseThem) {
    desk.setEmptyPots({{.id = 4, .base = {300, 120}}});
    Garden& g = open();
    EXPECT_NE(g.potLayer(4), nullptr);
    desk.setEmptyPots({{.id = 5, .base = {500, 120}}});
    g.refresh();
    EXPECT_EQ(g.potLayer(4), nullptr);
    ASSERT_NE(g.potLayer(5), nullptr);
    EXPECT_EQ(g.view().potsLayer()->sublayers().size(), 1u);
}

// The cutting and care tools driven through the view as the pointer drives them.
class GardenToolsTest : public GardeningModeTest {
protected:
    // A plant grown some cycles, shown as it grew.
    std::shared_ptr<Plant> grownPlant() {
        auto plant = addPlant(1);
        for (int i = 0; i < 24; ++i) plant->growth.model.step(plant->growth.light);
        plant->shown.view = GrowthModel::copying(plant->growth.model);
        plant->shown.base = plant->shown.view.base;
        return plant;
    }

    // The middle of the first branch off the trunk, and the unit normal across it.
    static std::pair<Point, Point> branchMiddle(const GrowthModel& model) {
        for (const Node& n : model.nodes) {
            if (n.removed || n.order != 1) continue;
            const double len = std::hypot(n.pos.x - n.start.x, n.pos.y - n.start.y);
            if (len < 4) continue;
            return {{(n.start.x + n.pos.x) / 2, (n.start.y + n.pos.y) / 2},
                    {-(n.pos.y - n.start.y) / len, (n.pos.x - n.start.x) / len}};
        }
        ADD_FAILURE() << "no branch";
        return {};
    }

    // A widget position of a view point (the view's y grows upwards).
    QPoint at(GardenView& view, Point p) const {
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(view.height() - p.y))};
    }

    void drag(GardenView& view, const std::vector<Point>& line) {
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(view, line.front()));
        for (size_t i = 1; i < line.size(); ++i) QTest::mouseMove(&view, at(view, line[i]));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(view, line.back()));
    }

    // Waits for every edit, quiet ones too, and for what they hand back to the main thread.
    void finish() {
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
    const auto [middle, across] = branchMiddle(plant->shown.view);
    std::vector<Point> line;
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
    EXPECT_EQ(plant->growth.model.encodedText(), before);
    EXPECT_TRUE(g.view().cutting().falling().pieces().empty()) << "the undo takes the falling piece away";
    EXPECT_TRUE(g.view().cutting().falling().cancelled().empty());
}

TEST_F(GardenToolsTest, ASawLineShorterThanFourScreenPointsCutsNothing) {
    auto plant = grownPlant();
    Garden& g = open();
    g.select(Tool::saw);
    g.view().setZoom(2, {0, 0});
    const Point pan = g.view().pan();
    const auto [middle, across] = branchMiddle(plant->shown.view);
    // Whole screen points across the branch, along the screen axis nearer its normal.
    const Point centre{std::round(pan.x + 2 * middle.x), std::round(pan.y + 2 * middle.y)};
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
    const Node& first = plant->shown.view.nodes.front();
    const Point p{(first.start.x + first.pos.x) / 2, (first.start.y + first.pos.y) / 2};
    const std::string log = logged([&] {
        QTest::mouseClick(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), p));
        finish();
    });
    EXPECT_NE(log.find("taglio impedito: tronco vicino al vaso"), std::string::npos) << log;
    EXPECT_TRUE(mode->undoStack().empty());
}

TEST_F(GardenToolsTest, WaterPouredIntoAPotReachesTheModelOnRelease) {
    auto plant = grownPlant();
    const double water = plant->growth.model.care.water;
    Garden& g = open();
    g.select(Tool::water);
    const Point above{plant->shown.base.x + 10, plant->shown.base.y + 120};
    QTest::mouseMove(&g.view(), at(g.view(), above));
    QTest::mousePress(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), above));
    QTest::qWait(1500);
    const std::string log = logged([&] {
        QTest::mouseRelease(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), above));
        finish();
    });
    EXPECT_NE(log.find("innaffiata +"), std::string::npos) << log;
    EXPECT_GT(plant->growth.model.care.water, water);
    EXPECT_FALSE(plant->growth.model.events.empty());
    EXPECT_EQ(plant->growth.model.events.back().kind, EventKind::water());
}

TEST_F(GardenToolsTest, APlantOutOfItsPotTakesNoWater) {
    auto plant = grownPlant();
    plant->growth.model.unpot();
    PlantInfo info = plant->info();
    info.potless = true;
    plant->setInfo(info);
    const std::string before = plant->growth.model.encodedText();
    Garden& g = open();
    g.select(Tool::water);
    const Point above{plant->shown.base.x + 10, plant->shown.base.y + 120};
    QTest::mouseMove(&g.view(), at(g.view(), above));
    QTest::mousePress(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), above));
    QTest::qWait(1500);
    const std::string log = logged([&] {
        QTest::mouseRelease(&g.view(), Qt::LeftButton, Qt::NoModifier, at(g.view(), above));
        finish();
    });
    EXPECT_NE(log.find("ma è senza vaso: non entra"), std::string::npos) << log;
    EXPECT_EQ(plant->growth.model.encodedText(), before) << "the model stays as it was";
}

}  // namespace
}  // namespace verdany
