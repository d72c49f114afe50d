#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include <QImage>

namespace verdany {

// The largest side, in pixels, of the backdrop pictures the panel keeps: scenes and chosen files, and
// the desktop picture.
inline constexpr int scenePictureMax = 3000;
inline constexpr int desktopPictureMax = 6144;

// A picture file decoded as an upright thumbnail of at most `max` pixels on its longer side (a smaller
// picture keeps its size), its orientation applied; none when the file does not read as a picture.
// Decodes at the reduced size where the format allows, so a large photo costs bounded memory. Any thread.
std::optional<QImage> loadPicture(const std::filesystem::path& file, int max);

// The same on a worker thread of the application's pool; `then` runs on the main thread with the result.
void loadPicture(const std::filesystem::path& file, int max, std::function<void(std::optional<QImage>)> then);

}  // namespace verdany
