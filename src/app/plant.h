#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/plant_info.h"
#include "app/tree_window.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/point.h"
#include "core/rect.h"
#include "pots/pot_kind.h"
#include "render/plant3d_records.h"
#include "render/scene_data.h"

namespace verdany {

class GpuTexture;
class Plant3DRenderer;
class PlantHistory;
class TreeRenderer;
struct DrawState;

// One plant on the desktop, owned by the delegate's plant list and shared by reference with the jobs
// that work on it. Three owners share it: the work queue owns `model` and `light`; the history queue
// uses `history`; the main thread owns everything else. Jobs may read the fixed fields anywhere, and
// `pot` from any thread through its lock.
class Plant {
public:
    Plant(int64_t id, std::string uid, double created, std::shared_ptr<PlantHistory> history,
          GrowthModel model, LightField light, std::shared_ptr<TreeRenderer> renderer);
    ~Plant();

    Plant(const Plant&) = delete;
    Plant& operator=(const Plant&) = delete;

    // The pot kind, read or written whole under `potLock` on any thread.
    PotKind pot() const;
    void setPot(const PotKind& kind);

    // The card information. Setting it refreshes the pot wear when the pot's look changed. Main thread.
    const PlantInfo& info() const { return info_; }
    void setInfo(const PlantInfo& info);

    // The card information of `model` and the pot, for a screen of `screen` points with a menu bar
    // `top` points tall. Work queue; changes nothing.
    PlantInfo makeInfo(Size screen, double top) const;

    // Brings the pot wear of the window and of the garden layers up to date with `info`, the pot, the
    // base and the turn. Main thread.
    void updateWear();

    // The species name of `view` as the user reads it, a space and the plant's number.
    std::string defaultName() const;
    // `customName`, else `defaultName`.
    std::string shownName() const;

    const int64_t id;       // the plant's number, unique among the user's plants
    const std::string uid;  // the name of its folder in the store
    const double created;   // seconds since the reference date
    const std::shared_ptr<PlantHistory> history;

    GrowthModel model;  // work queue
    LightField light;   // work queue
    // The end and the start state of the current animation, flat and solid. Work queue.
    std::shared_ptr<const DrawState> drawn;
    std::shared_ptr<const DrawState> prevDrawn;
    std::optional<Plant3DPast> drawn3;
    std::optional<Plant3DPast> prevDrawn3;

    // The flat renderer. Main thread.
    std::shared_ptr<TreeRenderer> renderer;
    // The 3D renderer of a solid plant. Main thread.
    std::shared_ptr<Plant3DRenderer> renderer3;
    // The installed scene without its instances, which live in the renderer's buffers.
    SceneData scene;
    std::optional<double> liveYaw;  // the side angle while the plant is turned
    GrowthModel view;               // the model as the installed scene shows it
    Point base;                     // foot of the trunk on the pot's soil line, desktop points
    TreeWindowPtr window;
    // What the window's frames are drawn into before they are shown. Main thread.
    std::shared_ptr<GpuTexture> frameTarget;
    Rect viewRect = Rect::null();  // the window's content in desktop points; null until it exists
    double cycleStart;             // seconds since the reference date
    double cycleDuration = 10;
    std::optional<double> frozenProgress = 1.0;
    double lastProgress = -1;

    // The fraction of the current passage at `now`: the frozen value, else the clock's, 0 to 1.
    double progress(double now) const;
    // No frozen progress: the clock moves with time.
    bool runs() const { return !frozenProgress.has_value(); }
    // The garden layers join here with gardening mode.
    Point dragOffset;
    bool potLifted = false;
    double nextLeafFall = 0;
    bool unsaved = true;
    std::optional<std::string> customName;
    bool gift = false;

private:
    mutable std::mutex potLock_;
    PotKind pot_ = PotKind::standard();
    PlantInfo info_;
};

// The text of a plant's damage and of its pot in the card's diagnostics.
std::string damageText(const GrowthModel& model);
std::string potText(const GrowthModel& model, double crackProgress);

}  // namespace verdany
