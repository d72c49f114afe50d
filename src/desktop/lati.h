#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QObject>

#include "desktop/lifetime.h"
#include "desktop/passage.h"

class QTimer;

namespace verdany {

class Desk;
class GardenSlot;
class Plant;
class PlantWindows;
class SceneUpdater;

// How a plant is turned.
struct Turn {
    bool smooth = false;  // eased over `Lati::stepDuration`, else at once
};

// The one place that turns solid plants about their vertical axis to show another side. A turn shows
// at once by drawing the plant's 3D mesh and its round pot at a live angle (eased at 60 frames a second
// when smooth); once the plant has been still for `settle`, the angle goes into the model and the scene
// is rebuilt by a one-plant edit, at most one per plant at a time. Without 3D drawing every turn goes
// straight to a rebuild. Main thread.
class Lati {
public:
    struct Services {
        const Desk& desk;
        PlantWindows& windows;
        SceneUpdater& scenes;
        GardenSlot& garden;
        std::function<double()> clock;  // seconds since the reference date
    };
    explicit Lati(Services services);
    ~Lati();

    Lati(const Lati&) = delete;
    Lati& operator=(const Lati&) = delete;

    // The quiet time after the last live frame before the rebuild, and the length of a smooth turn.
    static constexpr double settle = 0.3;
    static constexpr double stepDuration = 0.25;

    // The angle last asked for the plant, else the angle its shown model is drawn at; radians.
    double angle(const Plant& plant) const;
    // Turns a solid plant to `angle` radians; other plants are left alone.
    void set(const std::shared_ptr<Plant>& plant, double angle, Turn turn = {});
    // Settles at once every plant that waits for its settle time; when gardening mode ends.
    void flush();

    // Live frames drawn since the start.
    int64_t liveFrames() const { return liveFrames_; }

    // The angle in whole degrees of the log, 0 to 360: -pi/2 is 270.
    static double degrees(double angle);

private:
    struct Animation {
        double from = 0;
        double to = 0;
        double start = 0;
        QTimer* timer = nullptr;
    };

    void animate(const std::shared_ptr<Plant>& plant);
    void show(const std::shared_ptr<Plant>& plant, double yaw);
    void fix(const std::shared_ptr<Plant>& plant);
    Passage passage(const Plant& plant, Passage otherwise) const;
    void pump(const std::shared_ptr<Plant>& plant);
    void roomForTurning(Plant& plant);
    void stopAnimation(int64_t id);
    void stopSettle(int64_t id);
    void rebuilt(const std::shared_ptr<Plant>& plant, double angle);

    Services services_;
    std::map<int64_t, double> wanted_;
    std::set<int64_t> busy_;
    std::map<int64_t, Passage> queued_;
    int64_t liveFrames_ = 0;
    std::map<int64_t, QTimer*> settleTimers_;
    std::map<int64_t, Animation> anim_;
    // Parent of the timers: they go with it, so none fires after `Lati` is gone.
    QObject timers_;
    Lifetime lifetime_;
};

}  // namespace verdany
