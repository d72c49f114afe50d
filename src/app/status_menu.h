#pragma once

#include <functional>
#include <memory>

#include "app/menu_state.h"

class QMenu;

namespace verdany {

class TrayIcon;

// The application's way in outside gardening mode: the tray icon, whose click toggles gardening
// mode, and the application menu. Linux has no global menu bar, so the menu is the tray icon's context
// menu; where no tray host runs it opens at the pointer instead (`popUp`). Main thread.
class StatusMenu {
public:
    StatusMenu();
    ~StatusMenu();
    StatusMenu(const StatusMenu&) = delete;
    StatusMenu& operator=(const StatusMenu&) = delete;

    // Makes the tray icon and shows it; without a tray host it is logged, and the icon appears when a
    // host starts.
    void show();
    // Shows `state` in the icon and the menu.
    void rebuild(const MenuState& state);
    // Opens the menu at the pointer.
    void popUp();

    // What is shown now, for the wiring's tests.
    const MenuState& state() const { return state_; }
    QMenu& menu() { return *menu_; }
    const TrayIcon* icon() const { return icon_.get(); }

    // A menu row was chosen.
    std::function<void(MenuCommand)> onCommand;
    // The icon was clicked.
    std::function<void()> onClick;

private:
    void fillMenu();

    std::unique_ptr<QMenu> menu_;
    // Declared after the menu, which it refers to, so that it goes first.
    std::unique_ptr<TrayIcon> icon_;
    MenuState state_;
};

}  // namespace verdany
