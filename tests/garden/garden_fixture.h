#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/confirm_bubble.h"
#include "desktop/confirm_fakes.h"
#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "desktop/lati.h"
#include "garden/garden.h"
#include "garden/garden_view.h"
#include "garden/gardening_mode.h"
#include "garden/hand_tool.h"
#include "garden/palette_hooks.h"

namespace verdany::test {

// What the garden asked of its palette, and where the palette and its shelf of plants set aside stand on
// the screen (Qt's global coordinates; none: nowhere).
struct PaletteSeen {
    std::optional<QRect> palette;
    std::optional<QRect> yourPlants;
    std::vector<bool> potShelf;      // every mark of the pot shelf, in order
    std::vector<bool> plantsRinged;  // every ring of the shelf of plants set aside, in order
};

// A palette that only answers where it stands and records what it is asked to show.
struct FakePalette : PaletteHooks {
    explicit FakePalette(PaletteSeen& seen) : seen(seen) {}
    void open() override {}
    void close() override {}
    void showTool(Tool) override {}
    void showHideLeaves(bool) override {}
    void showTimeStopped(bool) override {}
    void setUndoEnabled(bool) override {}
    void refresh() override {}
    void closeShelf() override {}
    bool covers(QPoint) const override { return false; }
    bool overPalette(QPoint global) const override { return seen.palette && seen.palette->contains(global); }
    bool overYourPlants(QPoint global) const override {
        return seen.yourPlants && seen.yourPlants->contains(global);
    }
    void showPotShelf(bool over) override { seen.potShelf.push_back(over); }
    void highlightYourPlants(bool over) override { seen.plantsRinged.push_back(over); }
    void reloadYourPlants() override {}
    bool isShelfButton(QPoint) const override { return false; }
    void lowerShelf(bool) override {}
    bool shelfOpen() const override { return false; }
    bool onPalette(QPoint global) const override { return overPalette(global); }

    PaletteSeen& seen;
};

// Desktop life ready for gardening mode: the turning of solid plants, and the services the mode takes
// filled as the application fills them wherever a test has nothing to say about them.
class GardenDeskTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        lati = std::make_unique<Lati>(Lati::Services{
            .desk = desk, .windows = *windows, .scenes = *scenes, .garden = garden, .clock = clock()});
    }
    void TearDown() override {
        mode.reset();
        settle();
        lati.reset();
        historyQueue().drain();
        DesktopTest::TearDown();
    }

    GardeningMode::Services modeServices(ConfirmBubble& confirm) {
        return {.desk = desk,
                .screen = screen,
                .windows = *windows,
                .time = *time,
                .scenes = *scenes,
                .flowers = *flowers,
                .slot = garden,
                .jobs = jobs,
                .work = work,
                .history = historyQueue(),
                .settings = settings,
                .clock = clock(),
                .lightInputs = [this] { return SharedLight::Inputs{.screen = screen.size()}; },
                .saveAll = [] {},
                .saveIndex = [] {},
                .rebuildMenu = [] {},
                .scheduleFrame = [] {},
                .showDebugPanel = [] {},
                .turning = *lati,
                .confirm = confirm};
    }

    std::unique_ptr<Lati> lati;
    std::unique_ptr<GardeningMode> mode;
};

// Gardening mode over desktop life as the application wires it, on a screen without a window manager.
class GardeningModeTest : public GardenDeskTest {
protected:
    void SetUp() override {
        GardenDeskTest::SetUp();
        GardeningMode::Services services = modeServices(confirm);
        services.saveAll = [this] { ++saves; };
        services.rebuildMenu = [this] { ++menus; };
        services.scheduleFrame = [this] { ++frameWishes; };
        services.showDebugPanel = [this] { ++debugPanels; };
        services.addPlant = [this](const Species&, Point base,
                                   const PotKind& kind) -> std::shared_ptr<Plant> {
            auto plant = addPlant(1);
            plant->setPot(kind);
            GrowthModel& model = plant->growth.model;
            model.translate({base.x - model.base.x, base.y - model.base.y});
            test::shownOf(*plant).base = model.base;
            return plant;
        };
        services.removePlant = [this](const std::shared_ptr<Plant>& plant) {
            removedPlants.push_back(plant->id);
            desk.remove(*plant);
        };
        services.deleteFolder = [this](const std::shared_ptr<Plant>& plant) {
            deletedFolders.push_back(plant->id);
        };
        services.putAside = [this](const std::shared_ptr<Plant>& plant) { setAside.push_back(plant->id); };
        services.asidePlants = [this] { return aside; };
        services.takeOut = [this](const PlantState& state, Point at, std::optional<EmptyPot> into) {
            takenOut.push_back({state.id, at, into ? std::optional(into->id) : std::nullopt});
            return true;
        };
        services.makePalette = [this](Garden&) { return std::make_unique<FakePalette>(paletteSeen); };
        services.later = later();
        services.hand = handPolicy;
        mode = std::make_unique<GardeningMode>(std::move(services));
    }

    Garden& open() {
        mode->startEditing();
        return *mode->garden();
    }

    // The hand tools' thresholds, as a fixture's constructor sets them before the mode is made.
    HandPolicy handPolicy;
    WaitingConfirm confirm;
    std::vector<int64_t> removedPlants;
    std::vector<int64_t> deletedFolders;
    std::vector<int64_t> setAside;
    // The plants set aside the shelf would list, and those brought back from it.
    std::vector<PlantState> aside;
    struct TakenOut {
        std::string id;
        Point at;
        std::optional<int64_t> pot;
    };
    std::vector<TakenOut> takenOut;
    PaletteSeen paletteSeen;
    int saves = 0;
    int menus = 0;
    int frameWishes = 0;
    int debugPanels = 0;
};

// Hand work with real pointer events on the garden view, at zoom 1 unless a case zooms.
class HandTest : public GardeningModeTest {
protected:
    using Kind = HandTool::Drag::Kind;

    // A press held still never turns a plant on its own here, however slowly a case runs; the cases
    // about the hold make it short and wait for it.
    HandTest() { handPolicy.holdDelay = 3600; }

    // A plant shown with its first scene, at rest, its base at (200, 170) unless moved.
    std::shared_ptr<Plant> shownPlant(Point by = {0, 0}) {
        auto plant = addPlant(1);
        plant->growth.model.translate(by);
        scenes->modify(plant, {.passage = Passage::keep()}, nullptr);
        EXPECT_TRUE(settle());
        return plant;
    }

    GardenView& view() {
        GardenView& v = mode->garden() ? mode->garden()->view() : open().view();
        v.resize(1440, 900);
        return v;
    }

    // A pointer event at the model point `m`.
    void mouse(QEvent::Type type, Point m) {
        GardenView& v = view();
        const Point p = v.viewport().toView(m);
        const QPointF at(p.x, v.height() - p.y);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, v.mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&v, &event);
    }
    void press(Point m) { mouse(QEvent::MouseButtonPress, m); }
    void moveTo(Point m) { mouse(QEvent::MouseMove, m); }
    void release(Point m) { mouse(QEvent::MouseButtonRelease, m); }
    // A press at `from`, a drag in steps to `to` and the release there.
    void dragFrom(Point from, Point to) {
        press(from);
        for (int i = 1; i <= 4; ++i)
            moveTo({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
        release(to);
    }

    static Point potPoint(const Plant& plant) { return {plant.shown.base.x, plant.shown.base.y - 20}; }
    Point trunkPoint(const Plant& plant) {
        const Point p{plant.shown.base.x, plant.shown.base.y + 4};
        const auto g = view().grab(p);
        EXPECT_TRUE(g && g->kind == Grab::Kind::trunk) << "the fixture's plant has a trunk to hold";
        return p;
    }
    // Waits for the animations a release started, and for the edits it queued.
    void finish(const std::shared_ptr<Plant>& plant) {
        EXPECT_TRUE(test::processEventsUntil([&] { return !plant->potLifted; }, 5));
        EXPECT_TRUE(settle());
        QCoreApplication::processEvents();
    }
    const EmptyPot* pot(int64_t id) const {
        for (const EmptyPot& p : desk.emptyPots()) {
            if (p.id == id) return &p;
        }
        return nullptr;
    }
    UndoStack& stack() { return mode->undoStack(); }
};

}  // namespace verdany::test
