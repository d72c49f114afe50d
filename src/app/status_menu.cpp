/*
 * Keeps a tray icon and a menu in step with the last `MenuState` given. `rebuild` may come before
 * `show`: the state is stored either way, and `show` copies it onto the icon it creates. Choices
 * and clicks leave through `onCommand` and `onClick`, which are read when the event happens, so
 * they may be set or replaced later.
 */
#include "app/status_menu.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>

#include "base/log.h"
#include "platform/tray_icon.h"

namespace verdany {

StatusMenu::StatusMenu() : menu_(std::make_unique<QMenu>()) {}

StatusMenu::~StatusMenu() = default;

void StatusMenu::show() {
    if (icon_) return;
    icon_ = TrayIcon::create();
    icon_->onClick([this] {
        if (onClick) onClick();
    });
    icon_->setMenu(menu_.get());
    icon_->setToolTip(state_.toolTip);
    icon_->setBadge(state_.updateDot);
    if (!TrayIcon::hostAvailable()) {
        log("area di notifica assente: il menu di Verdany si apre avviando Verdany un'altra volta");
    }
    icon_->show();
}

void StatusMenu::rebuild(const MenuState& state) {
    // Compared before `state_` is overwritten. The actions are made anew only when rows or title
    // differ, so a change of tooltip or dot alone leaves the menu's actions in place.
    const bool rowsChanged = state.rows != state_.rows || state.menuTitle != state_.menuTitle;
    state_ = state;
    if (rowsChanged) fillMenu();
    if (!icon_) return;
    icon_->setToolTip(state_.toolTip);
    icon_->setBadge(state_.updateDot);
}

void StatusMenu::fillMenu() {
    menu_->clear();
    menu_->setTitle(QString::fromStdString(state_.menuTitle));
    for (const MenuRow& row : state_.rows) {
        if (row.command == MenuCommand::separator) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(QString::fromStdString(row.title));
        action->setEnabled(row.enabled);
        if (!row.shortcut.empty()) {
            action->setShortcut(
                QKeySequence(QString::fromStdString(row.shortcut), QKeySequence::PortableText));
            action->setShortcutVisibleInContextMenu(true);
        }
        // Copied out because `row` refers into `state_.rows`, which the next `rebuild` replaces,
        // while the connected function runs long after this loop.
        const MenuCommand command = row.command;
        QObject::connect(action, &QAction::triggered, menu_.get(), [this, command] {
            if (onCommand) onCommand(command);
        });
    }
}

void StatusMenu::popUp() {
    menu_->popup(QCursor::pos());
}

}  // namespace verdany
