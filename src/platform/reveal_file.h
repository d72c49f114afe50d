#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace verdany {

// How a file was shown to the user.
enum class RevealWay {
    fileManager,  // a file manager answered ShowItems and shows the file selected
    folder,       // the file's folder was handed to the desktop's opener
    none,         // neither worked
};

struct RevealOptions {
    // The D-Bus address of the session bus to ask; empty asks the process's own session bus.
    std::string busAddress;
    // Opens a folder as the desktop opens folders; true when the opener took it. Empty uses Qt's
    // desktop services (xdg-open on most desktops).
    std::function<bool(const std::filesystem::path& folder)> openFolder;
    // Told on the main thread how it went, after the log line.
    std::function<void(RevealWay)> done;
};

// Shows `file` selected in the user's file manager: the file managers' shared interface on the session
// bus (org.freedesktop.FileManager1.ShowItems), and where no bus or no file manager answers it, the
// folder that holds the file opened instead. The call on the bus is asynchronous, so a file manager
// that is slow to start never holds the caller up. Main thread; the result is logged either way.
void revealFile(const std::filesystem::path& file, RevealOptions options = {});

}  // namespace verdany
