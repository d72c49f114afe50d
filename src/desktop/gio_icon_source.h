#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/desktop_icon_source.h"
#include "desktop/desktop_layout.h"

namespace verdany {

// The icons of a Caja or Nemo desktop. Both keep the position of each desktop file as GIO metadata
// ("metadata::caja-icon-position", "metadata::nemo-icon-position" with "metadata::nemo-monitor"), read
// here with the `gio` tool, and the positions of their own items (computer, home, trash) in a
// "desktop-metadata" file among their settings. A position is the icon's top left in pixels: across the
// whole X screen for Caja, from its monitor's top left for Nemo.
class GioIconSource : public DesktopIconSource {
public:
    enum class Manager { caja, nemo };
    struct Setup {
        Manager manager = Manager::caja;
        std::filesystem::path desktop;  // the desktop folder
        std::filesystem::path config;   // the user's settings folder
        DesktopLayout layout;
    };
    // The desktop's icon size in pixels at its standard zoom, and its label font in points.
    static constexpr double iconPixels = 48;
    static constexpr double fontPoints = 10;
    // Desktop files passed to one run of `gio`; a desktop holding more shows the first ones by name.
    static constexpr size_t mostFiles = 1000;

    explicit GioIconSource(Setup setup);

    std::string name() const override { return setup_.manager == Manager::caja ? "Caja" : "Nemo"; }
    Answer answer(const HelperOptions& helper) override;

    // The answer from what `gio info` printed for the desktop files and the text of "desktop-metadata"
    // (empty when there is none).
    static std::string answerFrom(std::string_view gioInfo, std::string_view desktopMetadata, Manager manager,
                                  const DesktopLayout& layout);

private:
    Setup setup_;
};

}  // namespace verdany
