#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "base/work_threads.h"
#include "core/light_field.h"
#include "render/draw_state.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/scene_data.h"
#include "store/history_record.h"
#include "timelapse/film_limits.h"
#include "timelapse/found_cut.h"
#include "timelapse/framing.h"
#include "timelapse/handover.h"
#include "timelapse/pace.h"
#include "timelapse/records_ahead.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"
#include "timelapse/time_lapse_plant.h"

namespace verdany {

// The states of a film read in the plan's order and, for those the film shows, made ready to draw:
// each shown state's frames, and its mesh (solid) or its drawing and scene (flat) grown from the state
// shown before. A film spends most of its processor time here rather than on its frames, so with
// `FilmLimits::statesAhead` above 0 this runs on a thread of its own that many shown states ahead of
// the frames, with the records read on another (`RecordsAhead`) and the meshes built on up to
// `FilmLimits::meshesAtOnce` more; with 0, each state is made when it is asked for. Either way the
// states are the same.
// Asked from one thread; records and drawings handed out are never touched again by this class but to
// be read, as the state before a cut.
class StatesAhead {
public:
    // What a shown state's frames are drawn from: flat, its drawing and the one of the state before
    // without the cut pieces, and the scene between them; solid, its mesh (made to morph from the mesh
    // before) and the angle before.
    struct Growth {
        bool solid = false;
        bool morphs = false;         // whether a state was shown before, so that this one grows from it
        std::vector<FoundCut> cuts;  // the pieces cut from the state before
        std::shared_ptr<const DrawState> state;
        std::shared_ptr<const DrawState> old;
        std::shared_ptr<const SceneData> scene;
        std::shared_ptr<const Plant3DMesh> mesh;
        // The mesh uploaded on the thread that built it, for the drawing thread to adopt; none without
        // a GPU or when the mesh was built on the thread that asked for it.
        std::shared_ptr<const Plant3DRenderer::MeshBuffers> buffers;
        double previousAngle = 0;
    };
    // A mesh as its thread left it.
    struct Built {
        std::shared_ptr<const Plant3DMesh> mesh;
        std::shared_ptr<const Plant3DRenderer::MeshBuffers> buffers;
    };
    // One file of the plan as read.
    struct State {
        size_t position = 0;  // in the plan's files
        // Moved to where the film holds the plant and, when shown, shaded; none when it cannot be
        // read or holds more internodes than a film takes.
        std::shared_ptr<HistoryRecord> record;
        std::shared_ptr<HistoryRecord> before;  // the state read before a state after a cut
        std::optional<int64_t> frames;          // of a shown state
        std::optional<Growth> growth;           // of a shown state
        // A shown solid state's mesh while a mesh thread builds it; `next` waits for it into `growth`.
        std::optional<std::shared_future<Built>> building;
    };
    // Milliseconds spent on the meshes.
    struct Statistics {
        int64_t meshes = 0;
        double meshMs = 0;
    };

    StatesAhead(const TimeLapsePlant& plant, const FilmLimits& limits, const TimeLapseOptions& options,
                const TimeLapsePlan& plan, const Pace& pace, const Framing& framing);
    // Stops the thread; a state being made is finished first.
    ~StatesAhead();

    StatesAhead(const StatesAhead&) = delete;
    StatesAhead& operator=(const StatesAhead&) = delete;

    // The next file of the plan; none after the last. Waits for the thread; throws what making the
    // state threw.
    std::optional<State> next();
    // The meshes made so far.
    Statistics statistics() const;

    // Whether a film with `options` draws `model` as a 3D mesh.
    static bool drawsSolid(const GrowthModel& model, const TimeLapseOptions& options);
    // A state's mesh in `light`, morphing from `past` when there is one.
    static std::shared_ptr<const Plant3DMesh> mesh(const GrowthModel& model, const LightField& light,
                                                   const Plant3DPast* past);

private:
    // The stages of one file.
    std::optional<State> make();
    std::optional<int64_t> framesFor(const HistoryFile& file);
    Growth prepareGrowth(State& state);
    // The solid steps of `prepareGrowth`.
    void prepareMesh(State& shown, Growth& growth);
    // The thread's loop.
    void work();
    void countMesh(const Plant3DMesh& mesh, double ms);

    // A shown solid state as a mesh thread needs it: its model, in the light it was shaded in.
    struct Solid {
        std::shared_ptr<const HistoryRecord> record;
        std::shared_ptr<const LightField> light;
        std::shared_future<Built> built;
    };
    // The mesh of `shown` morphing from the mesh of `before`, without the pieces `cut` and `bare`.
    static Built buildMesh(const Solid& shown, const std::optional<Solid>& before,
                           const std::set<int64_t>& cut, const std::set<int64_t>& bare, StatesAhead& owner);

    const FilmLimits& limits_;
    const TimeLapseOptions& options_;
    const TimeLapsePlan& plan_;
    const Pace& pace_;
    const Framing& framing_;
    const size_t depth_;

    // Owned by whoever makes the states: the thread, or the caller without one.
    RecordsAhead records_;
    size_t position_ = 0;  // the next file of the plan
    double carry_ = 0;
    std::optional<LightField> light_;
    std::shared_ptr<HistoryRecord> previous_;          // the state read last, shown or not
    std::shared_ptr<HistoryRecord> lastShown_;         // the state shown last
    std::shared_ptr<const DrawState> previousState_;   // flat drawing of the state shown last
    std::shared_ptr<const Plant3DMesh> previousMesh_;  // mesh of the state shown last
    std::optional<Solid> previousSolid_;               // the same on a mesh thread

    // Up to `depth_` shown states wait, and a few passed over beside them.
    Handover<State> ready_;
    mutable std::mutex statsLock_;
    Statistics stats_;
    // Let go of before what its jobs count into, and after the thread that hands it jobs.
    std::unique_ptr<WorkThreads> meshThreads_;
    std::thread thread_;
};

}  // namespace verdany
