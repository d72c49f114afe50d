#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/app_delegate.h"
#include "app/app_globals.h"
#include "app/garden.h"
#include "app/plant.h"
#include "app/plant_fixtures.h"
#include "platform/defaults_store.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany::test {

// A garden that records what plant time asks of it; its draw stands for a drawn frame.
struct RecordingGarden : Garden {
    int draws = 0;
    int refreshes = 0;
    int paletteRefreshes = 0;
    std::vector<bool> undoEnabled;
    double zoomValue = 1;

    void draw(Plant& plant) override {
        ++draws;
        plant.lastProgress = plant.progress(clock());
    }
    void layout(Plant&, bool) override {}
    void layoutAll() override {}
    void refresh() override { ++refreshes; }
    void refreshPalette() override { ++paletteRefreshes; }
    void setUndoEnabled(bool enabled) override { undoEnabled.push_back(enabled); }
    bool hideLeaves() const override { return false; }
    double zoom() const override { return zoomValue; }

    std::function<double()> clock;
};

// A delegate that was never launched, with a clock the test moves, its own settings and plants that
// have no renderer or window.
class PlantTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        DefaultsStore::useStandard(dir_ / "impostazioni.json");
        app = std::make_unique<AppDelegate>();
        app->clock = [this] { return t; };
        app->speedIndex = 6;
        app->screenSize = {1440, 900};
    }

    void TearDown() override {
        app->work.drain();
        processEventsUntil([&] { return app->pending() == 0; });
        app.reset();
    }

public:
    // A running plant at `progress` of a passage of `seconds`.
    std::shared_ptr<Plant> addPlant(double progress, double seconds = 14400) {
        auto plant = plantIn(dir_ / ("p" + std::to_string(app->plants.size() + 1)),
                             static_cast<int64_t>(app->plants.size() + 1));
        plant->cycleDuration = seconds;
        plant->cycleStart = t - progress * seconds;
        plant->frozenProgress.reset();
        app->plants.push_back(plant);
        return plant;
    }

    RecordingGarden& openGarden() {
        auto garden = std::make_unique<RecordingGarden>();
        garden->clock = [this] { return t; };
        RecordingGarden& made = *garden;
        app->garden = std::move(garden);
        return made;
    }

    // Runs `body` and returns what it logged.
    template <class Body>
    std::string logged(Body body) {
        ::testing::internal::CaptureStdout();
        body();
        return ::testing::internal::GetCapturedStdout();
    }

    // Lets every job in flight finish on the work queue and be installed.
    bool settle() {
        app->work.drain();
        return processEventsUntil([&] { return app->pending() == 0; });
    }

    DefaultsStore& defaults() { return DefaultsStore::standard(); }

public:
    TempDir dir_;
    double t = 800'000'000;
    std::shared_ptr<PendingJobs::Job> heldJob;
    std::unique_ptr<AppDelegate> app;
};

}  // namespace verdany::test
