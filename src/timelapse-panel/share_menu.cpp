/*
 * Opens a two-entry menu below the anchor and returns at once; the chosen entry's callback runs
 * later, from the event loop.
 */
#include "timelapse-panel/share_menu.h"

#include <QMenu>
#include <QWidget>

#include "platform/localization.h"

namespace verdany {

void ShareMenu::show(QWidget* anchor, std::function<void()> photo, std::function<void()> video) {
    if (!anchor) return;
    // Allocated on the heap because popup does not wait for the choice. The menu deletes itself on
    // closing, and the anchor owns it until then.
    auto* menu = new QMenu(anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName("shareMenu");
    QObject::connect(menu->addAction(QString::fromStdString(localized("Foto"))), &QAction::triggered, menu,
                     [photo = std::move(photo)] {
                         if (photo) photo();
                     });
    QObject::connect(menu->addAction(QString::fromStdString(localized("Video…"))), &QAction::triggered, menu,
                     [video = std::move(video)] {
                         if (video) video();
                     });
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
}

}  // namespace verdany
