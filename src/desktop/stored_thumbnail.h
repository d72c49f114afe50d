#pragma once

#include <optional>
#include <string>

#include <QByteArray>

#include "pots/pot_kind.h"
#include "store/plant_store.h"

namespace verdany {

class Plant;

// Side in pixels of the thumbnail a plant's folder keeps.
inline constexpr int storedThumbnailPx = 280;

// The pot a plant's thumbnail shows: a copy of its kind, none when its card says it stands without one.
// Main thread.
std::optional<PotKind> thumbnailPot(const Plant& plant);

// The plant's thumbnail at the stored size, drawn from its model and light with its renderer; none when no
// picture can be drawn. Work queue, which owns the model; blocks until the GPU is done.
std::optional<QByteArray> storedThumbnail(const Plant& plant, const std::optional<PotKind>& pot);

// Replaces the thumbnail in the folder of plant `id` with `png`, atomically. False, logged, when the id is
// no plant id or the file cannot be written.
bool writeThumbnail(const PlantStore& store, const std::string& id, const QByteArray& png);

}  // namespace verdany
