/*
 * Keeps one fixed table of libraries and derives both credit texts from it, so a new entry reaches
 * the list of licences and the notice together.
 */
#include "panels/linked_libraries.h"

#include <algorithm>

namespace verdany {

const std::vector<LinkedLibrary>& linkedLibraries() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<LinkedLibrary> libraries{
        {"Qt 6 (Core, Gui, Widgets, Network, D-Bus, OpenGL, SVG, Multimedia)", "GNU LGPL 3.0", "libqt6core6"},
        {"FFmpeg (libavcodec, libavformat, libavutil, libswscale, libswresample)", "GNU GPL 2.0+",
         "libavcodec59"},
        {"x264", "GNU GPL 2.0+", "libx264-164"},
        {"x265", "GNU GPL 2.0+", "libx265-199"},
        {"libarchive", "BSD 2-Clause", "libarchive13"},
        {"libcurl", "curl", "libcurl4"},
        {"zlib", "zlib", "zlib1g"},
        {"libdeflate", "MIT", "libdeflate0"},
        {"ISA-L", "BSD 3-Clause", "libisal2"},
        {"JSON for Modern C++ (nlohmann/json)", "MIT", "nlohmann-json3-dev"},
        {"libglvnd, Mesa (EGL, OpenGL)", "MIT", "libegl1"},
        {"libxcb", "MIT", "libxcb1"},
    };
    return libraries;
}

std::string licenceNames() {
    // Names are compared as exact text, so one licence must be spelled alike in all its entries.
    // FFmpeg, x264 and x265 share "GNU GPL 2.0+", which appears once, second after "GNU LGPL 3.0".
    std::vector<std::string> names;
    for (const LinkedLibrary& library : linkedLibraries())
        if (std::find(names.begin(), names.end(), library.licence) == names.end())
            names.push_back(library.licence);
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string licenceNotice() {
    std::string text;
    for (const LinkedLibrary& library : linkedLibraries()) {
        // The break goes before each line but the first, so the text ends without one.
        if (!text.empty()) text += "\n";
        text += library.name + " — " + library.licence + " (" + library.package + ")";
    }
    return text;
}

}  // namespace verdany
