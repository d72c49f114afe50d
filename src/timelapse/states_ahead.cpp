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
      ready_([depth = depth_](const std::deque<State>& waiting, bool) {
          const auto shown = std::count_if(waiting.begin(), waiting.end(),
                                           [](const State& state) { return state.growth.has_value(); });
          return size_t(shown) < depth && waiting.size() < depth + kPassedOverAhead;
      }) {
    if (depth_ > 0) thread_ = std::thread([this] { work(); });
}

StatesAhead::~StatesAhead() {
    if (!thread_.joinable()) return;
    ready_.stop();
    thread_.join();
}

std::optional<StatesAhead::State> StatesAhead::next() {
    if (!thread_.joinable()) return make();
    return ready_.take();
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
StatesAhead::Growth StatesAhead::prepareGrowth(const State& shown) {
    const GrowthModel& model = shown.record->model;
    Growth growth{.solid = drawsSolid(model, options_)};
    growth.morphs = growth.solid ? previousMesh_ != nullptr : previousState_ != nullptr;
    if (shown.before && growth.morphs) growth.cuts = findCuts(shown.before->model, model);
    if (growth.solid) {
        growth.previousAngle = lastShown_ ? lastShown_->model.viewAngle : model.viewAngle;
        std::optional<Plant3DPast> past;
        if (previousMesh_) {
            past = previousMesh_->past;
            if (shown.before) {
                std::set<int64_t> ids, bare;
                for (const FoundCut& cut : growth.cuts) {
                    ids.insert(cut.ids.begin(), cut.ids.end());
                    bare.insert(cut.rootID);
                }
                past = past->without(ids, bare);
            }
        }
        const auto started = std::chrono::steady_clock::now();
        growth.mesh = mesh(model, *light_, past ? &*past : nullptr);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        {
            std::lock_guard<std::mutex> guard(statsLock_);
            ++stats_.meshes;
            stats_.meshMs += growth.mesh->buildMs > 0 ? growth.mesh->buildMs : ms;
        }
        previousMesh_ = growth.mesh;
        previousState_.reset();
    } else {
        growth.state = makeDrawState(drawnModel(model), *light_);
        growth.old = previousState_;
        for (const FoundCut& cut : growth.cuts) growth.old = flatWithout(*growth.old, cut);
        growth.scene = buildScene(growth.old.get(), *growth.state);
        previousState_ = growth.state;
        previousMesh_.reset();
    }
    return growth;
}

bool StatesAhead::drawsSolid(const GrowthModel& model, const TimeLapseOptions& options) {
    return model.solid() && !options.flat2D;
}

std::shared_ptr<const Plant3DMesh> StatesAhead::mesh(const GrowthModel& model, const LightField& light,
                                                     const Plant3DPast* past) {
    return std::make_shared<const Plant3DMesh>(model, &light, past, false);
}

}  // namespace verdany
