#pragma once

#include <vector>

#include <QRect>

namespace verdany {

// The screens as a file manager's desktop lays icons on them, taken on the main thread for a reading
// that runs elsewhere: each monitor's geometry in Qt's global points and its pixels per point, in the
// order of Qt's screen list (the first is the plants' screen).
struct DesktopLayout {
    struct Monitor {
        QRect geometry;
        double pixelRatio = 1;
    };
    std::vector<Monitor> monitors;
};

}  // namespace verdany
