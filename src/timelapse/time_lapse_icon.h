#pragma once

#include <string>

#include <QImage>

namespace verdany {

// One invented desktop icon drawn in a film's frames.
struct TimeLapseIcon {
    QImage image;
    std::string name;
};

}  // namespace verdany
