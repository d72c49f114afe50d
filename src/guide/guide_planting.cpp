#include <cmath>

#include "base/c_format.h"
#include "base/log.h"
#include "core/species.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "desktop/scene_updater.h"
#include "garden/garden.h"
#include "garden/gardening_mode.h"
#include "guide/guide.h"
#include "palette/palette.h"
#include "platform/settings.h"
#include "pots/pot_kind.h"

namespace verdany {
namespace {

// How long the fast start lasts from the first plant: nine cycles of 80 minutes of screen-on time.
constexpr double kFastStartSeconds = 43200;
// The light question follows a skipped tour after this pause, once the garden has closed.
constexpr double kQuestionDelay = 1.5;

}  // namespace

void Guide::firstSprout(const std::shared_ptr<Plant>& plant, Garden& open) {
    plant_ = plant;
    planted(plant, 0.3);
    emptyHand(open);
    if (Palette* shown = palette()) shown->closeShelf();
    go(Step::water);
}

void Guide::planted(const std::shared_ptr<Plant>& plant, double water) {
    services_.scenes.modifyQuiet(plant, cFormat("guida: primo germoglio, acqua %.0f %%", water * 100),
                                 [plant, water] {
                                     Care& care = plant->growth.model.care;
                                     care.water = water;
                                     care.automatic = false;
                                 });
    // The rule of the natural speed: every plant at that speed runs at the fast pace until then.
    services_.settings.set(PlantTime::fastStartUntilSetting, now() + kFastStartSeconds);
    log("partenza veloce: 9 cicli da 80 minuti di schermo acceso");
}

void Guide::skip() {
    log("guida: saltata (passo " + name(step_) + ")");
    if (step_ == Step::permission || step_ == Step::login || step_ == Step::done) {
        finish();
        return;
    }
    bubble_.hide();
    if (Garden* open = garden()) {
        emptyHand(*open);
        services_.gardening.endEditing();
    }
    plantOnSkip();
    // Nothing of the guide's work can be undone.
    services_.gardening.undoStack().clear();
    step_ = Step::permission;
    runLater(kQuestionDelay, [this] { go(Step::permission); });
}

void Guide::plantOnSkip() {
    if (newPlant()) {
        if (plant_ && plant_->info().potless) {
            services_.gardening.pots().swapPot(plant_, plant_->pot(), std::nullopt);
            services_.scenes.modifyQuiet(plant_, std::string("guida: di nuovo nel vaso, annaffiata"),
                                         [plant = plant_] { plant->growth.model.care.water = 1; });
        }
        return;
    }
    std::shared_ptr<Plant> made;
    if (const std::optional<int64_t> pot = newestNewPot()) {
        made = services_.gardening.pots().plantSprout(Species::latifoglia(), *pot);
    } else if (services_.addPlant) {
        const Point base{std::round(services_.screen.size().width / 2), 170};
        made = services_.addPlant(Species::latifoglia(), base, PotKind::starter());
    }
    // A plant that could not be made gets neither water nor the fast start.
    if (made) planted(made, 1);
}

}  // namespace verdany
