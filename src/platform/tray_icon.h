#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QIcon>

class QMenu;
class QSystemTrayIcon;

namespace verdany {

// The application's item in the desktop's tray, where macOS has the menu-bar status item. It exists
// only while a tray host runs; without one, `create` gives none and the application carries on.
class TrayIcon {
public:
    // Whether the desktop has a tray host now.
    static bool hostAvailable();
    // A tray icon showing the tree glyph, not yet visible; none without a tray host.
    static std::unique_ptr<TrayIcon> create();
    // The tree glyph drawn at a few sizes, for hosts without an emoji font.
    static QIcon treeGlyph();

    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void show();
    void setToolTip(const std::string& text);
    // The menu shown on the context click; the caller keeps ownership.
    void setMenu(QMenu* menu);
    // Runs on a plain click (what clicking the status item does on macOS).
    void onClick(std::function<void()> action);

private:
    TrayIcon();

    std::unique_ptr<QSystemTrayIcon> icon_;
    std::function<void()> click_;
};

}  // namespace verdany
