#pragma once

#include <string>
#include <vector>

namespace verdany {

// A library that the program links, with the licence under which Debian ships it.
struct LinkedLibrary {
    std::string name;
    // Its licence as people name it ("GNU LGPL 3.0", "MIT"), the same in every language.
    std::string licence;
    // The Debian package whose "/usr/share/doc/<package>/copyright" holds the full notice.
    std::string package;
};

// The libraries the program links, the largest first; the encoders that FFmpeg brings in count too, as
// their licence reaches the program through it.
const std::vector<LinkedLibrary>& linkedLibraries();

// The licences in the order of `linkedLibraries`, each once, joined with ", ".
std::string licenceNames();

// One line per library, "<name> — <licence> (<package>)", joined by line breaks: the notice of the
// credits, shown as it stands.
std::string licenceNotice();

}  // namespace verdany
