#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/localization.h"

namespace verdany {

// What the application's menu offers. Each command is one of the application's own actions.
enum class MenuCommand {
    separator,
    restartForUpdate,
    showAbout,
    checkForUpdates,
    showSettings,
    showGuideIndex,
    showGuide,
    showCredits,
    quit,
};

// One row of the menu: its command, the title shown and its shortcut in Qt's portable key text
// ("Ctrl+Q"), empty for none. A separator has neither.
struct MenuRow {
    MenuCommand command = MenuCommand::separator;
    std::string title;
    std::string shortcut;
    bool enabled = true;

    friend bool operator==(const MenuRow&, const MenuRow&) = default;
};

// What the menu and the tray icon are made from, gathered on the main thread.
struct MenuFacts {
    std::vector<int64_t> plantDays;  // `PlantInfo::days` of every plant on the desktop
    bool gardening = false;
    std::optional<std::string> readyVersion;  // the version of an update waiting to be installed
};

// The tray icon and the application menu as they are to be shown. Rebuilt whole from the facts on
// every change; nothing of it is kept.
struct MenuState {
    std::string title;  // the glyph the icon stands for
    bool updateDot = false;
    std::string toolTip;
    std::string menuTitle;
    std::vector<MenuRow> rows;

    // The icon, its tool tip and the menu for `facts`, with titles looked up in `texts`.
    static MenuState of(const MenuFacts& facts, const Localization& texts = Localization::current());
};

// The desktop's day: the plant with the most days counts, a day being two of the model's days; 0
// without plants.
int64_t desktopDay(const std::vector<int64_t>& plantDays);

}  // namespace verdany
