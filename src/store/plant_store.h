#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "store/plant_index.h"
#include "store/plant_state.h"

namespace verdany {

// The plant store on disk: the index, one folder per plant named by its id, and the plant states.
// Writes are atomic and never throw; reads never throw, set damaged files aside under a new name and
// recover what they can. A value holding only its folder, usable from any thread; callers serialise
// the writes.
class PlantStore {
public:
    // The outcome of reading one state file.
    struct StateFile {
        enum class Kind { ok, newer, damaged, missing };
        Kind kind = Kind::missing;
        std::optional<PlantState> state;  // with `ok`
        int64_t version = 0;              // with `newer`
    };

    struct IndexRead {
        std::optional<PlantIndex> index;
        bool old = false;  // the index predates format 2 and was set aside
    };

    explicit PlantStore(std::filesystem::path dir) : dir(std::move(dir)) {}

    std::filesystem::path dir;

    std::filesystem::path indexURL() const { return dir / "indice.json"; }
    std::filesystem::path previousIndexURL() const { return dir / "indice.prec.json"; }
    // Locations inside a plant's folder; nothing for a name that fails `isID`.
    std::optional<std::filesystem::path> folder(std::string_view id) const;
    std::optional<std::filesystem::path> stateURL(std::string_view id) const;
    std::optional<std::filesystem::path> thumbnailURL(std::string_view id) const;

    IndexRead readIndex() const;
    // Writes the index, keeping the one before as "indice.prec.json"; the error of the write, or none.
    // A damaged index that cannot be set aside is kept, and counts as a failure.
    std::error_code writeIndex(const PlantIndex& index) const;

    StateFile readStateFile(std::string_view id) const;
    std::optional<PlantState> readState(std::string_view id) const;
    // Writes a plant's state file; the error of the write, or none. A state that names no plant folder
    // of this store, or one that is a link, is never written and counts as a failure.
    std::error_code writeState(const PlantState& state) const;

    // The readable states of every plant folder, by folder name. With `repair`, damaged and missing
    // states are rebuilt from the plant's history, newer ones are logged, and symbolic links named
    // like plant folders are set aside: the store never follows a link out of itself.
    std::vector<PlantState> allStates(bool repair) const;

    // A state made from the newest readable history record, written to the plant's folder.
    std::optional<PlantState> rebuildState(std::string_view id) const;

    // Ten characters from "abcdefghjkmnpqrstuvwxyz23456789" that name nothing in the store yet.
    std::string newID() const;

    // 1 to 64 bytes of lower-case ASCII letters and digits.
    static bool isID(std::string_view name);

    void createFolder(std::string_view id) const;
    void deleteFolder(std::string_view id) const;

    // Removes the temporary files that interrupted atomic writes left in the store folder, the plant
    // folders and their "storia" folders, when they were last changed before `olderThan` (the time
    // the running copy took the store's lock). Logs how many went; returns their paths.
    std::vector<std::filesystem::path> removeStaleTemporaries(
        std::chrono::system_clock::time_point olderThan) const;

private:
    // Moves a damaged JSON file beside itself as "<name>-rovinato-<stamp>.json"; false when it stayed.
    bool setAside(const std::filesystem::path& url) const;
};

}  // namespace verdany
