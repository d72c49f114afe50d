#pragma once

#include <string>

#include <QIcon>

class QWidget;

namespace verdany {

// What the about panel tells of this build.
struct AboutFacts {
    std::string version = "?";
    // The commit the program was built from; "?" when the build did not know it.
    std::string commit = "?";
    QIcon icon;
};

// The about panel's body, 260 points wide and centred: the icon at 96 × 96 points, the name, the
// tagline, the version and a closing line with the build's commit and the licences of the libraries
// the program links.
QWidget* aboutBody(const AboutFacts& facts);

}  // namespace verdany
