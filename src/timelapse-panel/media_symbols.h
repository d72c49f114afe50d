#pragma once

#include <string>

#include <QIcon>

namespace verdany {

// The few symbols of the time-lapse panel that the shared symbol set has no picture for: "play.fill",
// "stop.fill" and "plus", drawn in `color` at `pointSize`. An empty icon for any other name.
QIcon mediaSymbol(const std::string& name, double pointSize, const QColor& color);

}  // namespace verdany
