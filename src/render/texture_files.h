#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "render/sprite.h"

namespace verdany {

// The one lock over the sprite anchors and the picture kits. It is recursive because building a kit reads
// the anchors under it; a caller holding the renderers' texture lock takes it second.
std::recursive_mutex& artLock();

// The folder of all texture resources; "texture" until the application sets it at launch. Setting it
// forgets the anchors read from the folder before.
std::string textureDir();
void setTextureDir(const std::string& dir);

// The anchors file: sprite name to base x, base y, tip x, tip y as fractions of the picture's width and
// height, y from the top. Read at most once per folder; empty when the file is missing or malformed.
std::map<std::string, std::vector<double>> anchors();

// A sprite picture with its mask from the sprite folder, anchored as the anchors file says (base at the
// middle of the left edge and tip at the middle of the right edge without an entry of four numbers).
// The picture comes premultiplied, the mask grey. None when either file cannot be read.
std::optional<Sprite> loadSprite(const std::string& name);

// The first image the image reader decodes from `path`, or none.
std::optional<QImage> loadCG(const std::string& path);

// `image` scaled (not tiled) into an opaque sRGB square of `side` pixels with smooth interpolation.
std::optional<QImage> decoded(const QImage& image, int side);

}  // namespace verdany
