#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/plant_store.h"

namespace verdany::test {

// Writes a plant of `cycles` history records with its state into `store`, as the application leaves
// one: "pianta.json", "attuale.json.z" and the "storia" folder.
PlantState writeTestPlant(const PlantStore& store, const std::string& id, std::optional<std::string> name,
                          int cycles = 3);

// Rewrites the plant's snapshot with a record of format 3, which this version does not read.
void writeFutureSnapshot(const PlantStore& store, const std::string& id);

// The bytes of a file, empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);

}  // namespace verdany::test
