#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/point.h"
#include "core/species.h"
#include "pots/pot_kind.h"

namespace verdany {

class Desk;
class DesktopLight;
class DesktopScreen;
class GrowthModel;
class Plant;
class PlantHistory;
class PlantStore;
class PlantWindows;
class SaveFailures;
class SceneUpdater;
class SerialQueue;
class TreeRenderer;
struct PlantState;

// Makes the plant objects of the desktop: those of the store at launch, one read from its folder, and
// new ones. Main thread.
class PlantLoader {
public:
    // Makes the flat renderer of a plant into `renderer`; false when none can be made (no OpenGL, or the
    // shader program does not build). Tests put their own in.
    using RendererMaker =
        std::function<bool(const GrowthModel& model, std::shared_ptr<TreeRenderer>& renderer)>;

    struct Services {
        const PlantStore& store;
        Desk& desk;
        const DesktopScreen& screen;
        PlantWindows& windows;
        SceneUpdater& scenes;
        // The plant size and the first light of a new plant.
        DesktopLight& light;
        SerialQueue& work;
        // Saves the store's index.
        std::function<void()> saveIndex;
        // Where the histories of the plants it makes report what they failed to write; none reports
        // nowhere.
        std::weak_ptr<SaveFailures> failures;
    };
    explicit PlantLoader(Services services);

    // The launch load: the index and every plant state from the store, numbering mended, the desktop's
    // plants loaded in order, the selection and the empty pots; an empty desktop outside a first run
    // gets a new plant. Returns whether this is a first run (the store holds nothing at all).
    bool loadPlants();
    // The plant of a stored state from the newest readable state of its history, moved to `at` when
    // given; none, with a log line, when its id names no folder, nothing reads, the record is of a newer
    // format or no renderer can be made. The plant is not put on the desk.
    std::shared_ptr<Plant> loadPlant(const PlantState& state, std::optional<Point> at);
    // The plant object around a model: its renderer and its light field over the whole screen.
    std::shared_ptr<Plant> makePlant(int64_t id, const std::string& uid, double created,
                                     std::shared_ptr<PlantHistory> history, GrowthModel model);
    // A new plant with a new store id and folder, the next number and `pot`; none, with the new folder
    // deleted, when `makePlant` fails. It is not put on the desk and has no history yet.
    std::shared_ptr<Plant> newPlant(GrowthModel model, const PotKind& pot);
    // A new plant of `species` in `pot` at `base` (clamped to the screen's margins), put on the desk in
    // front and selected; its first history record is written and the index saved. `severity` none takes
    // the selected plant's.
    std::shared_ptr<Plant> addPlant(const Species& species, Point base, const PotKind& pot,
                                    std::optional<double> severity);

    RendererMaker makeRenderer;

private:
    Services services_;
};

}  // namespace verdany
