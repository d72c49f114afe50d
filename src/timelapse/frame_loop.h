#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <QImage>

#include "core/light_field.h"
#include "pots/pot_kind.h"
#include "render/draw_state.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/scene_data.h"
#include "render/tree_renderer.h"
#include "store/history_reader.h"
#include "store/history_record.h"
#include "timelapse/composed_frames.h"
#include "timelapse/cut_shots.h"
#include "timelapse/film_callbacks.h"
#include "timelapse/film_limits.h"
#include "timelapse/film_scene.h"
#include "timelapse/film_yaw.h"
#include "timelapse/frame_composer.h"
#include "timelapse/frame_sink.h"
#include "timelapse/framing.h"
#include "timelapse/pace.h"
#include "timelapse/plant_pictures.h"
#include "timelapse/states_ahead.h"
#include "timelapse/time_lapse_art.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"
#include "timelapse/time_lapse_plant.h"
#include "timelapse/tool_sprites.h"

namespace verdany {

// Draws the frames of one film and hands each to every sink: the opening still of the first state,
// then every shown state grown from the one drawn before over the frames the pace gives it, flat or
// as a 3D mesh seen from the chosen side; the tools at work in the pauses before cuts and repottings,
// cut pieces falling, watering and feeding shown as time runs on; then the end hold. Runs on the
// caller's thread, which gets a GPU context of its own, while the states are read and built ahead
// (`StatesAhead`), the plant pictures of several frames drawn at once (`PlantPictures`) and the frames
// composed behind them in order (`ComposedFrames`); made for one run.
class FrameLoop {
public:
    FrameLoop(const TimeLapsePlant& plant, const FilmLimits& limits, const TimeLapseOptions& options,
              const TimeLapsePlan& plan, std::span<FrameSink* const> sinks);
    ~FrameLoop();

    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Writes the film; `progress` hears (frames written, frames expected) after every drawn state and
    // (written, written) at the end; `cancelled` is asked before every state and every frame. Throws
    // `TimeLapseError::cancelled`, `TimeLapseError::noRenderer` or the first error of a sink. Returns
    // the frames written.
    int64_t run(const FilmProgress& progress, const FilmCancelled& cancelled);

private:
    // One state as drawn: its record (moved to where the film holds the plant) and pot.
    struct Drawn {
        std::shared_ptr<HistoryRecord> record;
        PotKind pot;
    };
    // A state about to be drawn, and what came before it.
    struct Shown {
        const HistoryFile& file;
        size_t position;  // in the plan's files
        std::shared_ptr<HistoryRecord> record;
        std::shared_ptr<HistoryRecord> before;  // the state before a cut
        PotKind pot;
        std::optional<ToolKind> tool;
        double ground = 0;
        int64_t frames = 0;
    };
    using Growth = StatesAhead::Growth;
    using SceneChange = std::function<std::shared_ptr<const SceneData>(int64_t)>;
    using MeshChange = std::function<std::shared_ptr<const Plant3DMesh>(int64_t)>;

    // The stages of a film.
    void start();
    void noteCareEvents(const GrowthModel& model);
    void skipped(const HistoryRecord& record);
    void drawState(Shown& shown, const Growth& growth);
    void sendParkedAway(std::optional<ToolKind> tool);
    void careShots(const GrowthModel& model, const PotKind& pot);
    void endHold();
    void logLine() const;

    // The steps of drawing a state, flat or solid alike.
    void shovelPause(const Growth& growth);
    void cutPause(const Shown& shown, const Growth& growth);
    void holdCuts(int64_t n, const Drawn& pause, double ground, const Growth& growth,
                  const std::function<std::vector<size_t>(int64_t)>& reached);
    void growFrames(const Shown& shown, const Growth& growth);
    // Where the two ways differ.
    std::optional<PlantPicture> growthFrame(const Growth& growth, const GrowthModel& model, double f,
                                            double ground);
    CutShots::Spot cutSpot(const Growth& growth, const GrowthModel& before) const;
    void dropPiece(const Growth& growth, const GrowthModel& before, const FoundCut& cut, double ground);
    std::shared_ptr<const Plant3DMesh> builtMesh(const GrowthModel& model, const Plant3DPast* past);

    // Renderers and light.
    TreeRenderer& flatRenderer(const GrowthModel& model);
    Plant3DRenderer& solidRenderer(const GrowthModel& model);
    void shade(GrowthModel& model);

    // Frames.
    void hold(int64_t n, const Drawn& state, double ground, const SceneChange& scene);
    void hold3(int64_t n, const Drawn& state, const MeshChange& change);
    // The mesh the solid pictures show from now on.
    void showMesh(std::shared_ptr<const Plant3DMesh> mesh,
                  std::shared_ptr<const Plant3DRenderer::MeshBuffers> buffers);
    std::optional<PlantPicture> renderSolid(double yaw, double f);
    PlantPicture renderFlat(std::shared_ptr<const SceneData> scene, double ground);
    double yaw(double previous, double angle, double f) const;
    void dropFlat(const GrowthModel& before, const FoundCut& cut, double ground);
    void dropSolid(const GrowthModel& before, const FoundCut& cut, double ground, double previousAngle);
    // The next frame, composed of `plant` and the scene as it stands, on the composing thread.
    void compose(const PlantPicture& plant, std::shared_ptr<const HistoryRecord> record, const PotKind& pot);
    void checkCancelled() const;

    const TimeLapsePlant& plant_;
    const FilmLimits& limits_;
    const TimeLapseOptions& options_;
    const TimeLapsePlan& plan_;
    std::span<FrameSink* const> sinks_;
    const FilmCancelled* cancelled_ = nullptr;

    Framing framing_;
    Pace pace_;
    int64_t width_ = 0;
    int64_t height_ = 0;
    int64_t fps_ = 30;
    TimeLapseArt art_;
    std::unique_ptr<ToolSprites> sprites_;
    std::unique_ptr<FrameComposer> composer_;
    // Let go of after the frames that wait for its pictures.
    std::unique_ptr<PlantPictures> pictures_;
    std::unique_ptr<ComposedFrames> composed_;
    std::unique_ptr<CutShots> cutShots_;
    FilmYaw yaw_;
    FilmScene scene_;
    int64_t total_ = 0;
    std::set<ToolKind> pendingCare_;
    std::map<ToolKind, int64_t> lastCare_;

    std::unique_ptr<StatesAhead> ahead_;
    std::optional<LightField> light_;  // of the pieces cut, shaded with the state before each cut
    std::string flatSpecies_;
    // The look of the pictures, which each drawing thread draws with a twin of its own; the flat one
    // also draws the falling pieces.
    std::shared_ptr<TreeRenderer> flat_;
    std::string solidSpecies_;
    std::shared_ptr<Plant3DRenderer> solid_;
    std::unique_ptr<Plant3DRenderer> pieces_;

    std::optional<Drawn> last_;                        // the state drawn last
    std::shared_ptr<const DrawState> previousState_;   // flat drawing of the state drawn last
    std::shared_ptr<const Plant3DMesh> previousMesh_;  // mesh of the state drawn last
    std::shared_ptr<const Plant3DMesh> shownMesh_;     // what the solid pictures show
    std::shared_ptr<const Plant3DRenderer::MeshBuffers> shownBuffers_;
    size_t eventsSeen_ = 0;
    bool notFirst_ = false;

    struct Statistics {
        int64_t meshes = 0;
        double meshMs = 0;
    } stats_;
};

}  // namespace verdany
