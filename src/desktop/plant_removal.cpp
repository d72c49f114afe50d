#include "desktop/plant_removal.h"

#include <QApplication>

#include "base/log.h"
#include "desktop/confirm_bubble.h"
#include "desktop/delete_question.h"
#include "desktop/desk.h"
#include "desktop/desktop_light.h"
#include "desktop/flower_ground.h"
#include "desktop/garden_hooks.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/plant_windows.h"
#include "platform/serial_queue.h"

namespace verdany {

PlantRemoval::PlantRemoval(Services services) : services_(std::move(services)) {}

void PlantRemoval::remove(Plant& plant) {
    Desk& desk = services_.desk;
    desk.remove(plant);
    services_.flowers.clear(plant);
    // A plant that comes back (the shelf, an undo) gets a window made afresh around it.
    services_.windows.takeDown(plant);
    GardenHooks* garden = services_.garden.open();
    if (garden) garden->remove(plant);
    if (desk.selectedID() == plant.id)
        desk.select(desk.empty() ? std::nullopt : std::optional<int64_t>(desk.plants().front()->id));
    services_.light.lightAfterRemoval();
    services_.saveIndex();
    log("pianta tolta dalla Scrivania: " + plant.shownName());
    if (garden) garden->refresh();
}

void PlantRemoval::deleteFolder(const std::string& name, std::shared_ptr<PlantHistory> history) {
    // The name becomes a path inside the store; anything but a plant id could reach the store's own
    // files or what lies outside it.
    if (!PlantStore::isID(name)) {
        log("cartella \"" + name + "\" non cancellata: non è il nome di una pianta");
        return;
    }
    // The two hops put the deletion after every job queued for the plant on the work queue, and after
    // every history record those jobs and the earlier ones handed to the history queue.
    services_.work.async([name, history = std::move(history), store = services_.store]() mutable {
        historyQueue().async([name, history = std::move(history), store] {
            if (history) history->closed = true;
            store.deleteFolder(name);
            log("cartella " + name + " cancellata");
        });
    });
}

bool PlantRemoval::mayTakeAway(const Plant& plant) const {
    if (!services_.held || !services_.held(plant.id)) return true;
    QApplication::beep();
    log(plant.shownName() + ": il giardiniere ci sta lavorando, resta sulla Scrivania");
    return false;
}

void PlantRemoval::deletePlant(int64_t id) {
    const std::shared_ptr<Plant> plant = services_.desk.plant(id);
    if (!plant || !mayTakeAway(*plant)) return;
    askDelete(plant->shownName(), plant->info().days / 2, !plant->info().potless,
              [this, alive = lifetime_.token(), id] {
                  if (alive.expired()) return;
                  const std::shared_ptr<Plant> chosen = services_.desk.plant(id);
                  if (!chosen || !mayTakeAway(*chosen)) return;
                  remove(*chosen);
                  deleteFolder(chosen->uid, chosen->history);
              });
}

void PlantRemoval::askDelete(const std::string& name, int64_t day, bool withPot,
                             std::function<void()> action) {
    services_.confirm.ask(
        deleteQuestion(name, day, withPot, services_.pointer ? services_.pointer() : QPoint()),
        [action = std::move(action)](bool yes) {
            if (yes && action) action();
        });
}

}  // namespace verdany
