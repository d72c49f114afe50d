/*
 * Makes a plant's stored picture in three steps: the pot is read from the plant, model, light and
 * pot are drawn to a PNG, and the bytes are written to the path the store gives for the id. The
 * pot is handed to the drawing step because reading it belongs to the main thread and drawing to
 * the work queue.
 */
#include "desktop/stored_thumbnail.h"

#include <string_view>

#include "base/atomic_file.h"
#include "base/log.h"
#include "desktop/plant.h"
#include "render/plant_thumbnail.h"
#include "store/file_io.h"

namespace verdany {

std::optional<PotKind> thumbnailPot(const Plant& plant) {
    if (plant.info().potless) return std::nullopt;
    return plant.pot();
}

std::optional<QByteArray> storedThumbnail(const Plant& plant, const std::optional<PotKind>& pot) {
    std::optional<ThumbnailPot> shown;
    // The plant's id is the seed, so a redraw uses the same one.
    if (pot) shown = ThumbnailPot{.kind = *pot, .seed = plant.id};
    // The plant's light field covers its screen.
    const Size screen = plant.growth.light.size;
    return plantThumbnailPNG(plant.growth.model, plant.growth.light, plant.shown.renderer.get(), shown,
                             storedThumbnailPx, Rect{0, 0, screen.width, screen.height});
}

bool writeThumbnail(const PlantStore& store, const std::string& id, const QByteArray& png) {
    const std::optional<std::filesystem::path> url = store.thumbnailURL(id);
    if (!url) {
        log("miniatura non scritta: \"" + id + "\" non è l'id di una pianta");
        return false;
    }
    // The size is passed explicitly because PNG data contains zero bytes, where a plain C string
    // would end.
    const std::error_code error =
        writeFileAtomically(*url, std::string_view(png.constData(), size_t(png.size())));
    if (error) {
        log("miniatura di " + id + " non scritta: " + error.message());
        return false;
    }
    return true;
}

}  // namespace verdany
