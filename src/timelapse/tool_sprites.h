#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "core/point.h"
#include "timelapse/shift.h"
#include "timelapse/tool_kind.h"
#include "timelapse/tool_picture.h"

namespace verdany {

// The tool pictures of one film at one sprite size, each made on first use and kept for the rest of
// the film; a picture that could not be made is tried again next time.
class ToolSprites {
public:
    struct Sprite {
        QImage image;
        Shift hot;  // from the image's centre to the point that sits at the pose position, pixels
    };

    explicit ToolSprites(double size) : size(size) {}

    const double size;  // sprite size in frame pixels

    std::optional<Sprite> shears();
    std::optional<Sprite> axe();
    std::optional<Sprite> shovel();
    std::optional<Sprite> drop();
    std::optional<Sprite> bag();

    // The sprite of a 24 × 24 icon under `key`, with the icon's hot spot in icon space.
    std::optional<Sprite> drawn(const std::string& key, const ToolPicture& icon, Point hot);
    // The sprite of a symbol under `key`, its hot spot a fraction of the symbol's width and height.
    std::optional<Sprite> pouring(const std::string& key, const std::string& symbol, Point anchor);
    // From the hot spot to where drops or grains leave the tool of `kind`, unscaled sprite pixels.
    Shift spout(ToolKind kind) const;

    // The gardener's discs, in their fixed order, skipping those that could not be made.
    const std::vector<QImage>& ring();

private:
    std::map<std::string, Sprite> cache_;
    std::optional<std::vector<QImage>> ringCache_;
};

}  // namespace verdany
