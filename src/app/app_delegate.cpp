#include "app/app_delegate.h"

#include <cstdio>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include "app/app_globals.h"
#include "app/store_at_launch.h"
#include "base/atomic_file.h"
#include "base/c_format.h"
#include "base/log.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "desktop/prefs.h"
#include "platform/defaults_store.h"
#include "platform/localization.h"
#include "platform/main_thread.h"
#include "platform/repeating_timer.h"
#include "platform/system_info.h"
#include "platform/tray_icon.h"
#include "render/renderer_probe.h"
#include "store/reference_date.h"

namespace verdany {
namespace {

void showModalAlert(const std::string& message, const std::string& informative) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informative));
    box.exec();
}

}  // namespace

AppDelegate::AppDelegate()
    : clock(referenceNow),
      showAlert(showModalAlert),
      terminate([] { QCoreApplication::quit(); }),
      probeGpu(probeRenderer),
      store(storeAtLaunch()),
      windows(desk, screen, garden, work, [this] { return now(); }),
      scenes({.desk = desk,
              .screen = screen,
              .windows = windows,
              .work = work,
              .jobs = jobs,
              .clock = [this] { return now(); }}),
      time({.desk = desk,
            .screen = screen,
            .windows = windows,
            .garden = garden,
            .work = work,
            .jobs = jobs,
            .clock = [this] { return now(); }}),
      frames(desk, windows, time, garden, [this] { return now(); }),
      saver({.store = store, .desk = desk, .time = time, .work = work}),
      loader({.store = store,
              .desk = desk,
              .screen = screen,
              .windows = windows,
              .scenes = scenes,
              .saver = saver,
              .work = work}) {
    wire();
}

AppDelegate::~AppDelegate() {
    // Jobs still queued may use any object, and the tray icon refers to its menu.
    time.stop();
    frames.stop();
    drainServingMainThread(work);
    statusItem_.reset();
}

void AppDelegate::wire() {
    desk.onOrderChanged = [this] {
        if (GardenHooks* open = garden.open()) {
            open->layoutAll();
            open->refresh();
        } else {
            windows.orderWindows();
        }
        saver.saveIndex();
    };
    scenes.onEdited = [this] {
        rebuildMenu();
        refreshGarden();
        frames.schedule();
    };
    scenes.onCardChanged = [this] { refreshGarden(); };
    time.onClocksChanged = [this] { frames.schedule(); };
    time.onSpeedChanged = [this] {
        if (GardenHooks* open = garden.open()) open->refreshPalette();
        rebuildMenu();
    };
    time.onCycleInstalled = [this] {
        rebuildMenu();
        refreshGarden();
    };
    time.onScreenWoke = [this] { screenChanged(); };
}

void AppDelegate::refreshGarden() {
    if (GardenHooks* open = garden.open()) open->refresh();
}

void AppDelegate::applicationDidFinishLaunching() {
    if (!waitForScreen()) return;
    windows.setUse3D(windows.options().use3D);
    logStartLine();
    // Linux has no Applications folder to move into, so this copy always goes on.
    if (!requireGpu()) return;
    watchScreen();
    setGrowthTunables();
    if (!takeLock()) return;
    removeStaleTemporaries();
    loadPlants();
    firstScenes();
    // FIXME: start the gift client.
    createStatusItem();
    startTimers();
    // FIXME: start the timer of falling leaves and lay out the fallen flowers.
    frames.schedule();
    // FIXME: on a first run, open the first-run guide one second after this.
}

bool AppDelegate::waitForScreen() {
    QScreen* first = firstScreen();
    if (!first) {
        log("nessuno schermo: aspetto");
        screenWait_.start([this] { screenAppeared(); });
        return false;
    }
    screen.use(first);
    return true;
}

void AppDelegate::screenAppeared() {
    if (!firstScreen()) return;
    screenWait_.stop();
    applicationDidFinishLaunching();
}

void AppDelegate::logStartLine() {
    log("Verdany " + appVersion + ", " + systemVersionText() + ", " + machineModelName());
}

bool AppDelegate::requireGpu() {
    GpuProbe gpu = probeGpu();
    if (gpu.available) return true;
    if (!gpu.problem.empty()) log("contesto OpenGL non creato: " + gpu.problem);
    log("OpenGL non disponibile");
    terminate();
    return false;
}

void AppDelegate::watchScreen() {
    QPointer<AppDelegate> self(this);
    screenWatch_ = std::make_unique<ScreenWatch>(
        [self](std::optional<bool> asleep, std::optional<bool> saver) {
            if (self) self->time.setScreen(asleep, saver);
        },
        [self] {
            if (self) self->screenChanged();
        });
    for (const std::string& problem : screenWatch_->problems()) log(problem);
}

// FIXME: set LightField's `foreignShade` and `foreignSpace` from `Prefs::foreignShade` and
// `Prefs::foreignSpace`.
void AppDelegate::setGrowthTunables() {}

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

// Temporary files of writes that a crash or a power cut interrupted. Only this copy, holding the lock,
// may clear them, and only those older than its lock: any newer one belongs to a write under way.
void AppDelegate::removeStaleTemporaries() {
    store.removeStaleTemporaries(lock_.heldSince());
    const std::filesystem::path settings = DefaultsStore::standard().file().parent_path();
    const std::vector<std::string> removed = verdany::removeStaleTemporaries(settings, lock_.heldSince());
    if (!removed.empty())
        log(cFormat("%lld file temporanei di impostazioni non salvate rimossi",
                    static_cast<long long>(removed.size())));
}

void AppDelegate::loadPlants() {
    firstRun = loader.loadPlants();
    plantsLoaded = true;
    time.resumeCycle();
    logLoadSummary();
}

void AppDelegate::firstScenes() {
    // FIXME: queue the light pass of every plant on the work queue before the first scenes.
    for (const auto& plant : desk.plants()) scenes.modify(plant, {.passage = Passage::reset()}, nullptr);
}

void AppDelegate::logLoadSummary() {
    std::optional<int64_t> footprint = physicalFootprintBytes();
    double megabytes = footprint ? static_cast<double>(*footprint) / 1048576.0 : -1.0;
    char memory[32];
    std::snprintf(memory, sizeof memory, "%.0f", megabytes);
    std::string descriptions;
    for (const auto& plant : desk.plants()) {
        if (!descriptions.empty()) descriptions += "; ";
        descriptions += cFormat("%s: ciclo %lld, %lld nodi", plant->shownName().c_str(),
                                static_cast<long long>(plant->shown.view.cycle),
                                static_cast<long long>(plant->shown.view.alive()));
    }
    log(cFormat("%lld piante caricate (%s); memoria %s MB", static_cast<long long>(desk.plants().size()),
                descriptions.c_str(), memory));
}

void AppDelegate::createStatusItem() {
    statusItem_ = TrayIcon::create();
    if (!statusItem_) {
        log("area di notifica assente: Verdany resta senza icona");
        return;
    }
    statusMenu_ = std::make_unique<QMenu>();
    QObject::connect(statusMenu_->addAction(QString::fromStdString(localized("Esci da Verdany"))),
                     &QAction::triggered, this, [this] { terminate(); });
    statusItem_->setMenu(statusMenu_.get());
    statusItem_->setToolTip("Verdany");
    statusItem_->show();
}

void AppDelegate::startTimers() {
    repeatTimer(30, 5, [this] { report(true); });
    repeatTimer(600, 60, [this] { saver.save(true); });
    if (firstRun) Prefs::finderIcons.set(false);
    if (Prefs::finderIcons.get()) readIcons();
    repeatTimer(300, 30, [this] {
        if (Prefs::finderIcons.get() && !time.screenOffSince()) readIcons();
    });
}

// FIXME: read the desktop icons that shade the plants and carry the climbers.
void AppDelegate::readIcons() {}

void AppDelegate::repeatTimer(double interval, double tolerance, std::function<void()> body) {
    startRepeatingTimer(this, interval, tolerance, std::move(body));
}

// FIXME: the 30-second performance report.
void AppDelegate::report(bool /*quiet*/) {}

// FIXME: follow a change of the screens' sizes and arrangement with the plants' light and windows.
void AppDelegate::screenChanged() {}

// FIXME: rebuild the tray menu from the plants and the speed.
void AppDelegate::rebuildMenu() {}

void AppDelegate::applicationWillTerminate() {
    if (!plantsLoaded) return;
    time.stop();
    frames.stop();
    // FIXME: end an open garden here, before the save.
    saver.save(false);
    // The save's work-queue job hands its history records on, so the work queue drains first. The
    // main thread goes on serving hand-backs meanwhile, so that no queued job can wait on it forever.
    drainServingMainThread(work);
    drainServingMainThread(historyQueue());
    log("Verdany chiusa");
}

}  // namespace verdany
