#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace verdany {

// Asks where to save one file: a dialog modal to `window` alone (the desktop's plants go on meanwhile),
// opened in `folder` (none leaves the dialog's own choice) with `name` proposed, one allowed `mimeType`,
// new folders allowed and `message` as its title. `chosen` runs on the main thread with the file the
// user confirmed; a cancel runs nothing.
void askSave(QWidget* window, const std::optional<std::filesystem::path>& folder, const std::string& name,
             const std::string& mimeType, const std::string& message,
             std::function<void(const std::filesystem::path&)> chosen);

}  // namespace verdany
