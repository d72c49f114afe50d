#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "palette/plant_names.h"
#include "store/plant_state.h"

namespace verdany {

class Desk;
class Plant;
class PlantStore;
class SerialQueue;

// The plants set aside: stored plants that are not on the desktop (their folder and thumbnail stay in
// the store, they do not grow), the renaming rule shared with them, and deleting them for ever. Main
// thread.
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
