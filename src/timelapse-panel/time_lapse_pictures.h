#pragma once

#include <map>
#include <optional>
#include <string>

#include <QImage>

#include "core/point.h"

namespace verdany {

// The pictures a film's backdrop may come from, as loaded at the moment the options are made. A null
// image counts as not loaded.
struct TimeLapsePictures {
    std::map<std::string, QImage> scenePictures;  // by scene id
    std::optional<QImage> desktopPicture;
    std::optional<Size> desktopScreen;  // in points, of the screen that desktop picture belongs to
    std::optional<QImage> filePicture;  // the picture file the user chose
};

}  // namespace verdany
