#include "timelapse/states_ahead.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <unordered_set>

#include "render/drawn_model.h"
#include "render/scene_builder.h"
#include "timelapse/film_light.h"
#include "timelapse/film_rounding.h"

namespace verdany {

namespace {

// Records passed over wait beside the shown states up to this many, since each holds a whole model.
constexpr size_t kPassedOverAhead = 8;
// Records read beyond the shown states waiting: enough that reading never holds up the meshes.
constexpr size_t kRecordsAhead = 2;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A flat drawing without the piece of a cut.
std::shared_ptr<const DrawState> flatWithout(const DrawState& state, const FoundCut& cut) {
    return state.without(std::unordered_set<int64_t>(cut.ids.begin(), cut.ids.end()), cut.rootID);
}

}  // namespace

StatesAhead::StatesAhead(const TimeLapsePlant& plant, const FilmLimits& limits,
                         const TimeLapseOptions& options, const TimeLapsePlan& plan, const Pace& pace,
                         const Framing& framing)
    : limits_(limits),
      options_(options),
      plan_(plan),
      pace_(pace),
      framing_(framing),
      depth_(limits.statesAhead),
      records_(plant, limits, plan, framing, depth_ > 0 ? depth_ + kRecordsAhead : 0),
      ready_([depth = depth_ + limits.meshesAtOnce](const std::deque<State>& waiting, bool) {
          const auto shown = std::count_if(waiting.begin(), waiting.end(),
                                           [](const State& state) { return state.growth.has_value(); });
          return size_t(shown) < depth && waiting.size() < depth + kPassedOverAhead;
      }) {
    if (depth_ > 0 && limits.meshesAtOnce > 0)
        meshThreads_ = std::make_unique<WorkThreads>(limits.meshesAtOnce);
    if (depth_ > 0) thread_ = std::thread([this] { work(); });
}

StatesAhead::~StatesAhead() {
    if (!thread_.joinable()) return;
    ready_.stop();
    thread_.join();
}

std::optional<StatesAhead::State> StatesAhead::next() {
    if (!thread_.joinable()) return make();
    std::optional<State> state = ready_.take();
    if (state && state->building) {
        Built built = state->building->get();
        state->growth->mesh = std::move(built.mesh);
        state->growth->buffers = std::move(built.buffers);
        state->building.reset();
    }
    return state;
}

StatesAhead::Statistics StatesAhead::statistics() const {
    std::lock_guard<std::mutex> guard(statsLock_);
    return stats_;
}

void StatesAhead::work() {
    try {
        while (ready_.waitForRoom()) {
            std::optional<State> state = make();
            if (!state) break;
            ready_.put(std::move(*state));
        }
        ready_.end();
    } catch (...) {
        ready_.end(std::current_exception());
    }
}

// The next file read, and made ready to draw when the film shows it: the first state shown is the
// opening still; of the others an after-cut state always, a before-cut state never, and a day when its
// share of frames reaches a whole one.
std::optional<StatesAhead::State> StatesAhead::make() {
    std::optional<std::shared_ptr<HistoryRecord>> record = records_.next();
    if (!record) return std::nullopt;
    State state{.position = position_++, .record = std::move(*record)};
    const HistoryFile& file = plan_.files[state.position];
    if (!state.record) return state;
    if ((lastShown_ && file.kind == HistoryKind::beforeCut) || !(state.frames = framesFor(file))) {
        previous_ = state.record;
        return state;
    }
    if (file.kind == HistoryKind::afterCut) state.before = previous_;
    shadeFilmState(light_, framing_.screen, state.record->model);
    state.growth = prepareGrowth(state);
    lastShown_ = state.record;
    previous_ = state.record;
    return state;
}

// The frames of a state: the opening still for the first, a cut's frames, or the days' share with the
// fraction carried on; none when a day's share has not yet reached a whole frame.
std::optional<int64_t> StatesAhead::framesFor(const HistoryFile& file) {
    if (!lastShown_) return options_.holdStart();
    if (file.kind == HistoryKind::afterCut) return pace_.perCut;
    const auto span = plan_.spans.find(file.seq);
    const double x = carry_ + pace_.perCycle * double(span != plan_.spans.end() ? span->second : 1);
    const double n = std::trunc(x);
    carry_ = x - n;
    if (n <= 0) return std::nullopt;
    return roundedFrames(n);
}

// The drawing of a state, and of the state before it without the pieces cut off between them. A film
// draws all its states one way, so the drawing before exists whenever a state was shown before.
StatesAhead::Growth StatesAhead::prepareGrowth(State& shown) {
    const GrowthModel& model = shown.record->model;
    Growth growth{.solid = drawsSolid(model, options_)};
    growth.morphs =
        growth.solid ? previousMesh_ != nullptr || previousSolid_.has_value() : previousState_ != nullptr;
    if (shown.before && growth.morphs) growth.cuts = findCuts(shown.before->model, model);
    if (growth.solid) {
        prepareMesh(shown, growth);
    } else {
        growth.state = makeDrawState(drawnModel(model), *light_);
        growth.old = previousState_;
        for (const FoundCut& cut : growth.cuts) growth.old = flatWithout(*growth.old, cut);
        growth.scene = std::make_shared<const SceneData>(buildScene(growth.old.get(), *growth.state));
        previousState_ = growth.state;
        previousMesh_.reset();
        previousSolid_.reset();
    }
    return growth;
}

// A solid state's mesh grows from the one shown before, without the pieces cut between them. On a mesh
// thread it waits there, in the light its state was shaded in, and is uploaded where it was built.
void StatesAhead::prepareMesh(State& shown, Growth& growth) {
    const GrowthModel& model = shown.record->model;
    growth.previousAngle = lastShown_ ? lastShown_->model.viewAngle : model.viewAngle;
    std::set<int64_t> ids, bare;
    if (shown.before) {
        for (const FoundCut& cut : growth.cuts) {
            ids.insert(cut.ids.begin(), cut.ids.end());
            bare.insert(cut.rootID);
        }
    }
    if (meshThreads_) {
        Solid solid{.record = shown.record, .light = std::make_shared<const LightField>(*light_)};
        auto promise = std::make_shared<std::promise<Built>>();
        solid.built = promise->get_future().share();
        meshThreads_->run(
            [promise, solid, before = previousSolid_, ids = std::move(ids), bare = std::move(bare), this] {
                try {
                    promise->set_value(buildMesh(solid, before, ids, bare, *this));
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
            });
        shown.building = solid.built;
        previousSolid_ = std::move(solid);
        previousMesh_.reset();
        previousState_.reset();
        return;
    }
    std::optional<Plant3DPast> past;
    if (previousMesh_) {
        past = previousMesh_->past;
        if (shown.before) past = past->without(ids, bare);
    }
    const auto started = std::chrono::steady_clock::now();
    growth.mesh = mesh(model, *light_, past ? &*past : nullptr);
    countMesh(*growth.mesh, millisecondsSince(started));
    previousMesh_ = growth.mesh;
    previousState_.reset();
}

// The past a mesh grows from depends on the state before alone, not on what that state's mesh grew
// from: a mesh thread takes it from the mesh before when that one is built, else makes it of its own
// from the state before rather than wait.
StatesAhead::Built StatesAhead::buildMesh(const Solid& shown, const std::optional<Solid>& before,
                                          const std::set<int64_t>& cut, const std::set<int64_t>& bare,
                                          StatesAhead& owner) {
    std::optional<Plant3DPast> past;
    if (before) {
        if (before->built.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            past = before->built.get().mesh->past;
        else
            past = Plant3DMesh::pastOf(before->record->model, &*before->light, false);
        if (!cut.empty() || !bare.empty()) past = past->without(cut, bare);
    }
    const auto started = std::chrono::steady_clock::now();
    Built built;
    built.mesh = mesh(shown.record->model, *shown.light, past ? &*past : nullptr);
    owner.countMesh(*built.mesh, millisecondsSince(started));
    built.buffers = Plant3DRenderer::upload(*built.mesh);
    return built;
}

void StatesAhead::countMesh(const Plant3DMesh& built, double ms) {
    std::lock_guard<std::mutex> guard(statsLock_);
    ++stats_.meshes;
    stats_.meshMs += built.buildMs > 0 ? built.buildMs : ms;
}

bool StatesAhead::drawsSolid(const GrowthModel& model, const TimeLapseOptions& options) {
    return model.solid() && !options.flat2D;
}

std::shared_ptr<const Plant3DMesh> StatesAhead::mesh(const GrowthModel& model, const LightField& light,
                                                     const Plant3DPast* past) {
    return std::make_shared<const Plant3DMesh>(model, &light, past, false);
}

}  // namespace verdany
