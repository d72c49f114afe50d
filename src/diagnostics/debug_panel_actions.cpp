// What the debug panel's controls do that is more than one call of an owner: plant time's play button,
// the choice of a plant, the thirst and root tests, the switch of 3D drawing, the dark depth of leaves,
// the first-run guide and the reset of every tuning value.

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_light.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_care.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "desktop/prefs.h"
#include "desktop/scene_updater.h"
#include "diagnostics/debug_panel.h"
#include "diagnostics/debug_panel_values.h"
#include "palette/palette_speed.h"
#include "platform/settings.h"
#include "render/plant3d_renderer.h"

namespace verdany {
namespace {

// The tuning values the reset restores.
constexpr double defaultSize = 1.25;
constexpr double defaultShade = 0.5;
constexpr double defaultSpace = 0.6;
constexpr double defaultQuota = 0;
constexpr double defaultIconLight = 0.25;
constexpr double defaultSolidShade = 2;
constexpr double defaultDepthShade = 0.25;
constexpr double defaultVisualShade = 0.6;
constexpr double defaultSlowSteps = 12;

bool drawnIn3D(const Plant& plant) {
    return plant.shown.renderer3 && plant.shown.renderer3->mesh();
}

}  // namespace

void DebugPanel::playPressed() {
    PlantTime& time = services_.time;
    time.setSpeed(time.speed().seconds > 0 ? 0 : time.lastRunning());
}

void DebugPanel::choosePlant(int64_t index) {
    const auto plants = services_.desk.plants();
    // The desk announces the selection, and the garden and this panel follow it from there.
    if (index >= 0 && index < static_cast<int64_t>(plants.size()))
        services_.desk.select(plants[static_cast<size_t>(index)]->id);
    refreshValues(false);
}

void DebugPanel::setThirst(double thirst) {
    // The rise is the model's, read where the change runs; a plant whose thirst never rises keeps its
    // count of days.
    services_.care.setCare(cFormat("prova: sete %.2f", thirst), [thirst](Care& care) {
        care.thirst = thirst;
        if (const std::optional<int64_t> days = thirstDays(thirst, care.thirstRise)) care.thirstDays = *days;
    });
}

void DebugPanel::rootTest(double fill) {
    const std::shared_ptr<Plant> plant = selected();
    if (!plant) return;
    services_.scenes.modifyQuiet(plant, cFormat("prova: radici al %.0f %% del vaso", fill * 100),
                                 SceneUpdater::setPotFill(plant, fill));
}

void DebugPanel::set3D(bool on) {
    PlantWindows& windows = services_.windows;
    windows.setUse3D(on);
    log(std::string("disegno 3D vero: ") + (on ? "sì" : "no"));
    if (!on) {
        // Each plant drawn in 3D gets its flat scene; one whose passage has ended settles into it.
        for (const auto& plant : services_.desk.plants()) {
            if (!drawnIn3D(*plant)) continue;
            const double progress = passageProgress(plant->shown.clock, services_.clock());
            services_.scenes.modify(plant, {.passage = flatPassage(progress, services_.jobs.count())},
                                    nullptr);
        }
    } else {
        meshSolidPlants();
    }
    windows.redrawAll();
}

void DebugPanel::meshSolidPlants() {
    // Scenes made while drawing was flat bring no mesh: each solid plant gets its scene again, with one,
    // on the passage it is in.
    for (const auto& plant : services_.desk.plants()) {
        if (!plant->shown.view.made().solid() || drawnIn3D(*plant)) continue;
        services_.scenes.modify(plant, {.passage = Passage::keep()}, nullptr);
    }
}

void DebugPanel::setDepthShade(double shade) {
    services_.windows.setDepthShade(shade);
    resetScenes();
}

void DebugPanel::resetScenes() {
    for (const auto& plant : services_.desk.plants())
        services_.scenes.modify(plant, {.passage = Passage::reset()}, nullptr);
}

void DebugPanel::startGuide() {
    if (services_.guideRunning && services_.guideRunning()) return;
    if (services_.startGuide) services_.startGuide();
}

void DebugPanel::resetDefaults() {
    Settings& settings = services_.settings;
    DesktopLight& light = services_.light;
    PlantWindows& windows = services_.windows;
    log("pannello di debug: ripristina default");
    services_.time.setSpeed(PaletteSpeed::all().front().index);
    light.setPlantSize(defaultSize);
    if (settings.get(Prefs::foreignShade) != defaultShade ||
        settings.get(Prefs::foreignSpace) != defaultSpace || settings.get(Prefs::quota) != defaultQuota)
        light.setShared(defaultShade, defaultSpace, defaultQuota);
    if (settings.get(Prefs::iconLight) != defaultIconLight ||
        settings.get(DesktopLight::sunSetting) != "above") {
        settings.set(Prefs::iconLight, defaultIconLight);
        settings.set(DesktopLight::sunSetting, std::string("above"));
        light.changedLight("luce: icone 0.25, sole sopra ogni pianta");
    }
    if (!windows.options().use3D) {
        windows.setUse3D(true);
        log("disegno 3D vero: sì");
        meshSolidPlants();
        windows.redrawAll();
    }
    windows.setSolidShade(defaultSolidShade);
    if (windows.options().depthShade != defaultDepthShade) setDepthShade(defaultDepthShade);
    windows.setVisualShade(defaultVisualShade);
    if (!windows.options().sharp) windows.setRetina(true);
    if (windows.options().maxFps != 0) windows.setFps(0);
    if (windows.options().slowPerCycle != defaultSlowSteps) windows.setSlowSteps(defaultSlowSteps);
    if (windows.options().hideWood || windows.options().hideLeaves) windows.setRender(false, false);
    // Most controls take their values only when the panel is built, so a new panel shows the restored
    // ones, where this one stood.
    if (services_.reopen) services_.reopen(QRect(pos(), size()));
}

}  // namespace verdany
