#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/rect.h"
#include "desktop/drawing_options.h"
#include "desktop/lifetime.h"
#include "desktop/plant_clock.h"
#include "desktop/shown_model.h"
#include "desktop/tree_window.h"
#include "render/plant3d_renderer.h"
#include "render/scene_data.h"

class QImage;

namespace verdany {

class Desk;
class DesktopScreen;
class GardenSlot;
class GpuCommandBuffer;
class GpuTexture;
class GrowthModel;
class Plant;
struct PlantShown;
class Plant3DMesh;
class SerialQueue;
class Settings;
class TreeRenderer;

// The plants' windows on the desktop and the drawing of their frames: installing a scene, sizing a
// window on the 64-pt grid, its layers and stacking, and frames drawn offscreen and shown in it. A frame
// is read back on a thread of its own, which waits for the GPU, and reaches its window when it is
// ready; a window that must grow is replaced by one of the new size once that one shows the new
// picture, so the screen never shows a window without its picture or a picture out of its place.
// It owns what every plant shows (`Plant::shown`): the others change it only through the operations
// below, each named for why it changes. Main thread.
class PlantWindows {
public:
    // The part of a plant a frame shows, model points, and its pixels per point.
    struct FrameView {
        Rect view;
        double scale = 1;
    };
    // A frame recorded and committed, at the plant's progress when it was recorded; `drawn` is false
    // when no renderer draws the plant and the target holds nothing of it.
    struct EncodedFrame {
        std::shared_ptr<GpuCommandBuffer> commands;
        double progress = 0;
        bool drawn = false;
    };

    // The drawing options start as `settings` hold them; the setters below store them there.
    PlantWindows(Desk& desk, const DesktopScreen& screen, GardenSlot& garden, SerialQueue& work,
                 Settings& settings, std::function<double()> clock);
    ~PlantWindows();

    const DrawingOptions& options() const { return options_; }
    // Pixels per point of the frames.
    double pixelScale() const;
    // Whether the plant is drawn by its 3D renderer.
    bool active3D(const Plant& plant) const;

    // Loads `scene` into the plant's renderer (or unloads it for a plant drawn in 3D), grows the
    // window to the scene and its pot, and draws the first frame.
    void install(Plant& plant, SceneData scene);
    // `scene` is the next one to be installed for a flat plant (a growth cycle's, waiting for the
    // passages to end): a twin of the plant's flat renderer takes it now, and each frame of the plant in
    // its window draws ahead, after itself, one of the still pictures the scene's first frame would
    // draw, so that its first frame only blends them. `install` puts the twin in the renderer's place.
    void loadAhead(Plant& plant, const SceneData& scene);
    // The model the scene about to be installed shows, and the plant's base with it; a solid plant's
    // round pot turns to its angle.
    void showModel(Plant& plant, ShownModel view);
    // The plant's passage clock, as plant time and the edits start, hold, stretch and shift passages.
    void setClock(Plant& plant, const PlantClock& clock);
    // The plant's passage has ended, and the work queue gives up its start states.
    void giveUpStart(Plant& plant);
    // The side angle the plant is drawn at while it is turned; none once its turned scene is in.
    void setLiveYaw(Plant& plant, std::optional<double> yaw);
    // A frame of the plant was drawn at `progress` of its passage elsewhere than in its window (the
    // garden): the frame timer counts the plant's motion from there.
    void drewAt(Plant& plant, double progress);
    // The plant moved, or its window is to be sized afresh: no frame is drawn and the open garden keeps
    // the plant's layers where they are until a scene is installed, around which the window is measured
    // anew.
    void remeasure(Plant& plant);
    // The plant left the desktop: its window goes at once, and one made afresh around the plant takes
    // its place should it come back.
    void takeDown(Plant& plant);
    // Hands the plant's 3D renderer its new mesh, making the renderer when there is none or when asked;
    // without a mesh the plant has no 3D renderer. The renderer keeps the mesh's vertices in its GPU
    // buffers only: its `mesh()` holds the measures. `uploaded`, the mesh's buffers made on the thread
    // that built it, spares this thread the upload.
    void setMesh3(Plant& plant, std::shared_ptr<const Plant3DMesh> mesh, bool newRenderer,
                  const Plant3DRenderer::MeshBuffers* uploaded = nullptr);
    // The pixel, in points, that a mesh uploaded now for the plant is parted for, so that its 3D
    // renderer (a new one with `newRenderer`) adopts the parts as they are.
    double partPixel(const Plant& plant, bool newRenderer = false) const;
    // A twin of the plant's 3D renderer for the thread that makes the plant's next mesh and, while its
    // frames go to its window, where they look from: that thread then parts the mesh and draws the still
    // part's ends for the frames (`Plant3DRenderer::uploadAhead`). No twin without a 3D renderer.
    struct MeshAhead {
        std::shared_ptr<Plant3DRenderer> twin;
        std::optional<Plant3DRenderer::Sight> sight;
    };
    MeshAhead meshAhead(const Plant& plant) const;
    // Makes `renderer` the plant's flat renderer with the drawing switches applied.
    void adoptRenderer(Plant& plant, std::shared_ptr<TreeRenderer> renderer);
    // Makes the plant's view cover `need`, on the grid; whether it changed. The window follows with the
    // first frame of the new view.
    bool growWindow(Plant& plant, const Rect& need);
    void layoutLayers(Plant& plant);
    // Later plants stand in front of earlier ones. A hidden window whose frame is on its way waits
    // for it, so that it never comes back with a picture of the plant from before it was hidden.
    void orderWindows();
    // The plant windows were stacked anew: what stands in front of them all is raised again.
    std::function<void()> onWindowsOrdered;
    // Draws the plant where it is shown now: in the open garden, else in its window.
    void draw(Plant& plant);
    // One frame of the plant at its progress, on its way to its window; while the plant's last frame
    // is still being read back, the new one follows as soon as that is shown.
    void drawFrame(Plant& plant);
    // The one way a frame of a plant is drawn, for its window and for the open garden alike: into
    // `target`, made anew when it lacks the frame's pixel size, by the 3D renderer where it is active,
    // else by the flat one at the slow step of the plant's progress now. None without the GPU; the
    // caller reads the picture back.
    std::optional<EncodedFrame> encodeFrame(Plant& plant, const FrameView& frame,
                                            std::shared_ptr<GpuTexture>& target) const;
    // Frames drawn and not yet shown, of every plant.
    int64_t framesInFlight() const;
    // Frames shown in windows since the start.
    int64_t framesShown() const { return framesShown_; }
    // How often the driver was let go of what it kept of the frames drawn before every plant came to
    // rest, once each time they all did.
    int64_t releases() const { return releases_; }
    void redrawAll();

    // The debug panel's switches that hide wood or leaves; an absent value is unchanged.
    void setRender(std::optional<bool> wood, std::optional<bool> leaves);
    // True 3D drawing of solid plants, or their flat projection; switching it on unloads the flat
    // renderer of every plant drawn in 3D, which releases its buffers and textures.
    void setUse3D(bool on);
    // The strength with which solid species are shaded in 3D, the growth model's own tunable, which the
    // next growth cycle takes.
    double solidShade() const;
    void setSolidShade(double shade);
    // The depth darkening of the scenes built from now on.
    void setDepthShade(double shade);
    // The shade every 3D renderer shows from its next frame; nothing is drawn for it.
    void setVisualShade(double shade);
    // Slow steps per cycle, stored in the settings.
    void setSlowSteps(double steps);
    // The cap on frames per second, 0 for the standard cap; stored, logged, and announced so that the
    // next frame is planned again.
    void setFps(double fps);
    // Draws the plant windows at the screen's pixel density, or at one pixel per point: stored, every
    // window and the open garden laid out anew and redrawn, and announced.
    void setRetina(bool on);
    // Tests and the debug panel set the pacing directly.
    void setPacing(bool sharp, double maxFps);
    // The frame cap changed: frames are planned at the new pace.
    std::function<void()> onFpsChanged;
    // The pixel density of the windows changed.
    std::function<void()> onRetinaChanged;

    // Returns freed heap memory to the system, on the work queue and on the history queue after the
    // jobs queued there, and lets the driver free the meshes the work queue uploaded that were replaced.
    // With `writingBuffers` the history queue first lets go of the buffers it keeps for its snapshots.
    void releaseFreedMemory(bool writingBuffers = false);

private:
    void show(int64_t plantID, QImage picture, const FrameView& frame);
    void showInWindow(Plant& plant, QImage picture, const FrameView& frame);
    void retire(Plant& plant);
    // After the plant's frame like `frame`, one still picture of its next scene.
    void drawAhead(Plant& plant, const FrameView& frame);
    // A frame like `frame` that would draw a still picture of the plant, and wait there for the GPU,
    // draws that picture first on its own and follows once the GPU has drawn it; whether it waits.
    bool drawStillFirst(Plant& plant, const FrameView& frame);
    void drawWhenStillsDrawn(Plant& plant);
    // Takes a window off the screen without a trace, and destroys it a little later.
    void dismiss(TreeWindowPtr window);
    bool leavesHidden() const;
    // Whether no frame of the plant is on its way or due at `now`: nothing of it animates, or its frames
    // come minutes apart.
    bool atRest(const Plant& plant, double now) const;
    // After the frame at the end of the plant's passage, or any frame of a passage whose frames come
    // minutes apart, lets go of what only its frames on the way and its next frame need.
    void restAfterPassage(Plant& plant);
    // Once every plant is at rest after a frame, lets the driver free what it binned for the frames.
    void releaseWhenAtRest();
    // The one way in to what a plant shows.
    static PlantShown& shownOf(Plant& plant);

    Desk& desk_;
    const DesktopScreen& screen_;
    GardenSlot& garden_;
    SerialQueue& work_;
    Settings& settings_;
    std::function<double()> clock_;
    DrawingOptions options_;
    int64_t framesShown_ = 0;
    bool drewSinceRelease_ = false;
    int64_t releases_ = 0;
    // Windows that vanished and have yet to go.
    std::vector<TreeWindowPtr> vanishing_;
    Lifetime lifetime_;
    // Declared last, so that it finishes its reads before the rest goes; what it hands back then finds
    // the lifetime gone.
    std::unique_ptr<SerialQueue> reader_;
};

}  // namespace verdany
