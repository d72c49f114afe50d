#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace verdany {

// What the support summary "informazioni.txt" tells of this copy of the application and its machine.
// The application fills what it owns (version, plants, empty pots, the icon-light setting); the
// machine's part comes from `ofThisMachine`.
struct SupportFacts {
    struct Screen {
        double width = 0;   // points
        double height = 0;  // points
        double scale = 1;   // pixels per point
    };

    std::string version = "?";
    std::string system;           // the operating system as people name it, with its kernel
    std::string machine;          // the computer's model name; empty when the firmware gives none
    std::vector<Screen> screens;  // in the order the system lists them
    int64_t desktopPlants = 0;
    int64_t emptyPots = 0;
    bool finderIcons = true;  // the desktop icons are read for light
    bool loginItem = false;   // the application opens at login
    std::filesystem::path program;
    std::string home;  // written "~" in the program's path
    std::chrono::system_clock::time_point date;

    // The machine's facts now: system, model, screens, program, home, login item and date; the rest keep
    // their defaults. Screens need the Qt application object; without one there are none.
    static SupportFacts ofThisMachine();
};

}  // namespace verdany
