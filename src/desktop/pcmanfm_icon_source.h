#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop_icon_source.h"
#include "desktop/desktop_layout.h"

namespace verdany {

// The icons of PCManFM's desktop, from the files it keeps them in: one "desktop-items-N.conf" per
// monitor N in its profile's folder, with the desktop's font in the group "[*]" and one group per item
// with the pixel position ("x", "y") of the item's cell from the monitor's top left; and the icon size
// ("big_icon_size" of "[ui]") in libfm's settings. PCManFM writes an item's position once the item has
// been placed by hand; items it lays out by itself are not in the file and cast no shade.
class PcmanfmIconSource : public DesktopIconSource {
public:
    struct Files {
        std::filesystem::path profile;  // the profile's folder
        std::filesystem::path libfm;    // libfm.conf
    };
    // Icon size in pixels when libfm's settings name none.
    static constexpr double defaultIconSize = 48;
    // Where the icon's centre lies in an item's cell, in pixels from the cell's top left, measured on
    // PCManFM 1.3: the cell is 116 pixels wide, the icon 7 pixels below its top.
    static constexpr double cellHalfWidth = 58;
    static constexpr double iconTop = 7;

    PcmanfmIconSource(Files files, DesktopLayout layout);

    std::string name() const override { return "PCManFM"; }
    Answer answer(const HelperOptions& helper) override;

    // The answer of the files' texts: `desktopItems` in monitor order (none where a monitor has no
    // file), `libfm` empty when libfm has no settings file.
    static std::string answerFrom(const std::vector<std::optional<std::string>>& desktopItems,
                                  std::string_view libfm, const DesktopLayout& layout);

private:
    Files files_;
    DesktopLayout layout_;
};

}  // namespace verdany
