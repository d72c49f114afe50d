#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QIcon>

class QMenu;
class QSystemTrayIcon;

namespace verdany {

// The application's item in the desktop's tray, where macOS has the menu-bar status item. The icon is
// made whether or not a tray host runs: Qt shows it as soon as a host appears.
class TrayIcon {
public:
    // Whether the desktop has a tray host now.
    static bool hostAvailable();
    // A tray icon showing the tree glyph, not yet visible.
    static std::unique_ptr<TrayIcon> create();
    // The tree glyph drawn at a few sizes up to the about panel's 96 points (192 pixels on a doubled
    // screen), for hosts without an emoji font; with `dot`, an orange dot at its top right, the tray's
    // form of the menu-bar item's update badge.
    static QIcon treeGlyph(bool dot = false);

    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void show();
    void setToolTip(const std::string& text);
    // Shows or hides the orange dot.
    void setBadge(bool dot);
    bool badge() const { return badge_; }
    // The menu shown on the context click; the caller keeps ownership.
    void setMenu(QMenu* menu);
    // Runs on a plain click (what clicking the status item does on macOS).
    void onClick(std::function<void()> action);

private:
    TrayIcon();

    std::unique_ptr<QSystemTrayIcon> icon_;
    std::function<void()> click_;
    bool badge_ = false;
};

}  // namespace verdany
