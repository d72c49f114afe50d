#pragma once

#include <memory>
#include <optional>

#include "core/growth_model.h"
#include "core/point.h"
#include "core/rect.h"
#include "desktop/plant_clock.h"
#include "desktop/shown_model.h"
#include "desktop/tree_window.h"
#include "render/scene_data.h"

namespace verdany {

class GpuCommandBuffer;
class GpuTexture;
class Plant3DRenderer;
class TreeRenderer;

// What the main thread owns of a plant for drawing it: the renderers with the installed scene, the
// model as that scene shows it, the window and the passage's clock.
struct PlantShown {
    // The flat renderer, and the 3D renderer of a solid plant.
    std::shared_ptr<TreeRenderer> renderer;
    std::shared_ptr<Plant3DRenderer> renderer3;
    // A twin of the flat renderer holding the scene a growth cycle is about to install, with what its
    // first frame needs drawn ahead; it takes the flat renderer's place when the cycle goes in.
    std::shared_ptr<TreeRenderer> ahead;
    // The commands drawing a still picture ahead of the plant's next frame, until the GPU has done them.
    std::shared_ptr<GpuCommandBuffer> stills;
    bool frameAfterStills = false;  // a frame follows as soon as the GPU has them
    // The installed scene without its instances, which live in the renderer's buffers.
    SceneData scene;
    std::optional<double> liveYaw;  // the side angle while the plant is turned
    ShownModel view;                // the model the installed scene shows
    Point base;                     // foot of the trunk on the pot's soil line, desktop points
    // The window on screen and the view its pictures were drawn for. When the plant outgrows it, a
    // window of the new size takes its place once it has painted its first picture, and the old one
    // stays until then.
    TreeWindowPtr window;
    Rect windowRect = Rect::null();
    TreeWindowPtr retiring;
    // What the frames are drawn into before they are read back and shown.
    std::shared_ptr<GpuTexture> frameTarget;
    bool frameInFlight = false;    // a frame is being read back; the next one waits for it
    bool frameWanted = false;      // a frame was asked for meanwhile
    Rect viewRect = Rect::null();  // what the next frames show, in desktop points; null until known
    PlantClock clock;
    // The work queue keeps the start states of the installed scene's passage, which a scene that keeps
    // the passage animates from; false once the passage has ended and they were given up.
    bool startKept = false;
};

}  // namespace verdany
