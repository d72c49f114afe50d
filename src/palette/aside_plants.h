#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/point.h"
#include "desktop/empty_pot.h"
#include "garden/garden_action.h"
#include "palette/plant_names.h"
#include "store/plant_state.h"
#include "store/reference_date.h"

namespace verdany {

class Desk;
class GrowthModel;
class Plant;
class PlantStore;
class SerialQueue;

// The plants set aside: stored plants that are not on the desktop (their folder and thumbnail stay in
// the store, they do not grow), putting plants aside and taking them out again, the renaming rule
// shared with them, and deleting them for ever. Main thread.
class AsidePlants {
public:
    struct Services {
        Desk& desk;
        const PlantStore& store;
        SerialQueue& work;
        SerialQueue& history;
        std::function<void()> saveIndex;
        // The garden, when open, shows the new name.
        std::function<void()> refreshGarden;
        // Seconds since the reference date: when a plant was set aside.
        std::function<double()> clock = referenceNow;
        // What putting aside asks of the desktop: a plant's state as it stands, whether it may leave
        // now, taking it off the desktop, and filling the open shelf of plants set aside anew.
        std::function<PlantState(const Plant&)> stateNow;
        std::function<bool(const Plant&)> mayLeave;
        std::function<void(Plant&)> removePlant;
        std::function<void()> reloadShelf;
        // What taking out asks of it: the plant of a stored state with its base at a point (none when it
        // does not load), the light pass for a plant just put on the desk, the one-plant edit that shows
        // it with a new renderer and logs the text, the plant windows or garden layers stacked anew,
        // the undo stack, and moving a plant into an empty pot.
        std::function<std::shared_ptr<Plant>(const PlantState&, Point at)> loadPlant;
        std::function<void(const std::shared_ptr<Plant>&)> lightNewPlant;
        std::function<void(const std::shared_ptr<Plant>&, const std::string& text)> showPlant;
        std::function<void()> restack;
        std::function<void(GardenAction)> pushUndo;
        std::function<void(size_t last)> groupUndo;
        std::function<void(const std::shared_ptr<Plant>&, int64_t pot)> repot;
    };
    explicit AsidePlants(Services services);

    // The stored states set aside, newest first; a state never set aside by date comes last.
    std::vector<PlantState> list() const;
    // The list's rule over given states: not on the desktop by their flag nor by a desktop plant's id.
    static std::vector<PlantState> setAside(std::vector<PlantState> states,
                                            std::span<const std::string> desktopIDs);

    // Where `name` is already used by a plant other than number `except`; none when free.
    std::optional<std::string> nameTaken(const std::string& name, int64_t except) const;
    // Renames a desktop plant; none when accepted or nothing changes, else the refusal to show.
    std::optional<std::string> rename(Plant& plant, const std::string& text);
    // Takes a desktop plant into the plants set aside: its history gets a record, its folder a thumbnail
    // and its state, and it leaves the desktop. `done` runs on the main thread once the files are
    // written. Not recorded for undo. Nothing happens to a plant someone is working on.
    void putAside(const std::shared_ptr<Plant>& plant, std::function<void()> done = nullptr);
    // Brings a plant set aside back onto the desktop with its base at `at`, planted into the empty pot
    // `into` when one is given, as one undo step; false, with a beep, when it does not load or its trunk
    // does not fit the pot.
    bool takeOut(const PlantState& state, Point at, std::optional<EmptyPot> into);
    // The trunk a pot must take: the width of the model's first internode; 0 when it has none standing,
    // which fits any pot.
    static double trunkWidth(const GrowthModel& model);

    // Deletes a plant set aside with its folder and history once every job queued before on the work
    // queue and then the history queue has run, so no pending write brings the folder back; the main
    // thread never waits. `done` runs on the main thread after the folder went.
    void deleteAside(const PlantState& state, std::function<void()> done = nullptr);

    // The name a stored state shows: its own, else the species' name and its number.
    static std::string shownName(const PlantState& state);
    // The localized name of the built-in species `id`, or the id itself for one we do not know.
    static std::string speciesName(const PlantState& state);
    // "Senza vaso" for a plant stored without a pot, else the description of its pot kind (the standard
    // kind for an id we do not know), localized.
    static std::string potText(const PlantState& state);
    // The stored plant's thumbnail file; none for a state whose id is not a plant id.
    std::optional<std::filesystem::path> thumbnailURL(const PlantState& state) const;

private:
    std::vector<PlantNames::Named> desktopNames() const;
    std::vector<PlantNames::Named> asideNames() const;

    Services services_;
};

}  // namespace verdany
