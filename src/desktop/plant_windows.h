#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/rect.h"
#include "desktop/drawing_options.h"
#include "render/scene_data.h"

namespace verdany {

class Desk;
class DesktopScreen;
class GardenSlot;
class Plant;
class Plant3DMesh;
class SerialQueue;
class TreeRenderer;

// The plants' windows on the desktop and the drawing of their frames: installing a scene, sizing a
// window on the 64-pt grid, its layers and stacking, and one frame drawn offscreen and shown in it.
// Main thread.
class PlantWindows {
public:
    PlantWindows(Desk& desk, const DesktopScreen& screen, GardenSlot& garden, SerialQueue& work,
                 std::function<double()> clock);

    const DrawingOptions& options() const { return options_; }
    // Pixels per point of the frames.
    double pixelScale() const;
    // Whether the plant is drawn by its 3D renderer.
    bool active3D(const Plant& plant) const;

    // Loads `scene` into the plant's renderer (or unloads it for a plant drawn in 3D), grows the
    // window to the scene and its pot, and draws the first frame.
    void install(Plant& plant, SceneData scene);
    // Hands the plant's 3D renderer its new mesh, making the renderer when there is none or when asked;
    // without a mesh the plant has no 3D renderer.
    void setMesh3(Plant& plant, std::shared_ptr<const Plant3DMesh> mesh, bool newRenderer);
    // Makes `renderer` the plant's flat renderer with the drawing switches applied.
    void adoptRenderer(Plant& plant, std::shared_ptr<TreeRenderer> renderer);
    // Makes the plant window cover `need`; whether the window changed.
    bool growWindow(Plant& plant, const Rect& need);
    void layoutLayers(Plant& plant);
    // Later plants stand in front of earlier ones.
    void orderWindows();
    // Draws the plant where it is shown now: in the open garden, else in its window.
    void draw(Plant& plant);
    // One frame of the plant at its progress into its window.
    void drawFrame(Plant& plant);
    void redrawAll();

    // The debug panel's switches that hide wood or leaves; an absent value is unchanged.
    void setRender(std::optional<bool> wood, std::optional<bool> leaves);
    void setUse3D(bool on);
    // Slow steps per cycle, stored in the settings.
    void setSlowSteps(double steps);
    // Tests and the debug panel set the pacing directly.
    void setPacing(bool sharp, double maxFps);

    // Returns freed heap memory to the system, on the work queue after the jobs queued there.
    void releaseFreedMemory();

private:
    void drawPotLayer(Plant& plant);
    bool leavesHidden() const;

    Desk& desk_;
    const DesktopScreen& screen_;
    GardenSlot& garden_;
    SerialQueue& work_;
    std::function<double()> clock_;
    DrawingOptions options_ = DrawingOptions::fromSettings();
};

}  // namespace verdany
