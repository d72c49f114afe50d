#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop_apps.h"

class QMenu;
class QWidget;

namespace verdany {

// Handing files on to other applications, where the desktop has no share sheet of its own: a small menu
// with the applications that open the files' type ("Apri con…"), the files copied to the clipboard as a
// list of file URLs (which file managers and chat applications paste as files), their paths copied as
// text, and the files shown in their folder.
class ShareSheet {
public:
    struct Options {
        // The applications for a MIME type; empty asks the desktop's database.
        std::function<std::vector<DesktopApp>(const std::string& mimeType)> apps;
        // Shows a file in the file manager.
        std::function<void(const std::filesystem::path& file)> reveal;
        // Runs once the user took one of the items, before the item's work.
        std::function<void()> chosen;
    };

    // The menu for `files` (one type among them picks the applications: the first file's). Its items
    // work while the menu lives.
    static std::unique_ptr<QMenu> menu(std::vector<std::filesystem::path> files, Options options);

    // Pops the menu up just under `anchor`'s bottom-left corner; it deletes itself once closed.
    static void show(std::vector<std::filesystem::path> files, QWidget* anchor, Options options);

    // The MIME type of a file by its name and, when that leaves a doubt, its content.
    static std::string mimeType(const std::filesystem::path& file);
};

}  // namespace verdany
