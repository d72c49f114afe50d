/*
 * Builds the desktop application from its owners (plants, windows, light, time, gifts, panels) and
 * joins them through references and callbacks. The constructor makes the objects and wire() turns
 * their change events into refreshes, saves and frames; applicationDidFinishLaunching() then takes
 * the store's lock, loads the plants and starts the timers. Commands come from the tray menu, the
 * garden's palette, the panels and links handed over by a second copy. Work on files goes through
 * the work queue and then the history queue, and plantsLoaded_ decides whether quitting saves
 * anything.
 */
#include "app/app_delegate.h"

#include <cstdio>

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include "app/app_globals.h"
#include "app/app_mover.h"
#include "app/app_prefs.h"
#include "app/build_commit.h"
#include "app/data_erasure.h"
#include "app/gift_link.h"
#include "app/log_file.h"
#include "app/start_handover.h"
#include "app/store_at_launch.h"
#include "app/store_lock.h"
#include "base/atomic_file.h"
#include "base/c_format.h"
#include "base/log.h"
#include "desktop/history_queue.h"
#include "desktop/icon_source_choice.h"
#include "desktop/plant.h"
#include "desktop/prefs.h"
#include "desktop/stored_thumbnail.h"
#include "diagnostics/data_history_export.h"
#include "garden/garden.h"
#include "garden/garden_window.h"
#include "palette/palette.h"
#include "panels/app_language.h"
#include "platform/localization.h"
#include "platform/login_item.h"
#include "platform/main_thread.h"
#include "platform/repeating_timer.h"
#include "platform/resource_folder.h"
#include "platform/reveal_file.h"
#include "platform/settings.h"
#include "platform/share_sheet.h"
#include "platform/system_info.h"
#include "platform/tray_icon.h"
#include "render/plant_thumbnail.h"
#include "render/renderer_probe.h"
#include "store/reference_date.h"
#include "timelapse-panel/fake_icons.h"
#include "timelapse-panel/share_menu.h"
#include "timelapse/time_lapse_plant.h"

namespace verdany {
namespace {

std::string clockText(double seconds) {
    const auto ms = static_cast<qint64>(std::llround((seconds + referenceDateUnixSeconds) * 1000));
    return QDateTime::fromMSecsSinceEpoch(ms).toString(clockFormat).toStdString();
}

// Pictures handed on to other applications live in the user's runtime folder, which the session clears,
// else in the cache; the time-lapse panel removes them at quit.
std::filesystem::path sharedPhotoFolder() {
    QString root = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (root.isEmpty()) root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // With neither folder available the result is an empty path, not a relative "verdany-foto"
    // that would land in the current directory.
    if (root.isEmpty()) return {};
    return std::filesystem::path(root.toStdString()) / "verdany-foto";
}

std::optional<DesktopLight::FirstScreen> currentFirstScreen() {
    QScreen* first = firstScreen();
    if (!first) return std::nullopt;
    return DesktopLight::FirstScreen{first, ScreenShape::of(*first)};
}

// exec() runs its own event loop and returns once the box is closed, so the caller's next step,
// such as quitting, waits for the user.
void showModalAlert(const std::string& message, const std::string& informative) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informative));
    box.exec();
}

// A gift picture of a desktop plant at `px` pixels, drawn on the work queue from its model and light.
std::optional<std::string> giftPicturePNG(const std::shared_ptr<Plant>& plant, int px) {
    // A plant without a pot kind leaves this empty and is drawn without a pot. The plant's id is
    // the seed, so the same plant gives the same seed each time its picture is made.
    std::optional<ThumbnailPot> pot;
    if (const std::optional<PotKind> kind = thumbnailPot(*plant))
        pot = ThumbnailPot{.kind = *kind, .seed = plant->id};
    const std::optional<QByteArray> png =
        plantThumbnailPNG(plant->growth.model, plant->growth.light, plant->shown.renderer.get(), pot, px);
    if (!png) return std::nullopt;
    return png->toStdString();
}

}  // namespace

// The effects that reach outside the object (clock, alert, quit, GPU probe, hand-over to another
// copy) are gathered here, so a caller can pass its own functions and run the start sequence
// without a dialog or a real quit.
AppDelegate::Effects AppDelegate::Effects::standard() {
    return {.clock = referenceNow,
            .showAlert = showModalAlert,
            .terminate = [] { QCoreApplication::quit(); },
            .probeGpu = probeRenderer,
            .forwardStart =
                [](const std::filesystem::path& socket, const StartRequest& request) {
                    return InstanceChannel::forward(socket, request);
                }};
}

// Members are built in the order the class declares them, whatever the order written here. Several
// lambdas name members built later: gardening_ reaches removal_ and aside_, and panels_ reaches
// giftPanel_. Such a callback may therefore be called only once construction is over, and an owner
// must not call one from its own constructor. References are taken in the same way, so moving a
// member in the class needs a look at who uses it while being built.
AppDelegate::AppDelegate(Settings& settings, Effects effects)
    : settings_(settings),
      effects_(std::move(effects)),
      store_(storeAtLaunch()),
      tips_({.stage = &stage_,
             .clock = [this] { return now(); },
             .pointer = [] { return QCursor::pos(); },
             .helpOn = [this] { return settings_.get(Prefs::infoTips); },
             .openGuide = [this](const std::string& section) { openGuide(section); }}),
      windows_(desk_, screen_, garden_, work_, settings_, [this] { return now(); }),
      scenes_({.desk = desk_,
               .screen = screen_,
               .windows = windows_,
               .work = work_,
               .jobs = jobs_,
               .clock = [this] { return now(); }}),
      time_({.desk = desk_,
             .screen = screen_,
             .windows = windows_,
             .garden = garden_,
             .work = work_,
             .jobs = jobs_,
             .settings = settings_,
             .clock = [this] { return now(); }}),
      light_({.desk = desk_,
              .screen = screen_,
              .scenes = scenes_,
              .garden = garden_,
              .time = time_,
              .jobs = jobs_,
              .work = work_,
              .settings = settings_,
              .clock = [this] { return now(); },
              .clockText = clockText,
              .plantsLoaded = [this] { return plantsLoaded_; },
              .firstScreen = currentFirstScreen,
              .iconSource = sessionIconSource}),
      frames_(desk_, windows_, time_, garden_, [this] { return now(); }),
      flowers_({.desk = desk_, .screen = screen_, .windows = windows_, .garden = garden_, .scenes = scenes_}),
      leaves_({.desk = desk_,
               .windows = windows_,
               .garden = garden_,
               .time = time_,
               .flowers = flowers_,
               .work = work_,
               .clock = [this] { return now(); }}),
      turning_({.desk = desk_,
                .windows = windows_,
                .scenes = scenes_,
                .garden = garden_,
                .clock = [this] { return now(); }}),
      emptyPots_(desk_, screen_, garden_),
      saver_({.store = store_, .desk = desk_, .time = time_, .work = work_}),
      loader_({.store = store_,
               .desk = desk_,
               .screen = screen_,
               .windows = windows_,
               .scenes = scenes_,
               .light = light_,
               .work = work_,
               .saveIndex = [this] { saver_.saveIndex(); },
               .failures = saver_.sharedFailures()}),
      gardening_({.desk = desk_,
                  .screen = screen_,
                  .windows = windows_,
                  .time = time_,
                  .scenes = scenes_,
                  .flowers = flowers_,
                  .slot = garden_,
                  .jobs = jobs_,
                  .work = work_,
                  .history = historyQueue(),
                  .settings = settings_,
                  .clock = [this] { return now(); },
                  .lightInputs = [this] { return light_.lightInputs(); },
                  .saveAll = [this] { saver_.save(false); },
                  .saveIndex = [this] { saver_.saveIndex(); },
                  .rebuildMenu = [this] { rebuildMenu(); },
                  .scheduleFrame = [this] { frames_.schedule(); },
                  .showDebugPanel = [this] { showPanel(); },
                  .overDebugPanel =
                      [this](QPoint global) {
                          // The panel exists only after it was first shown, so the pointer is
                          // tested before its geometry. A panel that is hidden never counts as
                          // being under the pointer.
                          return panel_ && panel_->isVisible() && panel_->frameGeometry().contains(global);
                      },
                  .begun =
                      [this] {
                          // The garden's window exists by now, so an open panel can be tied to it
                          // and raised; before this point there was nothing to stand over.
                          placePanelLevel();
                          refreshPanel();
                      },
                  .hideDesktopPots = [this] { emptyPots_.hide(); },
                  .showDesktopPots = [this] { emptyPots_.showOnDesktop(); },
                  .settleTurns = [this] { turning_.flush(); },
                  .turning = turning_,
                  .confirm = confirm_,
                  .addPlant =
                      [this](const Species& species, Point base, const PotKind& pot) {
                          return loader_.addPlant(species, base, pot, std::nullopt);
                      },
                  .removePlant = [this](const std::shared_ptr<Plant>& plant) { removal_.remove(*plant); },
                  .deleteFolder =
                      [this](const std::shared_ptr<Plant>& plant) {
                          removal_.deleteFolder(plant->uid, plant->history);
                      },
                  .putAside = [this](const std::shared_ptr<Plant>& plant) { aside_.putAside(plant); },
                  .asidePlants = [this] { return aside_.list(); },
                  .takeOut = [this](const PlantState& state, Point at,
                                    std::optional<EmptyPot> into) { return aside_.takeOut(state, at, into); },
                  .makePalette = [this](Garden& garden) { return makePalette(garden); },
                  .closing =
                      [this] {
                          panels_.close();
                          timeLapse_.close();
                      },
                  .stage = &stage_}),
      removal_({.desk = desk_,
                .store = store_,
                .flowers = flowers_,
                .windows = windows_,
                .garden = garden_,
                .light = light_,
                .work = work_,
                .confirm = confirm_,
                .saveIndex = [this] { saver_.saveIndex(); },
                .pointer = [] { return QCursor::pos(); },
                .held = [this](int64_t id) { return gardening_.gardener().busy(id); }}),
      care_({.desk = desk_, .scenes = scenes_, .light = light_, .settings = settings_}),
      aside_({.desk = desk_,
              .store = store_,
              .work = work_,
              .history = historyQueue(),
              .saveIndex = [this] { saver_.saveIndex(); },
              .refreshGarden = [this] { refreshGarden(); },
              .clock = [this] { return now(); },
              .stateNow = PlantSaver::stateNow,
              .mayLeave = [this](const Plant& plant) { return removal_.mayTakeAway(plant); },
              .removePlant = [this](Plant& plant) { removal_.remove(plant); },
              .reloadShelf = [this] { reloadAsideShelf(); },
              .loadPlant = [this](const PlantState& state, Point at) { return loader_.loadPlant(state, at); },
              .lightNewPlant = [this](const std::shared_ptr<Plant>& plant) { light_.lightNewPlant(plant); },
              .showPlant =
                  [this](const std::shared_ptr<Plant>& plant, const std::string& text) {
                      scenes_.modify(plant,
                                     {.message = text, .passage = Passage::reset(), .newRenderer = true},
                                     nullptr);
                  },
              .restack = [this] { restack(); },
              .pushUndo = [this](GardenAction action) { gardening_.undoStack().push(std::move(action)); },
              .groupUndo = [this](size_t last) { gardening_.undoStack().group(last); },
              .repot = [this](const std::shared_ptr<Plant>& plant,
                              int64_t pot) { gardening_.pots().repot(plant, pot); }}),
      panels_({.stage = &stage_,
               .confirm = confirm_,
               .gardenWindow = [this]() -> QWidget* {
                   // A null parent tells the panels that no garden is open, and they must cope
                   // with that, because they can also be opened from the tray menu.
                   Garden* open = gardening_.garden();
                   return open ? &open->window() : nullptr;
               },
               .pointer = [] { return QCursor::pos(); },
               .about = {.version = appVersion, .commit = buildCommit(), .icon = TrayIcon::treeGlyph()},
               .settings = {.settings = settings_,
                            .confirm = confirm_,
                            .login = LoginItem::standard(),
                            .language = [this] { return AppPrefs::language(settings_); },
                            .relaunch = [this](AppLanguage language) { relaunch(language); },
                            .exportLog = [this] { logExport_.exportLog(); },
                            .deleteAllData = [this] { deleteAllData(); }},
               .giftBody = [this] { return giftPanel_.giftBody(); }}),
      logExport_({.work = work_,
                  .history = historyQueue(),
                  .log = LogFile::shared(),
                  .stage = &stage_,
                  .store = store_.dir,
                  .closePanels = [this] { panels_.close(); },
                  .endGardening =
                      [this] {
                          // The result says whether gardening was really ended, so the export can
                          // tell a garden that it closed from one that was not open.
                          if (!gardening_.garden()) return false;
                          gardening_.endEditing();
                          return true;
                      },
                  .plantsLoaded = [this] { return plantsLoaded_; },
                  .saveAll = [this] { saver_.save(false); },
                  .facts = [this] { return supportFacts(); },
                  .reveal = [](const std::filesystem::path& file) { verdany::revealFile(file); }}),
      gifts_({.settings = settings_,
              .store = store_,
              .work = work_,
              .history = historyQueue(),
              .desk = desk_,
              .removal = removal_,
              .aside = aside_,
              .stage = &stage_,
              // Beside the settings file, never in it: a file of its own that only the user may read.
              .credential = GiftCredential(settings_.file().parent_path() / "regali.credenziale"),
              .plantsLoaded = [this] { return plantsLoaded_; },
              .stateNow = PlantSaver::stateNow,
              .flyAway = [this](const std::string& uid) { flyAway_.flyAway(uid); },
              .reloadShelf = [this] { reloadAsideShelf(); },
              .saveIndex = [this] { saver_.saveIndex(); },
              .screenWidth = [this] { return screen_.size().width; },
              // A tray program has no window to raise: the bubble or panel that follows comes in front.
              .activate = [] {},
              .language = appLanguage,
              .picture = giftPicturePNG,
              .clock = [this] { return now(); }}),
      flyAway_({.desk = desk_,
                .removal = removal_,
                .gardening = gardening_,
                .reloadShelf = [this] { reloadAsideShelf(); }}),
      giftPanel_({.gifts = gifts_,
                  .desk = desk_,
                  .close = [this] { panels_.close(); },
                  .open = [this] { return panels_.kind() == AppPanelKind::gift; },
                  .reopen = [this] { panels_.open(AppPanelKind::gift, true); }}),
      updates_(
          {.settings = settings_,
           .clock = [this] { return now(); },
           .tell = [this](const std::string& title, const std::string& text) { rooms_.tell(title, text); },
           .guideRunning = [this] { return guide_ != nullptr; }}),
      timeLapse_(
          {.stage = &stage_,
           .loadChoice = [this] { return AppPrefs::timeLapse(settings_); },
           .saveChoice = [this](const TimeLapseChoice& choice) { AppPrefs::setTimeLapse(settings_, choice); },
           .closeUtilityPanels = [this] { panels_.close(); },
           .gardenWindow = [this]() -> QWidget* {
               Garden* open = gardening_.garden();
               return open ? &open->window() : nullptr;
           },
           .screenSize = [this]() -> std::optional<Size> {
               // Until waitForScreen() has found a screen there is no size to give, and an empty
               // answer says so where a zero size would look like a real one.
               if (!screen_.screen()) return std::nullopt;
               return screen_.size();
           },
           .debugPanelShown = [this] { return panel_ && panel_->isVisible(); },
           .iconPicture = themeIconPicture,
           .reveal = [this](const std::filesystem::path& file) { revealFile(file); },
           .share = [this](std::vector<std::filesystem::path> files,
                           QWidget* anchor) { shareFiles(std::move(files), anchor); },
           .exportHistory =
               [this](const std::filesystem::path& folder, FrameTimes times,
                      const std::filesystem::path& destination) {
                   exportHistory(folder, std::move(times), destination);
               },
           .sharedPhotos = sharedPhotoFolder()}),
      reporter_({.desk = desk_, .time = time_, .clock = [this] { return now(); }}) {
    // The callbacks go in last, when every member they capture through `this` has been built.
    wire();
}

AppDelegate::~AppDelegate() {
    // A guide's tick would work on the objects while the queue drains.
    guide_.reset();
    // Jobs still queued may use any object.
    time_.stop();
    // Time and frames stop before the drain, since either could otherwise queue new work behind
    // the jobs being waited for.
    frames_.stop();
    drainServingMainThread(work_);
    // The panel goes before the owners it reads; closing it no longer concerns the time-lapse panel.
    if (panel_) panel_->onShownChanged = nullptr;
    // Panel and guide hold references to the members, so both are destroyed here in the body,
    // while all the members still exist.
    panel_.reset();
}

// The owners announce their changes through these callbacks and do not know who listens; what must
// follow a change is decided here. The handlers assume that the garden and the debug panel may be
// absent, which refreshGarden() and refreshPanel() test themselves.
void AppDelegate::wire() {
    desk_.onPlantsChanged = [this] {
        rebuildMenu();
        refreshPanel();
    };
    desk_.onSelectionChanged = [this] {
        refreshGarden();
        refreshPanel();
    };
    // The pots' windows follow the desk wherever the pots come from: the launch, a screen change, the
    // garden.
    desk_.onEmptyPotsChanged = [this] {
        emptyPots_.showOnDesktop();
        refreshGarden();
    };
    // A new order has to show at once and also survive a restart, so the windows are restacked and
    // the index is saved.
    desk_.onOrderChanged = [this] {
        restack();
        saver_.saveIndex();
    };
    // A cycle that time_ still holds back is installed before a new scene goes in, so the scene
    // does not replace a state that was never shown.
    scenes_.beforeInstall = [this] { time_.installHeldCycle(); };
    scenes_.onEdited = [this] {
        rebuildMenu();
        refreshGarden();
        refreshPanel();
        frames_.schedule();
    };
    scenes_.onCardChanged = [this] {
        refreshGarden();
        refreshPanel();
    };
    scenes_.onViewChanged = [this](Plant& plant) { flowers_.update(plant, {.initial = false}); };
    time_.onViewChanged = [this](Plant& plant) { flowers_.update(plant, {.initial = false}); };
    windows_.onWindowsOrdered = [this] { flowers_.standInFront(); };
    time_.onClocksChanged = [this] { frames_.schedule(); };
    time_.onSpeedChanged = [this] {
        // Only the palette shows the speed inside the garden, so it is refreshed alone here,
        // without the whole garden.
        if (GardenHooks* open = garden_.open()) open->refreshPalette();
        rebuildMenu();
        refreshPanel();
    };
    time_.onCycleInstalled = [this] {
        rebuildMenu();
        refreshGarden();
        refreshPanel();
    };
    time_.onScreenWoke = [this] { light_.screenChanged(); };
    statusMenu_.onCommand = [this](MenuCommand command) { runMenuCommand(command); };
    statusMenu_.onClick = [this] { statusClicked(); };
    updates_.onReadyChanged = [this] { rebuildMenu(); };
    gifts_.onSignedIn = [this] { giftPanel_.signedIn(); };
    time_.onTimeResumed = [this] {
        // The flag keeps a resume from reading icons before the plants are loaded, and again after
        // deleteAllData() has cleared it. The age limit spares a new read when the last one is
        // recent.
        if (plantsLoaded_ && settings_.get(Prefs::finderIcons)) light_.readIconsOlderThan(300);
    };
    light_.onEmptyPotsMoved = [this] { saver_.saveIndex(); };
    // The light of the icons follows its switch at once, wherever it was turned.
    iconLightHeard_ = settings_.listen(Prefs::finderIcons, [this](bool on) {
        if (!on) {
            log("luce dalle icone: spenta");
        } else if (plantsLoaded_) {
            light_.readIcons();
        }
    });
    saver_.onFailuresChanged = [this] { saveWarning_.update(saver_.failures()); };
    light_.onEndGardening = [this] { gardening_.endEditing(); };
    light_.onIconStatusChanged = [this] { refreshPanel(); };
    windows_.onFpsChanged = [this] {
        frames_.schedule();
        refreshPanel();
    };
    windows_.onRetinaChanged = [this] {
        rebuildMenu();
        refreshPanel();
    };
}

void AppDelegate::refreshPanel() {
    // The panel is made on first use, so most refreshes find none and end here.
    if (panel_) panel_->refreshValues(false);
}

std::unique_ptr<DebugPanel> AppDelegate::makePanel() {
    auto panel = std::make_unique<DebugPanel>(
        DebugPanel::Services{.desk = desk_,
                             .time = time_,
                             .windows = windows_,
                             .scenes = scenes_,
                             .light = light_,
                             .care = care_,
                             .flowers = flowers_,
                             .leaves = leaves_,
                             .turning = turning_,
                             .garden = garden_,
                             .jobs = jobs_,
                             .settings = settings_,
                             .clock = [this] { return now(); },
                             .guideRunning = [this] { return guide_ != nullptr; },
                             .startGuide = [this] { startGuide(); },
                             .reopen = [this](QRect frame) { reopenPanel(frame); }});
    // The time-lapse panel asks through debugPanelShown whether this panel is visible, so it has
    // to look again each time that changes.
    panel->onShownChanged = [this] { timeLapse_.refreshExport(); };
    return panel;
}

void AppDelegate::showPanel() {
    // The panel is made once and then reused. Its place at the top left is set only when it is
    // made, so a panel the user has moved comes back where it was left.
    if (!panel_) {
        panel_ = makePanel();
        if (QScreen* screen = screen_.screen()) panel_->move(screen->availableGeometry().topLeft());
    }
    placePanelLevel();
    panel_->makeKeyAndOrderFront();
    timeLapse_.refreshExport();
}

void AppDelegate::placePanelLevel() {
    if (!panel_) return;
    // A window transient for the garden's stands over it under the window manager, as the palette does.
    Garden* open = gardening_.garden();
    // winId() makes Qt create the native window. Without it windowHandle() is null for a panel
    // that was never shown, and the transient parent could not be set.
    panel_->winId();
    if (QWindow* handle = panel_->windowHandle())
        handle->setTransientParent(open ? open->window().windowHandle() : nullptr);
    if (open && panel_->isVisible()) panel_->raise();
}

void AppDelegate::reopenPanel(QRect frame) {
    // The old panel runs the control that asked for this; it goes once that has returned.
    QTimer::singleShot(0, this, [this, frame] {
        if (panel_) {
            // Moving the old panel out leaves panel_ empty, so showPanel() below builds a new one
            // where it would otherwise show the old one again.
            std::unique_ptr<DebugPanel> old = std::move(panel_);
            // The callback is cut before close() and the export is refreshed by hand afterwards,
            // when panel_ is already empty and debugPanelShown answers false.
            old->onShownChanged = nullptr;
            old->close();
            timeLapse_.refreshExport();
            // Ownership passes to Qt's event loop, which deletes the widget once control has
            // returned there.
            old.release()->deleteLater();
        }
        showPanel();
        // A new panel starts at the top left of the screen, so it is moved to the old one's
        // corner. Only the position is carried over, not the size.
        panel_->move(frame.topLeft());
    });
}

void AppDelegate::refreshGarden() {
    if (GardenHooks* open = garden_.open()) open->refresh();
}

void AppDelegate::restack() {
    // While a garden is open it arranges the plants itself; ordering the desktop windows is right
    // only without one.
    if (GardenHooks* open = garden_.open()) {
        open->layoutAll();
        open->refresh();
    } else {
        windows_.orderWindows();
    }
}

void AppDelegate::openGuide(const std::string& section) {
    log("guida alla sezione " + section);
    // The anchor is set before the panel opens, so that the guide can start at this section and
    // not at the one asked for last.
    panels_.guideAnchor = section;
    panels_.open(AppPanelKind::guide, true);
}

void AppDelegate::startGuide() {
    // A second request while a guide runs changes nothing, so the running one keeps its place.
    if (guide_) return;
    guide_ = std::make_unique<Guide>(Guide::Services{
        .desk = desk_,
        .screen = screen_,
        .gardening = gardening_,
        .time = time_,
        .scenes = scenes_,
        .settings = settings_,
        .stage = &stage_,
        .clock = [this] { return now(); },
        .addPlant = [this](const Species& species, Point base,
                           const PotKind& pot) { return loader_.addPlant(species, base, pot, std::nullopt); },
        .iconDesktop = [] { return chooseIconSource(sessionDesktopHints()); },
        .login = LoginItem::standard(),
        .finished =
            [this] {
                // The guide calls this from its own code, so destroying it here would pull the
                // object from under the running call. Moving it to the retired list empties guide_
                // at once, which makes guideRunning answer false and lets another guide start. The
                // list is cleared on a later turn of the event loop, when the call has returned.
                retiredGuides_.push_back(std::move(guide_));
                QTimer::singleShot(0, this, [this] { retiredGuides_.clear(); });
            }});
    guide_->start();
}

std::unique_ptr<PaletteHooks> AppDelegate::makePalette(Garden& open) {
    return std::make_unique<Palette>(Palette::Services{
        .garden = open,
        .desk = desk_,
        .time = time_,
        .screen = screen_,
        .aside = aside_,
        .confirm = confirm_,
        .settings = settings_,
        .clock = [this] { return now(); },
        .endEditing = [this] { gardening_.endEditing(); },
        .undo = [this] { gardening_.undo().undoLast(); },
        .autoCareOn = [this] { return care_.autoCareOn(); },
        .setAutoCare = [this](bool on) { care_.setAutoCare(on); },
        .gentleOn = [this] { return care_.gentleOn(); },
        .setGentle = [this](bool on) { care_.setGentle(on); },
        .deletePlant = [this](int64_t id) { removal_.deletePlant(id); },
        .callGardener = [this](int64_t id) { gardening_.gardener().callGardener(id); },
        .timeLapse = [this](int64_t id) { openTimeLapse(id); },
        .share = [this](int64_t id, QWidget* anchor) { shareMenu(id, anchor); },
        .gift =
            [this](int64_t id) {
                // The plant is chosen before the panel opens, because the panel's body comes from
                // giftPanel_ and has to know which plant it is about.
                giftPanel_.giftPlant = id;
                panels_.open(AppPanelKind::gift, true);
            },
        .openGuide =
            [this] {
                // An empty anchor opens the guide at its beginning; a section left over from a tip
                // would otherwise decide where it starts.
                panels_.guideAnchor.reset();
                panels_.open(AppPanelKind::guide, true);
            },
        .thumbnails = &thumbnails_,
        .openTimeLapse = [this](const PlantState& state) { openTimeLapse(state); },
        .shareMenu = [this](const PlantState& state, QWidget* anchor) { shareMenu(state, anchor); },
        .stage = &stage_,
        .tips = &tips_});
}

void AppDelegate::reloadAsideShelf() {
    // Both tests are needed: the shelf is also reloaded by gifts and put-aside plants when no
    // garden is open, and an open garden may have no palette.
    if (Garden* open = gardening_.garden(); open && open->palette()) open->palette()->reloadYourPlants();
}

void AppDelegate::openTimeLapse(int64_t id) {
    afterPlantWrites([this, id] {
        // The plant is looked up only after the writes are done. It may have been removed in the
        // meantime, and then nothing opens; holding the id and not the plant makes that visible.
        if (const std::shared_ptr<Plant> plant = desk_.plant(id))
            timeLapse_.open(timeLapsePlant(*plant), plant->shownName());
    });
}

void AppDelegate::openTimeLapse(const PlantState& state) {
    // The id becomes a folder name under the store, so a text that is not an id must not get as
    // far as the path below.
    if (!PlantStore::isID(state.id)) return;
    // A plant that was put aside is not on the desk, so its title and data come from the stored
    // state. Nothing waits for the queues here, unlike the overload for a desktop plant.
    timeLapse_.open(TimeLapsePlant::make(store_.dir / state.id, state.id, state.number, state.name,
                                         state.species, state.cycle, state.days),
                    AsidePlants::shownName(state));
}

void AppDelegate::afterPlantWrites(std::function<void()> then) {
    // An empty hop through the work queue and then the history queue: what runs after both finds every
    // state and history record queued before on disk, and the main thread never waits for either.
    const QPointer<AppDelegate> self(this);
    work_.async([self, then = std::move(then)]() mutable {
        historyQueue().async([self, then = std::move(then)]() mutable {
            onMainThread([self, then = std::move(then)] {
                // Callers capture `this` unguarded in `then`, so this test alone keeps their code
                // from running on a delegate that is gone. It has to stay on the main thread:
                // asked on a queue, the delegate could still vanish between the test and the call.
                if (self) then();
            });
        });
    });
}

TimeLapsePlant AppDelegate::timeLapsePlant(const Plant& plant) {
    // The live plant gives its uid for the folder and its numeric id for the number, where a
    // stored state gives `id` and `number`. Mixing up the two would point the panel at a folder
    // that does not exist.
    const PlantInfo& info = plant.info();
    return TimeLapsePlant::make(store_.dir / plant.uid, plant.uid, plant.id, plant.shownName(),
                                info.speciesID, info.cycle, info.days);
}

void AppDelegate::shareMenu(int64_t id, QWidget* anchor) {
    if (!desk_.plant(id)) return;
    // The menu and the queue hops may outlive the widget it was opened from. The guarded pointer
    // turns null in that case, where a plain one would dangle.
    const QPointer<QWidget> at(anchor);
    ShareMenu::show(
        anchor,
        [this, id, at] {
            // The photo waits for the queued writes, so it is taken from the plant's latest saved
            // state, and the plant is looked up again afterwards because it may be gone.
            afterPlantWrites([this, id, at] {
                if (const std::shared_ptr<Plant> plant = desk_.plant(id))
                    timeLapse_.sharePhoto(timeLapsePlant(*plant), plant->shownName(), at);
            });
        },
        [this, id] { openTimeLapse(id); });
}

void AppDelegate::shareMenu(const PlantState& state, QWidget* anchor) {
    if (!PlantStore::isID(state.id)) return;
    const QPointer<QWidget> at(anchor);
    ShareMenu::show(
        anchor,
        [this, state, at] {
            timeLapse_.sharePhoto(TimeLapsePlant::make(store_.dir / state.id, state.id, state.number,
                                                       state.name, state.species, state.cycle, state.days),
                                  AsidePlants::shownName(state), at);
        },
        [this, state] { openTimeLapse(state); });
}

void AppDelegate::revealFile(const std::filesystem::path& file) {
    gardening_.endEditing();
    // The qualified name picks the platform's function; without it the method would call itself
    // for ever.
    verdany::revealFile(file);
}

void AppDelegate::shareFiles(std::vector<std::filesystem::path> files, QWidget* anchor) {
    ShareSheet::show(
        std::move(files), anchor,
        {.reveal = [this](const std::filesystem::path& file) { revealFile(file); },
         // Choosing where the files go ends gardening mode, once the menu has closed.
         .chosen = [this] { QTimer::singleShot(0, this, [this] { gardening_.endEditing(); }); }});
}

void AppDelegate::exportHistory(const std::filesystem::path& folder, FrameTimes times,
                                const std::filesystem::path& destination) {
    // The job passes through two queues and a pool thread, and each closure holds a share of it,
    // so it lives until the last of them is done.
    auto job = std::make_shared<DataHistoryExport>(DataHistoryExport::Request{
        .plantFolder = folder, .times = std::move(times), .destination = destination});
    const QPointer<AppDelegate> self(this);
    const auto tell = [self, job] {
        onMainThread([self, job] {
            // A cancelled export ends without a message, since the user asked for that; any other
            // failure is shown in the time-lapse panel.
            if (self && !job->cancelled()) self->timeLapse_.showError(job->error());
        });
    };
    // The work queue first, for every state write queued before; then the history queue, for the history
    // writes; the document itself is built off both.
    work_.async([self, job, tell, destination] {
        historyQueue().async([self, job, tell, destination] {
            // The folder is copied on the history queue, so no history write can change the files
            // halfway through. After that the export works from its copy, and new writes no longer
            // matter to it.
            if (!job->copyFolder()) {
                tell();
                return;
            }
            // Building the document can take long, so it runs on the thread pool and the history
            // queue is free again for the plants' own writes.
            QThreadPool::globalInstance()->start([self, job, tell, destination] {
                if (!job->write()) {
                    tell();
                    return;
                }
                onMainThread([self, destination] {
                    if (self) self->revealFile(destination);
                });
            });
        });
    });
}

void AppDelegate::applicationDidFinishLaunching() {
    // Without a screen the launch ends here and screenAppeared() runs the whole method again, so
    // nothing that must happen only once may stand above this line.
    if (!waitForScreen()) return;
    windows_.setUse3D(windows_.options().use3D);
    logStartLine();
    if (AppMover::moveIfNeeded()) return;
    if (!requireGpu()) return;
    watchScreen();
    // The steps above can end the launch without touching the plants. From here on this copy owns
    // the store, so cleaning, loading and every write have to come after this line.
    if (!takeLock()) return;
    removeStaleTemporaries();
    renewLoginItem();
    loadPlants();
    firstScenes();
    // A waiting gift becomes a plant in the store and may need a place among the others, so gifts
    // are looked at only when the plants are loaded.
    gifts_.checkPending();
    gifts_.start();
    createStatusItem();
    startTimers();
    startFalls();
    frames_.schedule();
    if (firstRun_) QTimer::singleShot(1000, this, [this] { startGuide(); });
    // Links come last because opening one may show a panel and add a plant, which needs the gift
    // service started and the menu in place.
    openLinks(launchLinks_);
}

bool AppDelegate::waitForScreen() {
    QScreen* first = firstScreen();
    if (!first) {
        log("nessuno schermo: aspetto");
        // The launch is put off, not given up: the wait looks again until a screen is there, while
        // the event loop keeps running.
        screenWait_.start([this] { screenAppeared(); });
        return false;
    }
    screen_.use(first);
    return true;
}

void AppDelegate::screenAppeared() {
    if (!firstScreen()) return;
    // The wait is stopped before the launch is repeated; a further tick would run the launch a
    // second time over loaded plants.
    screenWait_.stop();
    applicationDidFinishLaunching();
}

void AppDelegate::logStartLine() {
    log("Verdany " + appVersion + ", " + systemVersionText() + ", " + machineModelName());
    // Notes about the session were collected before this point and are written after the version
    // line, so the log of a start always opens with the version.
    for (const std::string& note : sessionNotes_) log(note);
}

bool AppDelegate::requireGpu() {
    GpuProbe gpu = effects_.probeGpu();
    if (gpu.available) return true;
    // The probe may report no renderer without giving a reason, and then only the general line
    // below is logged.
    if (!gpu.problem.empty()) log("contesto OpenGL non creato: " + gpu.problem);
    log("OpenGL non disponibile");
    effects_.terminate();
    return false;
}

void AppDelegate::watchScreen() {
    // The watch's callbacks hold a guarded pointer, so an event that arrives while the application
    // is being torn down finds null and does nothing.
    QPointer<AppDelegate> self(this);
    screenWatch_ = std::make_unique<ScreenWatch>(
        [self](std::optional<bool> asleep, std::optional<bool> saver) {
            // Each value is optional because an event may tell about sleep or about the screen
            // saver alone; an empty one says nothing about its half.
            if (self) self->time_.setScreen(asleep, saver);
        },
        [self] {
            if (!self) return;
            self->light_.screenChanged();
            // A screen that moved or changed its density moves or redraws the pots that stayed put.
            self->emptyPots_.showOnDesktop();
        });
    for (const std::string& problem : screenWatch_->problems()) log(problem);
}

bool AppDelegate::takeLock() {
    std::filesystem::path file = store_.dir / ".aperta";
    switch (lockStore(lock_, file)) {
        case InstanceLock::Outcome::locked:
            // The socket is opened only by the copy that holds the lock, so a second start has one
            // possible listener.
            listenForCopies(file);
            return true;
        case InstanceLock::Outcome::heldElsewhere:
        // A file that opens but cannot be locked is treated like one held by another copy: in both
        // cases this copy has no proof that it is alone.
        case InstanceLock::Outcome::cannotLock:
            log("un'altra copia di Verdany usa già " + store_.dir.string() + ": chiudo questa");
            // When the running copy takes the request over, this one leaves silently, for the user
            // already sees the result there. The alert below is for a copy that does not answer.
            if (handOverToRunningCopy()) {
                effects_.terminate();
                return false;
            }
            effects_.showAlert(
                localized("Verdany è già aperta"),
                localized("Un'altra copia di Verdany sta già curando queste piante. Chiudi quella dal "
                          "menu di Verdany, poi riapri questa."));
            effects_.terminate();
            return false;
        case InstanceLock::Outcome::cannotOpen:
        case InstanceLock::Outcome::link:
            // Without the lock a second copy could write the same store, so this one does not run.
            log("file di blocco " + file.string() + " non apribile (" + lock_.problem() + "): chiudo");
            effects_.showAlert(
                localized("Verdany non può aprire le sue piante"),
                localizedFormat("Il file di blocco della cartella delle piante (%@) non si apre: %@. "
                                "Controlla i permessi della cartella, poi riapri Verdany.",
                                {store_.dir.string(), lock_.problem()}));
            effects_.terminate();
            return false;
    }
    // Reached only for a value outside the enumeration; answering false keeps a start without a
    // lock from going on.
    return false;
}

// What this start was asked to do goes to the running copy, which has no other way to hear of it: the
// links it was started with, or for a plain start the wish to see the menu.
bool AppDelegate::handOverToRunningCopy() {
    // The socket's name is derived from the same ".aperta" path that takeLock() locks, so both
    // copies arrive at the same socket without telling each other.
    return handOverStart(InstanceChannel::socketFor(store_.dir / ".aperta"), launchLinks_,
                         effects_.forwardStart);
}

void AppDelegate::listenForCopies(const std::filesystem::path& lockFile) {
    const std::filesystem::path socket = InstanceChannel::socketFor(lockFile);
    // A channel that does not open is logged and the launch goes on: the lock still protects the
    // store, and only later starts lose their way of reaching this copy.
    if (!channel_.listen(socket, [this](const StartRequest& request) { receiveStart(request); })) {
        log("canale per le altre copie non aperto su " + socket.string() + " (" + channel_.problem() +
            "): un secondo avvio non arriva a questa copia");
    }
}

void AppDelegate::receiveStart(const StartRequest& request) {
    log("un'altra copia chiede di " + describeStartRequest(request));
    // No links means a plain second start, answered by opening the tray menu, so the user sees
    // that Verdany is already running.
    if (request.links.empty()) {
        statusMenu_.popUp();
    } else {
        openLinks(request.links);
    }
}

void AppDelegate::openLinks(const std::vector<std::string>& links) {
    for (const std::string& link : links) {
        // A link is tried as a gift first and as a sign-in second. One that is neither is logged
        // and skipped, so it does not stop the links after it.
        if (std::optional<std::string> code = giftLinkCode(link)) {
            log("link: " + describeLink(link));
            gifts_.openLink(*code);
        } else if (std::optional<std::string> token = accountLinkToken(link)) {
            log("link: " + describeLink(link));
            gifts_.openAccountLink(*token);
        } else {
            log("link ignorato: " + linkForLog(link));
        }
    }
}

// Temporary files of writes that a crash or a power cut interrupted. Only this copy, holding the lock,
// may clear them, and only those older than its lock: any newer one belongs to a write under way.
void AppDelegate::renewLoginItem() {
    // Only an installed copy renews its entry; one started from another folder must not make the
    // login item point to itself.
    if (resourceFolder().installed) LoginItem::renew();
}

void AppDelegate::removeStaleTemporaries() {
    // The time the lock was taken is the limit, so this must run after takeLock(). The second call
    // applies the same limit to the folder of the settings file, which is not part of the store.
    store_.removeStaleTemporaries(lock_.heldSince());
    const std::vector<std::string> removed =
        verdany::removeStaleTemporaries(settings_.file().parent_path(), lock_.heldSince());
    if (!removed.empty())
        log(cFormat("%lld file temporanei di impostazioni non salvate rimossi",
                    static_cast<long long>(removed.size())));
}

void AppDelegate::loadPlants() {
    firstRun_ = loader_.loadPlants();
    // From here on a quit saves. If the flag were set before the load, a launch that ended early
    // would save a desk without plants over the stored ones.
    plantsLoaded_ = true;
    time_.resumeCycle();
    logLoadSummary();
}

void AppDelegate::firstScenes() {
    // The work queue is serial: the light pass runs before every first scene.
    light_.lightAtLaunch();
    // The scenes are only queued here; each plant starts with a reset passage, because there is no
    // earlier picture to change from.
    for (const auto& plant : desk_.plants()) scenes_.modify(plant, {.passage = Passage::reset()}, nullptr);
}

void AppDelegate::logLoadSummary() {
    std::optional<int64_t> footprint = physicalFootprintBytes();
    // 1048576 bytes make one megabyte here, so 157286400 bytes are logged as 150. When the system
    // gives no figure, the log shows -1, which no real measurement can produce.
    double megabytes = footprint ? static_cast<double>(*footprint) / 1048576.0 : -1.0;
    char memory[32];
    std::snprintf(memory, sizeof memory, "%.0f", megabytes);
    std::string descriptions;
    for (const auto& plant : desk_.plants()) {
        if (!descriptions.empty()) descriptions += "; ";
        // "%lld" needs exactly a long long, hence the casts; the counts have other integer types,
        // and a mismatch in a format call is undefined behaviour.
        descriptions += cFormat("%s: ciclo %lld, %lld nodi", plant->shownName().c_str(),
                                static_cast<long long>(plant->shown.view.made().cycle),
                                static_cast<long long>(plant->shown.view.made().alive()));
    }
    log(cFormat("%lld piante caricate (%s); memoria %s MB", static_cast<long long>(desk_.plants().size()),
                descriptions.c_str(), memory));
}

void AppDelegate::createStatusItem() {
    // The menu is filled before the icon appears, so a quick click cannot open an empty one.
    rebuildMenu();
    statusMenu_.show();
    updates_.start();
}

void AppDelegate::startTimers() {
    repeatTimer(30, 5, [this] { reporter_.report(true); });
    repeatTimer(600, 60, [this] { saver_.save(true); });
    // On a first run the icon light is switched off before it is read on the next line, so a new
    // user starts without it until turning it on.
    if (firstRun_) settings_.set(Prefs::finderIcons, false);
    if (settings_.get(Prefs::finderIcons)) light_.readIcons();
    repeatTimer(300, 30, [this] {
        // The setting is asked at every tick, so the timer can run for the whole session whatever
        // the switch says. With the screen off nobody would see the new light, and the read is
        // skipped.
        if (settings_.get(Prefs::finderIcons) && !time_.screenOffSince()) light_.readIcons();
    });
}

void AppDelegate::startFalls() {
    leaves_.start();
    // `initial` is true only for this pass over the loaded plants; the view changes wired earlier
    // pass false, which tells flowers_ that the plant was already showing.
    for (const auto& plant : desk_.plants()) flowers_.update(*plant, {.initial = true});
}

void AppDelegate::repeatTimer(double interval, double tolerance, std::function<void()> body) {
    startRepeatingTimer(this, interval, tolerance, std::move(body));
}

void AppDelegate::rebuildMenu() {
    // The facts are gathered anew each time, so no change has to be tracked: three plants on the
    // desk give three entries in plantDays. Anything that alters one of these facts only has to
    // call this method.
    MenuFacts facts{.gardening = garden_.open() != nullptr, .readyVersion = updates_.readyVersion()};
    for (const auto& plant : desk_.plants()) facts.plantDays.push_back(plant->info().days);
    statusMenu_.rebuild(MenuState::of(facts));
}

void AppDelegate::runMenuCommand(MenuCommand command) {
    switch (command) {
        case MenuCommand::separator:
            break;
        case MenuCommand::restartForUpdate:
            updates_.restartNow();
            break;
        case MenuCommand::showAbout:
            panels_.open(AppPanelKind::about, false);
            break;
        case MenuCommand::checkForUpdates:
            updates_.checkNow();
            break;
        case MenuCommand::showSettings:
            panels_.open(AppPanelKind::settings, false);
            break;
        case MenuCommand::showGuideIndex:
            // The index was asked for, so a section left by an earlier tip is forgotten first.
            panels_.guideAnchor.reset();
            panels_.open(AppPanelKind::guide, false);
            break;
        case MenuCommand::showGuide:
            // A guide that runs already goes on undisturbed.
            panels_.close();
            startGuide();
            break;
        case MenuCommand::showCredits:
            panels_.open(AppPanelKind::credits, false);
            break;
        case MenuCommand::quit:
            effects_.terminate();
            break;
    }
}

void AppDelegate::statusClicked() {
    // The click is a switch: an open garden closes, a closed one opens. The garden itself is the
    // state, so no separate flag can get out of step.
    if (gardening_.garden()) {
        gardening_.endEditing();
    } else {
        gardening_.startEditing();
    }
}

SupportFacts AppDelegate::supportFacts() const {
    // The machine's own facts are filled in first and the application's added to them. The plants
    // go in as a count, without their names.
    SupportFacts facts = SupportFacts::ofThisMachine();
    facts.version = appVersion;
    facts.desktopPlants = static_cast<int64_t>(desk_.plants().size());
    facts.emptyPots = static_cast<int64_t>(desk_.emptyPots().size());
    facts.finderIcons = settings_.get(Prefs::finderIcons);
    return facts;
}

void AppDelegate::relaunch(AppLanguage language) {
    AppPrefs::setLanguage(settings_, language);
    // Nothing is started here. The way to start again is recorded while this copy still runs, and
    // the new one has to wait until this one has released the store's lock.
    relaunch_ = Relaunch::current();
    const std::string raw = toString(language);
    // The system's language has an empty text, so the log names it in words where it would
    // otherwise show empty quotes.
    log("riapro Verdany nella lingua " + (raw.empty() ? std::string("del sistema") : "\"" + raw + "\"") +
        " quando questa copia è chiusa");
    effects_.terminate();
}

void AppDelegate::deleteAllData() {
    log("elimina tutti i dati: " + store_.dir.string());
    panels_.close();
    // A running guide would plant into the store while it is erased.
    if (guide_) guide_->finish();
    // The quit that follows saves nothing; no cycle or frame queues work on the store any more.
    plantsLoaded_ = false;
    time_.stop();
    frames_.stop();
    // Work jobs may queue history jobs, so the work queue is emptied first; in the other order a
    // late history write could recreate a folder after the erasure.
    drainServingMainThread(work_);
    drainServingMainThread(historyQueue());
    // The erasure runs on the main thread with both queues empty and time stopped, so nothing else
    // writes to the store while it is deleted.
    DataErasure::run(DataErasure::Places::standard(store_.dir),
                     {.settings = settings_, .log = LogFile::shared()});
    effects_.terminate();
}

void AppDelegate::applicationWillTerminate() {
    // Covers a launch that ended before the load, for want of a lock or a renderer, and the quit
    // after deleteAllData(). In these cases there is nothing that may be saved.
    if (!plantsLoaded_) return;
    // The guide stops first: the garden closing below would make its tick plant a sprout while the
    // queues drain, after the last save was queued.
    if (guide_) guide_->finish();
    time_.stop();
    frames_.stop();
    // Gardening ends before the save is queued, so that whatever closing the garden changes is
    // part of it.
    gardening_.endEditing();
    saver_.save(false);
    // The save's work-queue job hands its history records on, so the work queue drains first. The
    // main thread goes on serving hand-backs meanwhile, so that no queued job can wait on it forever.
    drainServingMainThread(work_);
    drainServingMainThread(historyQueue());
    // The settings are flushed after the drains, because a hand-back served during them may still
    // have changed one.
    settings_.flush();
    log("Verdany chiusa");
}

}  // namespace verdany
