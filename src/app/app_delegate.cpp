#include "app/app_delegate.h"

#include <cstdio>

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include "app/app_globals.h"
#include "app/app_mover.h"
#include "app/gift_link.h"
#include "app/start_handover.h"
#include "app/store_at_launch.h"
#include "app/store_lock.h"
#include "base/atomic_file.h"
#include "base/c_format.h"
#include "base/log.h"
#include "core/light_field.h"
#include "desktop/history_queue.h"
#include "desktop/icon_source_choice.h"
#include "desktop/plant.h"
#include "desktop/prefs.h"
#include "garden/garden.h"
#include "palette/palette.h"
#include "platform/defaults_store.h"
#include "platform/gpu_memory.h"
#include "platform/gpu_texture.h"
#include "platform/localization.h"
#include "platform/main_thread.h"
#include "platform/repeating_timer.h"
#include "platform/system_info.h"
#include "render/plant3d_renderer.h"
#include "render/renderer_probe.h"
#include "render/tree_renderer.h"
#include "store/reference_date.h"

namespace verdany {
namespace {

std::string clockText(double seconds) {
    const auto ms = static_cast<qint64>(std::llround((seconds + referenceDateUnixSeconds) * 1000));
    return QDateTime::fromMSecsSinceEpoch(ms).toString(clockFormat).toStdString();
}

std::optional<DesktopLight::FirstScreen> currentFirstScreen() {
    QScreen* first = firstScreen();
    if (!first) return std::nullopt;
    return DesktopLight::FirstScreen{first, ScreenShape::of(*first)};
}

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
      forwardStart([](const std::filesystem::path& socket, const StartRequest& request) {
          return InstanceChannel::forward(socket, request);
      }),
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
      light({.desk = desk,
             .screen = screen,
             .scenes = scenes,
             .garden = garden,
             .time = time,
             .jobs = jobs,
             .work = work,
             .clock = [this] { return now(); },
             .clockText = clockText,
             .plantsLoaded = [this] { return plantsLoaded; },
             .firstScreen = currentFirstScreen,
             .iconSource = sessionIconSource}),
      frames(desk, windows, time, garden, [this] { return now(); }),
      flowers({.desk = desk, .screen = screen, .windows = windows, .garden = garden, .scenes = scenes}),
      leaves({.desk = desk,
              .windows = windows,
              .garden = garden,
              .time = time,
              .flowers = flowers,
              .work = work,
              .clock = [this] { return now(); }}),
      turning({.desk = desk,
               .windows = windows,
               .scenes = scenes,
               .garden = garden,
               .clock = [this] { return now(); }}),
      emptyPots(desk, screen, garden),
      saver({.store = store, .desk = desk, .time = time, .work = work}),
      loader({.store = store,
              .desk = desk,
              .screen = screen,
              .windows = windows,
              .scenes = scenes,
              .saver = saver,
              .light = light,
              .work = work}),
      gardening({.desk = desk,
                 .screen = screen,
                 .windows = windows,
                 .time = time,
                 .scenes = scenes,
                 .flowers = flowers,
                 .slot = garden,
                 .jobs = jobs,
                 .work = work,
                 .history = historyQueue(),
                 .clock = [this] { return now(); },
                 .lightInputs = [this] { return light.lightInputs(); },
                 .saveAll = [this] { saver.save(false); },
                 .saveIndex = [this] { saver.saveIndex(); },
                 .rebuildMenu = [this] { rebuildMenu(); },
                 .scheduleFrame = [this] { frames.schedule(); },
                 // FIXME: open the developer panel.
                 .showDebugPanel = [] { log("pannello di debug: non c'è ancora"); },
                 .hideDesktopPots = [this] { emptyPots.hide(); },
                 .showDesktopPots = [this] { emptyPots.showOnDesktop(); },
                 .settleTurns = [this] { turning.flush(); },
                 .turning = turning,
                 .confirm = confirm,
                 .addPlant =
                     [this](const Species& species, Point base, const PotKind& pot) {
                         return loader.addPlant(species, base, pot, std::nullopt);
                     },
                 .removePlant = [this](const std::shared_ptr<Plant>& plant) { removal.remove(*plant); },
                 .deleteFolder =
                     [this](const std::shared_ptr<Plant>& plant) {
                         removal.deleteFolder(plant->uid, plant->history);
                     },
                 .putAside = [this](const std::shared_ptr<Plant>& plant) { aside.putAside(plant); },
                 .asidePlants = [this] { return aside.list(); },
                 .takeOut = [this](const PlantState& state, Point at,
                                   std::optional<EmptyPot> into) { return aside.takeOut(state, at, into); },
                 .makePalette = [this](Garden& garden) { return makePalette(garden); },
                 .stage = &stage}),
      removal({.desk = desk,
               .store = store,
               .flowers = flowers,
               .garden = garden,
               .light = light,
               .work = work,
               .confirm = confirm,
               .saveIndex = [this] { saver.saveIndex(); },
               .pointer = [] { return QCursor::pos(); },
               .held = [this](int64_t id) { return gardening.gardener().busy(id); }}),
      care({.desk = desk, .scenes = scenes, .light = light}),
      aside({.desk = desk,
             .store = store,
             .work = work,
             .history = historyQueue(),
             .saveIndex = [this] { saver.saveIndex(); },
             .refreshGarden = [this] { refreshGarden(); },
             .clock = [this] { return now(); },
             .stateNow = PlantSaver::stateNow,
             .mayLeave = [this](const Plant& plant) { return removal.mayTakeAway(plant); },
             .removePlant = [this](Plant& plant) { removal.remove(plant); },
             .reloadShelf =
                 [this] {
                     if (Garden* open = gardening.garden(); open && open->palette())
                         open->palette()->reloadYourPlants();
                 },
             .loadPlant = [this](const PlantState& state, Point at) { return loader.loadPlant(state, at); },
             .lightNewPlant = [this](const std::shared_ptr<Plant>& plant) { light.lightNewPlant(plant); },
             .showPlant =
                 [this](const std::shared_ptr<Plant>& plant, const std::string& text) {
                     scenes.modify(plant, {.message = text, .passage = Passage::reset(), .newRenderer = true},
                                   nullptr);
                 },
             .restack = [this] { restack(); },
             .pushUndo = [this](GardenAction action) { gardening.undoStack().push(std::move(action)); },
             .groupUndo = [this](size_t last) { gardening.undoStack().group(last); },
             .repot = [this](const std::shared_ptr<Plant>& plant,
                             int64_t pot) { gardening.pots().repot(plant, pot); }}),
      updates({.clock = [this] { return now(); },
               .tell = [this](const std::string& title, const std::string& text) { rooms.tell(title, text); },
               .guideRunning = [this] { return rooms.guideRunning(); }}) {
    wire();
}

AppDelegate::~AppDelegate() {
    // Jobs still queued may use any object.
    time.stop();
    frames.stop();
    drainServingMainThread(work);
}

void AppDelegate::wire() {
    desk.onPlantsChanged = [this] { rebuildMenu(); };
    // FIXME: refresh the developer panel's values when the selection changes.
    desk.onSelectionChanged = [this] { refreshGarden(); };
    // The pots' windows follow the desk wherever the pots come from: the launch, a screen change, the
    // garden.
    desk.onEmptyPotsChanged = [this] {
        emptyPots.showOnDesktop();
        refreshGarden();
    };
    desk.onOrderChanged = [this] {
        restack();
        saver.saveIndex();
    };
    scenes.onEdited = [this] {
        rebuildMenu();
        refreshGarden();
        frames.schedule();
    };
    scenes.onCardChanged = [this] { refreshGarden(); };
    scenes.onViewChanged = [this](Plant& plant) { flowers.update(plant, {.initial = false}); };
    time.onViewChanged = [this](Plant& plant) { flowers.update(plant, {.initial = false}); };
    windows.onWindowsOrdered = [this] { flowers.standInFront(); };
    time.onClocksChanged = [this] { frames.schedule(); };
    time.onSpeedChanged = [this] {
        if (GardenHooks* open = garden.open()) open->refreshPalette();
        rebuildMenu();
    };
    time.onCycleInstalled = [this] {
        rebuildMenu();
        refreshGarden();
    };
    time.onScreenWoke = [this] { light.screenChanged(); };
    statusMenu.onCommand = [this](MenuCommand command) { runMenuCommand(command); };
    statusMenu.onClick = [this] { statusClicked(); };
    updates.onReadyChanged = [this] { rebuildMenu(); };
    time.onTimeResumed = [this] {
        if (plantsLoaded && Prefs::finderIcons.get()) light.readIconsOlderThan(300);
    };
    light.onEmptyPotsMoved = [this] { saver.saveIndex(); };
    saver.onFailuresChanged = [this] { saveWarning.update(saver.failures()); };
    light.onEndGardening = [this] { gardening.endEditing(); };
    // FIXME: refresh the developer panel's icon status.
}

void AppDelegate::refreshGarden() {
    if (GardenHooks* open = garden.open()) open->refresh();
}

void AppDelegate::restack() {
    if (GardenHooks* open = garden.open()) {
        open->layoutAll();
        open->refresh();
    } else {
        windows.orderWindows();
    }
}

// FIXME: open the guide at the section itself, once the guide panel shows sections.
void AppDelegate::openGuide(const std::string& section) {
    log("guida alla sezione " + section);
    rooms.openPanel(AppPanelKind::guide);
}

std::unique_ptr<PaletteHooks> AppDelegate::makePalette(Garden& open) {
    return std::make_unique<Palette>(
        Palette::Services{.garden = open,
                          .desk = desk,
                          .time = time,
                          .screen = screen,
                          .aside = aside,
                          .confirm = confirm,
                          .clock = [this] { return now(); },
                          .endEditing = [this] { gardening.endEditing(); },
                          .undo = [this] { gardening.undo().undoLast(); },
                          .autoCareOn = [this] { return care.autoCareOn(); },
                          .setAutoCare = [this](bool on) { care.setAutoCare(on); },
                          .gentleOn = [this] { return care.gentleOn(); },
                          .setGentle = [this](bool on) { care.setGentle(on); },
                          .deletePlant = [this](int64_t id) { removal.deletePlant(id); },
                          .callGardener = [this](int64_t id) { gardening.gardener().callGardener(id); },
                          .thumbnails = &thumbnails,
                          .stage = &stage,
                          .tips = &tips});
}

void AppDelegate::applicationDidFinishLaunching() {
    if (!waitForScreen()) return;
    windows.setUse3D(windows.options().use3D);
    logStartLine();
    if (AppMover::moveIfNeeded()) return;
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
    startFalls();
    frames.schedule();
    // FIXME: on a first run, open the first-run guide one second after this.
    openLinks(launchLinks);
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
            if (!self) return;
            self->light.screenChanged();
            // A screen that moved or changed its density moves or redraws the pots that stayed put.
            self->emptyPots.showOnDesktop();
        });
    for (const std::string& problem : screenWatch_->problems()) log(problem);
}

void AppDelegate::setGrowthTunables() {
    LightField::foreignShade = Prefs::foreignShade.get();
    LightField::foreignSpace = Prefs::foreignSpace.get();
}

bool AppDelegate::takeLock() {
    std::filesystem::path file = store.dir / ".aperta";
    switch (lockStore(lock_, file)) {
        case InstanceLock::Outcome::locked:
            listenForCopies(file);
            return true;
        case InstanceLock::Outcome::heldElsewhere:
        case InstanceLock::Outcome::cannotLock:
            log("un'altra copia di Verdany usa già " + store.dir.string() + ": chiudo questa");
            if (handOverToRunningCopy()) {
                terminate();
                return false;
            }
            showAlert(localized("Verdany è già aperta"),
                      localized("Un'altra copia di Verdany sta già curando queste piante. Chiudi quella dal "
                                "menu di Verdany, poi riapri questa."));
            terminate();
            return false;
        case InstanceLock::Outcome::cannotOpen:
        case InstanceLock::Outcome::link:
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

// What this start was asked to do goes to the running copy, which has no other way to hear of it: the
// links it was started with, or for a plain start the wish to see the menu.
bool AppDelegate::handOverToRunningCopy() {
    return handOverStart(InstanceChannel::socketFor(store.dir / ".aperta"), launchLinks, forwardStart);
}

void AppDelegate::listenForCopies(const std::filesystem::path& lockFile) {
    const std::filesystem::path socket = InstanceChannel::socketFor(lockFile);
    if (!channel_.listen(socket, [this](const StartRequest& request) { receiveStart(request); })) {
        log("canale per le altre copie non aperto su " + socket.string() + " (" + channel_.problem() +
            "): un secondo avvio non arriva a questa copia");
    }
}

void AppDelegate::receiveStart(const StartRequest& request) {
    log("un'altra copia chiede di " + describeStartRequest(request));
    if (request.links.empty()) {
        statusMenu.popUp();
    } else {
        openLinks(request.links);
    }
}

void AppDelegate::openLinks(const std::vector<std::string>& links) {
    for (const std::string& link : links) {
        if (std::optional<std::string> code = giftLinkCode(link)) {
            rooms.openGiftLink(*code);
        } else {
            log("link ignorato: " + linkForLog(link));
        }
    }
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
    // The work queue is serial: the light pass runs before every first scene.
    light.lightAtLaunch();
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
    rebuildMenu();
    statusMenu.show();
    updates.start();
}

void AppDelegate::startTimers() {
    repeatTimer(30, 5, [this] { report(true); });
    repeatTimer(600, 60, [this] { saver.save(true); });
    if (firstRun) Prefs::finderIcons.set(false);
    if (Prefs::finderIcons.get()) light.readIcons();
    repeatTimer(300, 30, [this] {
        if (Prefs::finderIcons.get() && !time.screenOffSince()) light.readIcons();
    });
}

void AppDelegate::startFalls() {
    leaves.start();
    for (const auto& plant : desk.plants()) flowers.update(*plant, {.initial = true});
}

void AppDelegate::repeatTimer(double interval, double tolerance, std::function<void()> body) {
    startRepeatingTimer(this, interval, tolerance, std::move(body));
}

void AppDelegate::report(bool quiet) {
    ReportFigures figures{.now = now(),
                          .plants = static_cast<int64_t>(desk.plants().size()),
                          .memoryBytes = physicalFootprintBytes(),
                          .speed = time.speed().label};
    // Without a driver that reports its memory, what the plants hold on the GPU is counted instead.
    int64_t held = 0;
    for (const auto& plant : desk.plants()) {
        PlantGpuMemory memory{.label = plant->shownName()};
        if (plant->shown.renderer) {
            const TreeRenderer::Stats stats = plant->shown.renderer->takeStats();
            figures.frames += stats.frames;
            figures.gpuMs += stats.gpuMs;
            const TreeRenderer::GpuBytes bytes = plant->shown.renderer->gpuBytes();
            memory.buffers = static_cast<int64_t>(bytes.buffers);
            memory.full = static_cast<int64_t>(bytes.full);
            memory.texture = static_cast<int64_t>(bytes.texture);
        }
        if (plant->shown.renderer3) {
            const Plant3DRenderer::Stats stats = plant->shown.renderer3->takeStats();
            figures.frames += stats.frames;
            figures.gpuMs += stats.gpuMs;
        }
        held += memory.buffers + memory.texture;
        if (plant->shown.frameTarget)
            held += static_cast<int64_t>(plant->shown.frameTarget->allocatedBytes());
        figures.perPlant.push_back(std::move(memory));
    }
    figures.gpuBytes = gpuMemoryInUse().value_or(held);
    ReportOutcome outcome = performanceReport(figures, reportClock_, quiet);
    reportClock_ = outcome.clock;
    for (const std::string& line : outcome.lines) log(line);
}

void AppDelegate::setFps(double fps) {
    Prefs::maxFps.set(fps);
    windows.setPacing(windows.options().sharp, fps);
    // "Without a cap" is what people and tests read in the log, although 0 stands for the standard cap.
    log(fps > 0 ? cFormat("al massimo %.0f aggiornamenti al secondo", fps) : "aggiornamenti senza tetto");
    // FIXME: refresh the debug panel's values.
    frames.schedule();
}

void AppDelegate::setRetina(bool on) {
    Prefs::retina.set(on);
    windows.setPacing(on, windows.options().maxFps);
    for (const auto& plant : desk.plants()) windows.layoutLayers(*plant);
    if (GardenHooks* open = garden.open()) open->layoutAll();
    windows.redrawAll();
    rebuildMenu();
    // FIXME: refresh the debug panel's values.
}

void AppDelegate::rebuildMenu() {
    MenuFacts facts{.gardening = garden.open() != nullptr, .readyVersion = updates.readyVersion()};
    for (const auto& plant : desk.plants()) facts.plantDays.push_back(plant->info().days);
    statusMenu.rebuild(MenuState::of(facts));
}

void AppDelegate::runMenuCommand(MenuCommand command) {
    switch (command) {
        case MenuCommand::separator:
            break;
        case MenuCommand::restartForUpdate:
            updates.restartNow();
            break;
        case MenuCommand::showAbout:
            rooms.openPanel(AppPanelKind::about);
            break;
        case MenuCommand::checkForUpdates:
            updates.checkNow();
            break;
        case MenuCommand::showSettings:
            rooms.openPanel(AppPanelKind::settings);
            break;
        case MenuCommand::showGuideIndex:
            rooms.openPanel(AppPanelKind::guide);
            break;
        case MenuCommand::showGuide:
            // A guide that runs already goes on undisturbed.
            rooms.closePanels();
            if (!rooms.guideRunning()) rooms.startGuide();
            break;
        case MenuCommand::showCredits:
            rooms.openPanel(AppPanelKind::credits);
            break;
        case MenuCommand::quit:
            terminate();
            break;
    }
}

void AppDelegate::statusClicked() {
    if (gardening.garden()) {
        gardening.endEditing();
    } else {
        gardening.startEditing();
    }
}

void AppDelegate::applicationWillTerminate() {
    if (!plantsLoaded) return;
    time.stop();
    frames.stop();
    gardening.endEditing();
    saver.save(false);
    // The save's work-queue job hands its history records on, so the work queue drains first. The
    // main thread goes on serving hand-backs meanwhile, so that no queued job can wait on it forever.
    drainServingMainThread(work);
    drainServingMainThread(historyQueue());
    log("Verdany chiusa");
}

}  // namespace verdany
