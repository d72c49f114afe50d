#pragma once

#include <utility>
#include <vector>

#include "core/rect.h"

namespace verdany {

// What an ivy can climb: the desktop area it lives in and the desktop icons, both in the model's
// coordinates. The application hands every model a fresh one whenever the icons or the screen change.
struct Supports {
    Rect area;
    std::vector<Rect> icons;

    Supports(Rect area, std::vector<Rect> icons) : area(area), icons(std::move(icons)) {}

    friend bool operator==(const Supports&, const Supports&) = default;
};

}  // namespace verdany
