#include "app/app_delegate.h"

#include <cstdio>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "app/app_globals.h"
#include "base/c_format.h"
#include "app/history_queue.h"
#include "base/log.h"
#include "app/plant.h"
#include "app/prefs.h"
#include "app/store_at_launch.h"
#include "platform/defaults_store.h"
#include "platform/localization.h"
#include "platform/main_thread.h"
#include "platform/repeating_timer.h"
#include "platform/system_info.h"
#include "platform/tray_icon.h"
#include "render/renderer_probe.h"
#include "render/tree_renderer.h"
#include "store/reference_date.h"
#include "base/log.h"

namespace verdany {
namespace {

void showModalAlert(const std::string& message, const std::string& informative) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informative));
    box.exec();
}

}  // namespace

AppDelegate::AppDelegate()
    : speedIndex(Prefs::speed()),
      lastRunning(Prefs::lastRunning()),
      retina(Prefs::retina()),
      maxFps(Prefs::doubleValue("maxFps", 0)),
      slowPerCycle(Prefs::doubleValue("slowSteps", 12)),
      store(storeAtLaunch()),
      clock(referenceNow),
      showAlert(showModalAlert),
      terminate([] { QCoreApplication::quit(); }),
      probeGpu(probeRenderer),
      makeRenderer([](const GrowthModel& model, std::shared_ptr<TreeRenderer>& renderer) {
          renderer = TreeRenderer::make(model.species, model.form());
          return renderer != nullptr;
      }) {}

AppDelegate::~AppDelegate() {
    // Jobs still queued may use any field, and the tray icon refers to its menu.
    quitting = true;
    drainServingMainThread(work);
    statusItem.reset();
}

std::shared_ptr<Plant> AppDelegate::selected() const {
    if (plants.empty()) return nullptr;
    if (selectedID) {
        if (auto chosen = plant(*selectedID)) return chosen;
    }
    return plants.front();
}

std::shared_ptr<Plant> AppDelegate::plant(int64_t id) const {
    for (const auto& candidate : plants) {
        if (candidate->id == id) return candidate;
    }
    return nullptr;
}

void AppDelegate::applicationDidFinishLaunching() {
    QScreen* first = firstScreen();
    if (!first) {
        log("nessuno schermo: aspetto");
        screenWait_.start([this] { screenAppeared(); });
        return;
    }

    mirrorDrawingSwitches();
    log("Verdany " + appVersion + ", " + systemVersionText() + ", " + machineModelName());
    // Linux has no Applications folder to move into, so this copy always goes on.

    screen = first;
    QRect frame = first->geometry();
    screenSize = Size{static_cast<double>(frame.width()), static_cast<double>(frame.height())};
    topBar = std::max(0, first->availableGeometry().top() - frame.top());

    GpuProbe gpu = probeGpu();
    if (!gpu.available) {
        if (!gpu.problem.empty()) log("contesto OpenGL non creato: " + gpu.problem);
        log("OpenGL non disponibile");
        terminate();
        return;
    }

    watchScreen();
    setGrowthTunables();
    if (!takeLock()) return;

    loadPlants();
    plantsLoaded = true;
    resumeCycle();
    logLoadSummary();
    // The light pass of every plant goes to the work queue here, before the first scenes.
    for (const auto& plant : plants) modify(plant, std::nullopt, Passage::reset(), false, false, nullptr, nullptr);
    // The gift client starts here.

    createStatusItem();
    startTimers();
    startLeafTimer();
    // Fallen flowers are laid out here, before the first frame.
    scheduleFrame();
    // On a first run the first-run guide opens one second after this.
}

void AppDelegate::screenAppeared() {
    if (!firstScreen()) return;
    screenWait_.stop();
    applicationDidFinishLaunching();
}

bool AppDelegate::takeLock() {
    std::filesystem::path file = store.dir / ".aperta";
    switch (lock_.acquire(file)) {
        case InstanceLock::Outcome::locked:
            return true;
        case InstanceLock::Outcome::heldElsewhere:
        case InstanceLock::Outcome::cannotLock:
            log("un'altra copia di Verdany usa già " + store.dir.string() + ": chiudo questa");
            showAlert(localized("Verdany è già aperta"),
                      localized("Un'altra copia di Verdany sta già curando queste piante. Chiudi quella dal "
                                "menu di Verdany, poi riapri questa."));
            terminate();
            return false;
        case InstanceLock::Outcome::cannotOpen:
            // Without the lock a second copy could write the same store, so this one does not run.
            log("file di blocco " + file.string() + " non apribile (" + lock_.problem() + "): chiudo");
            showAlert(localized("Verdany non può aprire le sue piante"),
                      localizedFormat("Il file di blocco della cartella delle piante (%@) non si apre: %@. "
                                      "Controlla i permessi della cartella, poi riapri Verdany.",
                                      {store.dir.string(), lock_.problem()}));
            terminate();
            return false;
    }
    return false;
}

void AppDelegate::logLoadSummary() {
    std::optional<int64_t> footprint = physicalFootprintBytes();
    double megabytes = footprint ? static_cast<double>(*footprint) / 1048576.0 : -1.0;
    char memory[32];
    std::snprintf(memory, sizeof memory, "%.0f", megabytes);
    std::string descriptions;
    for (const auto& plant : plants) {
        if (!descriptions.empty()) descriptions += "; ";
        descriptions +=
            cFormat("%s: ciclo %lld, %lld nodi", plant->shownName().c_str(),
                    static_cast<long long>(plant->view.cycle), static_cast<long long>(plant->view.alive()));
    }
    log(cFormat("%lld piante caricate (%s); memoria %s MB", static_cast<long long>(plants.size()),
                descriptions.c_str(), memory));
}

void AppDelegate::createStatusItem() {
    statusItem = TrayIcon::create();
    if (!statusItem) {
        log("area di notifica assente: Verdany resta senza icona");
        return;
    }
    statusMenu_ = std::make_unique<QMenu>();
    QObject::connect(statusMenu_->addAction(QString::fromStdString(localized("Esci da Verdany"))),
                     &QAction::triggered, this, [this] { terminate(); });
    statusItem->setMenu(statusMenu_.get());
    statusItem->setToolTip("Verdany");
    statusItem->show();
}

void AppDelegate::startTimers() {
    repeatTimer(30, 5, [this] { report(true); });
    repeatTimer(600, 60, [this] { save(true); });
    if (firstRun) DefaultsStore::standard().set("luceIconeFinder", false);
    if (Prefs::finderIcons()) readIcons();
    repeatTimer(300, 30, [this] {
        if (Prefs::finderIcons() && !screenOffSince) readIcons();
    });
}

void AppDelegate::repeatTimer(double interval, double tolerance, std::function<void()> body) {
    startRepeatingTimer(this, interval, tolerance, std::move(body));
}

void AppDelegate::applicationWillTerminate() {
    if (!plantsLoaded) return;
    quitting = true;
    scheduleFrame();
    // An open garden is ended here, before the save.
    save(false);
    // The save's work-queue job hands its history records on, so the work queue drains first. The
    // main thread goes on serving hand-backs meanwhile, so that no queued job can wait on it forever.
    drainServingMainThread(work);
    drainServingMainThread(historyQueue());
    log("Verdany chiusa");
}

}  // namespace verdany
