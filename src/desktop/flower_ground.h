#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QImage>

#include "core/point.h"
#include "desktop/leaf_drop.h"
#include "desktop/lifetime.h"
#include "desktop/random_source.h"
#include "desktop/tree_window.h"

namespace verdany {

class Desk;
class DesktopScreen;
class GardenSlot;
class Layer;
class Plant;
class PlantWindows;
class SceneUpdater;

// What a petal drop found: whether the plant is in bloom (then a petal falls instead of a leaf), and
// the petal when one could fall.
struct PetalDrop {
    bool blooming = false;
    std::optional<LeafDropData> petal;
};

// The flowers that blooming plants shed, on one full-screen translucent window in front of the plant
// windows that ignores the mouse. Each plant with fallen flowers has a bed in it. New fallen flowers
// fall from where they hung, spread over the coming cycle, and lie at the bottom of the screen, each
// flower's resting height, turn and whether it is drawn at all taken from stable hashes of its node, so
// they lie the same after a relaunch. A resting flower is painted into the bed's picture of the ground,
// so only falling flowers are layers that move. When the bloom ends the bed fades once its last fall
// has landed. Main thread.
class FlowerGround {
public:
    struct Services {
        const Desk& desk;
        const DesktopScreen& screen;
        const PlantWindows& windows;
        const GardenSlot& garden;
        SceneUpdater& scenes;
        // Runs a job on the main thread some seconds from now; tests run them when they choose.
        std::function<void(double seconds, std::function<void()> job)> after;
        // The seed of the draws of delays and falls; none seeds from the system's entropy.
        std::optional<uint64_t> seed;
    };

    // The fallen flowers of one plant's current bloom.
    struct Bed {
        std::shared_ptr<Layer> layer;   // covers the screen, in the flower window
        std::shared_ptr<Layer> ground;  // the flowers at rest, as one picture along the bottom
        QImage groundPicture;
        std::set<int64_t> shown;       // fallen flowers handled: placed, falling or skipped
        std::optional<int64_t> start;  // the cycle at which the bloom began
        int64_t falling = 0;           // falls waiting or under way
        int64_t lying = 0;             // flowers at rest in the picture
        bool ending = false;           // the bloom has ended; the bed goes once nothing falls
    };

    struct UpdateOptions {
        // At launch: every fallen flower lies down at once and a bloom already over leaves nothing.
        bool initial = false;
    };

    explicit FlowerGround(Services services);
    ~FlowerGround();
    FlowerGround(const FlowerGround&) = delete;
    FlowerGround& operator=(const FlowerGround&) = delete;

    // Makes or updates the plant's bed from its shown model. Called with a new view before the plant's
    // clock restarts, so the spread is that of the cycle that ends.
    void update(const Plant& plant, UpdateOptions options);
    // Takes the plant's bed away at once, without fading.
    void clear(const Plant& plant);
    // Lets a petal fall from an open flower of a plant in its bare, opening or full phase.
    PetalDrop dropPetal(const Plant& plant);
    // The debug panel's test: the selected plant blooms at its next cycle.
    void bloomNow();

    // The flower picture of `side` pixels, made once.
    const QImage& image(int side);
    // The flower window stands in front of the plant windows, shown unless gardening hides it.
    void standInFront();
    TreeWindow* window() const { return window_.get(); }
    const Bed* bed(const std::string& uid) const;

private:
    // Where a flower lies or falls: its picture and size, the pixel factor and its node.
    struct Flower {
        const QImage* picture = nullptr;
        double side = 0;
        double scale = 1;
        int64_t node = 0;
    };

    TreeWindow& flowerWindow();
    std::shared_ptr<Bed> bedFor(const Plant& plant, std::optional<int64_t> start);
    std::shared_ptr<Layer> flowerLayer(const Flower& flower, Point at) const;
    // Paints a flower at rest at `at` into the bed's ground picture.
    void lay(Bed& bed, const Flower& flower, Point at);
    void showGround(Bed& bed);
    void fall(const std::shared_ptr<Bed>& bed, const std::string& uid, const Flower& flower, Point from,
              double rest);
    void finishFall(const std::shared_ptr<Bed>& bed, const std::string& uid);
    void finishIfDone(const std::string& uid, const std::shared_ptr<Bed>& bed);
    bool isBedOf(const std::string& uid, const std::shared_ptr<Bed>& bed) const;

    Services services_;
    TreeWindowPtr window_;
    std::map<std::string, std::shared_ptr<Bed>> beds_;
    std::map<int, QImage> images_;
    RandomSource random_;
    Lifetime lifetime_;
};

}  // namespace verdany
