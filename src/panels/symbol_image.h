#pragma once

#include <string>

#include <QImage>

namespace verdany {

// A symbol of our own set (ToolSymbols) as a black template image of `pointSize`, `pixelRatio` pixels
// per point; a null image for a name the set does not draw, so a button shows no picture but still works.
QImage symbolImage(const std::string& name, double pointSize, double pixelRatio);

}  // namespace verdany
