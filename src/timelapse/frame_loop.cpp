/*
 * Turns a plant's stored states into film frames. run takes the states in order from ahead_, and
 * drawState gives each shown one its care tools, a pause on the state before for a shovel or cuts,
 * and then its growth. New frames go through compose, which readies scene_, passes it on and
 * raises scene_.written, the frame number that pieces, tools and orbit are timed by. last_,
 * previousState_ and previousMesh_ describe the state shown before, so they change only after the
 * new state's pauses and growth are done.
 */
#include "timelapse/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>

#include "base/c_format.h"
#include "base/log.h"
#include "render/camera3d.h"
#include "render/drawn_model.h"
#include "render/scene_builder.h"
#include "timelapse/backdrop.h"
#include "timelapse/film_light.h"
#include "timelapse/film_rounding.h"
#include "timelapse/found_cut.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/verdany_logo.h"

namespace verdany {

namespace {

// Falling pieces are made for at most this many cuts of one state; the others only vanish.
constexpr size_t kFallingCuts = 64;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A flat drawing without the piece of a cut.
std::shared_ptr<const DrawState> flatWithout(const DrawState& state, const FoundCut& cut) {
    // When a stub stays, cut.ids lacks the root, so the root's id is passed beside the set.
    return state.without(std::unordered_set<int64_t>(cut.ids.begin(), cut.ids.end()), cut.rootID);
}

// Manual and automatic care count alike. Any tool other than water is taken for feed, so callers
// pass only those two.
bool isCare(const EventKind& kind, ToolKind tool) {
    if (tool == ToolKind::water) return kind == EventKind::water() || kind == EventKind::autoWater();
    return kind == EventKind::feed() || kind == EventKind::autoFeed();
}

}  // namespace

// Only stores its arguments; the members that do the work are made by start when run begins.
FrameLoop::FrameLoop(const TimeLapsePlant& plant, const FilmLimits& limits, const TimeLapseOptions& options,
                     const TimeLapsePlan& plan, std::span<FrameSink* const> sinks)
    : plant_(plant), limits_(limits), options_(options), plan_(plan), sinks_(sinks) {}

FrameLoop::~FrameLoop() = default;

// Returns the number of frames written. Cancelling leaves this method as an exception thrown by
// checkCancelled, so finish and the log line are then not reached.
int64_t FrameLoop::run(const FilmProgress& progress, const FilmCancelled& cancelled) {
    cancelled_ = &cancelled;
    start();
    while (true) {
        checkCancelled();
        std::optional<StatesAhead::State> state = ahead_->next();
        if (!state) break;
        const std::shared_ptr<HistoryRecord>& record = state->record;
        if (!record) continue;
        // Must come before skipped, which marks these events as seen. The first state is left out,
        // or all the care in the plant's past would pour at once.
        if (options_.tools && options_.careTools && notFirst_) noteCareEvents(record->model);
        // A state without growth gets no frames, but the care noted from it stays pending for the
        // next drawn state.
        if (!state->growth) {
            skipped(*record);
            continue;
        }
        Shown shown{.file = plan_.files[state->position],
                    .position = state->position,
                    .record = record,
                    .before = state->before,
                    .pot = PotKind::find(record->pot).value_or(PotKind::standard()),
                    .frames = *state->frames};
        drawState(shown, *state->growth);
        // growFrames turns this on; turning it off here keeps the clock paused through the next
        // state's pauses and the end hold.
        scene_.growing = false;
        // Set only after drawState, which still needs the state before for its pauses and to tell
        // whether this is the first one drawn.
        last_ = Drawn{record, shown.pot};
        skipped(*record);
        if (progress) progress(scene_.written, total_);
    }
    endHold();
    // Frames handed over may still be waiting, so they are finished before the last progress call
    // and the log line.
    if (composed_) composed_->finish();
    // total_ was only an estimate, so the last call gives the real count as both values and ends
    // at the whole.
    if (progress) progress(scene_.written, scene_.written);
    logLine();
    return scene_.written;
}

// The frame size, framing, pace, decorations and sprites of the film.
void FrameLoop::start() {
    const auto [w, h] = options_.pixelSize();
    width_ = w;
    height_ = h;
    fps_ = options_.fps;
    framing_ = framing(options_, plan_);
    pace_ = pace(options_, plan_);
    art_.o = options_;
    art_.seed = plant_.number;
    art_.W = w;
    art_.H = h;
    art_.shift = framing_.shift;
    // The backdrop is made for the framing, so framing_ has to be set by now.
    art_.backdrop = backdropImage(options_, w, h, framing_);
    art_.dark = darkBackdrop(options_);
    // The logo's size is a share of the shorter side: 0.1 in a 1920×1080 film gives 108 pixels. It
    // also depends on art_.dark, set just above.
    if (options_.signature)
        art_.logo = VerdanyLogo::image(int(roundedFrames(options_.signatureSize * double(std::min(w, h)))),
                                       art_.dark);
    const double fps = double(fps_);
    // The cycles are multiplied before rounding: 0.4 frames a cycle over 100 cycles count as 40,
    // while rounding first would give 0.
    total_ = options_.holdStart() + roundedFrames(options_.holdEndSeconds * fps) +
             roundedFrames(pace_.perCycle * double(plan_.cycles)) + plan_.cuts * pace_.perCut +
             pace_.toolFrames;
    const PotKind lastPot =
        plan_.last ? PotKind::find(plan_.last->pot).value_or(PotKind::standard()) : PotKind::standard();
    // Tools are half as wide as the last pot in frame pixels, at least 12: a pot of 60 at scale 2
    // gives 60.
    sprites_ = std::make_unique<ToolSprites>(std::max(12.0, framing_.scale * 0.5 * lastPot.width));
    // The composer asks art_ for its overlay while it is built and then keeps references, so art_
    // must be complete and the sprites must exist.
    composer_ = std::make_unique<FrameComposer>(art_, framing_, *sprites_);
    pictures_ = std::make_unique<PlantPictures>(limits_.picturesAtOnce);
    // Frames whose pictures are being drawn wait among the others, beside the one being composed.
    composed_ = std::make_unique<ComposedFrames>(*composer_, sinks_, limits_.picturesAtOnce + 2);
    cutShots_ = std::make_unique<CutShots>(plan_, pace_, framing_, sprites_->size, fps_);
    yaw_ = FilmYaw{.side = options_.side,
                   .today = plan_.last ? plan_.last->model.viewAngle : 0,
                   .orbitSecondsPerTurn = options_.orbitSecondsPerTurn,
                   .fps = fps_};
    // The clock starts at ten past ten, 10 and a sixth hours. Its rate is in cycles a second: 30
    // fps at 6 frames a cycle gives 5, which advanceClock treats as fast; a pace of no frames a
    // cycle gives 0 instead of a division by zero.
    scene_.face = {.cycle = plan_.firstCycle,
                   .hours = 10.166666666666666,
                   .state = TimeLapseArt::ClockFace::State::paused,
                   .rate = pace_.perCycle > 0 ? fps / pace_.perCycle : 0};
    ahead_ = std::make_unique<StatesAhead>(plant_, limits_, options_, plan_, pace_, framing_);
}

// Waterings and feedings recorded since the state read before wait for the next drawn state.
void FrameLoop::noteCareEvents(const GrowthModel& model) {
    // Starts where the last state read left off. pendingCare_ is a set, so ten waterings between
    // two drawn states still make one shot.
    for (size_t i = eventsSeen_; i < model.events.size(); ++i)
        for (const ToolKind kind : {ToolKind::water, ToolKind::feed})
            if (isCare(model.events[i].kind, kind)) pendingCare_.insert(kind);
}

// A state read and passed over: its events count as seen and it is the state before the next one.
void FrameLoop::skipped(const HistoryRecord& record) {
    // Drawn states end up here too, so the next call of noteCareEvents looks only at events newer
    // than this record.
    eventsSeen_ = record.model.events.size();
    notFirst_ = true;
}

// A shown state's frames; its record comes shaded and its growth made ahead.
void FrameLoop::drawState(Shown& shown, const Growth& growth) {
    GrowthModel& model = shown.record->model;
    // A tool is shown only if pace_ kept the pause and a state was drawn before. Without one,
    // cutPause lets the pieces fall at once.
    if (last_ && pace_.pauses.contains(shown.file.seq))
        if (const auto pause = plan_.pauses.find(shown.file.seq); pause != plan_.pauses.end())
            shown.tool = pause->second.tool;
    // The renderers come first because the falling pieces made further down are drawn with them.
    if (growth.solid)
        solidRenderer(model);
    else
        flatRenderer(model);
    // Made once and kept, so the light does not change between states. builtMesh and the piece
    // makers dereference it and need it set by now.
    if (!light_) light_.emplace(filmLight(framing_.screen, model));
    sendParkedAway(shown.tool);
    // The pot hangs below the plant's base, so a base at 200 with a pot 80 high puts the ground at
    // 120.
    shown.ground = model.base.y - shown.pot.height;
    if (last_) careShots(model, shown.pot);
    // Cleared even when careShots held a tool back, so care that comes too soon after the last
    // shot is dropped, not put off.
    pendingCare_.clear();
    if (shown.tool == ToolKind::shovel && growth.morphs) shovelPause(growth);
    if (shown.before && growth.morphs) cutPause(shown, growth);
    growFrames(shown, growth);
}

// Parked tools that this state does not use go away from where they stand.
void FrameLoop::sendParkedAway(std::optional<ToolKind> tool) {
    const double now = double(scene_.written);
    // Leaving waits for the tool's last key. With the present at 3 s of the shot, a tool whose
    // keys end at 2 leaves at 3, and one whose keys end at 4 leaves at 4.
    for (ToolShot& shot : scene_.shots)
        if (!shot.leaveAt && (!tool || shot.kind != *tool))
            shot.leaveAt = std::max(shot.lastTime(), (now - double(shot.start)) / double(fps_));
}

// The drop and the bag tip over the pot and pour while time runs on, at most once a second each.
void FrameLoop::careShots(const GrowthModel& model, const PotKind& pot) {
    const double scale = framing_.scale;
    const Rect& view = framing_.view;
    const double size = sprites_->size;
    const double potWidth = scale * pot.width;
    for (const ToolKind kind : {ToolKind::water, ToolKind::feed}) {
        if (!pendingCare_.contains(kind)) continue;
        const auto lastShot = lastCare_.find(kind);
        // Minus one second stands for no earlier shot, so even frame 0 passes the test below: 0 -
        // (-30) is not less than 30.
        const int64_t last = lastShot != lastCare_.end() ? lastShot->second : -fps_;
        if (scene_.written - last < fps_) continue;
        // Mirrors the movement: water comes in from the right and feed from the left, each tilting
        // toward the pot.
        const double sign = kind == ToolKind::water ? 1 : -1;
        const double a = kind == ToolKind::water ? 2.3 : -1.3;
        const Shift spout = sprites_->spout(kind);
        const double sx = sign * spout.dx, sy = spout.dy;
        // The point where the spout should be while pouring: a little to the tool's side of the
        // pot's middle and above the base.
        const double x0 = scale * (model.base.x - view.minX()) + sign * 0.08 * potWidth;
        const double y0 = scale * (model.base.y - view.minY()) + 0.9 * size;
        // Works back from the spout to the tool's own position by turning the spout's offset by
        // the pouring angle and subtracting it. With a quarter turn and a spout 10 to the right,
        // the turned offset points 10 up, so the tool is placed 10 below the target.
        const Point p{x0 - (std::cos(a) * sx - std::sin(a) * sy), y0 - (std::sin(a) * sx + std::cos(a) * sy)};
        ToolShot shot;
        shot.kind = kind;
        shot.start = scene_.written;
        // Key times are seconds: in place at 0.18, tilted from 0.342 to 0.675, upright at 0.792.
        // Leaving takes 0.108 more, so the shot lasts 0.9 s and is over before the next one of its
        // kind may start.
        shot.keys = {{0, {{p.x + 1.2 * sign * size, p.y + 0.5 * size}, 0, 1, 0}},
                     {0.18, {p, 0, 1, 1}},
                     {0.342, {p, a, 1, 1}},
                     {0.675, {p, a, 1, 1}},
                     {0.792, {p, 0, 1, 1}}};
        shot.away = {1.2 * sign * size, 0.5 * size};
        shot.exitTime = 0.108;
        // Given from the start, so this tool never parks and sendParkedAway passes it over.
        shot.leaveAt = 0.792;
        shot.mirrored = kind == ToolKind::feed;
        // The pour begins shortly before the tilt is complete and ends while the tool is turning
        // back.
        shot.pour = ToolShot::Window{0.297, 0.702};
        shot.rim = scale * (model.base.y - view.minY());
        scene_.shots.push_back(std::move(shot));
        lastCare_[kind] = scene_.written;
    }
}

// The state before held still while the shovel digs round the pot.
void FrameLoop::shovelPause(const Growth& growth) {
    const GrowthModel& lastModel = last_->record->model;
    scene_.shots.push_back(
        ToolShot::shovel({framing_.scale * (lastModel.base.x + 0.3 * last_->pot.width - framing_.view.minX()),
                          framing_.scale * (lastModel.base.y - framing_.view.minY())},
                         sprites_->size, pace_.toolScale, scene_.written));
    // With toolScale 0.5 at 30 fps this is 9 frames; a very short pause still gets one.
    const int64_t n = std::max<int64_t>(1, roundedFrames(pace_.toolScale * 0.6 * double(fps_)));
    if (growth.solid) {
        // Without a change function hold3 goes on drawing shownMesh_, which is still the mesh of
        // the state before because growFrames has not run yet.
        hold3(n, *last_, {});
        return;
    }
    const auto still = std::make_shared<const SceneData>(buildScene(nullptr, *previousState_));
    // Handing over the scene for frame 0 only makes hold draw the plant once and reuse that
    // picture.
    hold(n, *last_, lastModel.base.y - last_->pot.height,
         [&](int64_t i) { return i == 0 ? still : nullptr; });
}

// The state before a cut held still while its tool makes the cuts, each piece leaving the plant and
// falling when the tool reaches it; pieces of a cut without a pause, or not reached, fall at once.
void FrameLoop::cutPause(const Shown& shown, const Growth& growth) {
    GrowthModel& before = shown.before->model;
    // The falling pieces are made from this model, so it is shaded before the first one drops.
    shade(before);
    const std::vector<FoundCut>& cuts = growth.cuts;
    // Marks the cuts already dealt with, so that each falls once, either during the pause or in
    // the loop at the end.
    std::vector<bool> dropped(cuts.size(), false);
    if (shown.tool && !cuts.empty()) {
        const int64_t n = holdFrames(*shown.tool, pace_.toolScale, fps_);
        const std::vector<int64_t> drops = cutShots_->cutShot(
            *shown.tool, cuts, n, before, shown.pot, shown.position, cutSpot(growth, before), scene_);
        // The cuts the tool has reached by pause frame `i` and not before, each falling as a piece.
        const auto reached = [&](int64_t i) {
            std::vector<size_t> now;
            for (size_t k = 0; k < cuts.size(); ++k) {
                // With drops of 10 and 20, frame 10 yields the first cut, frame 20 the second and
                // the others nothing. A drop at or past the pause's last frame count is not met
                // here and is left to the loop at the end.
                if (dropped[k] || drops[k] > i) continue;
                dropped[k] = true;
                // Cuts beyond kFallingCuts are reported too, so they vanish from the plant
                // although no piece falls.
                now.push_back(k);
                if (k < kFallingCuts) dropPiece(growth, before, cuts[k], shown.ground);
            }
            return now;
        };
        holdCuts(n, {last_->record, shown.pot}, shown.ground, growth, reached);
    }
    for (size_t k = 0; k < std::min(cuts.size(), kFallingCuts); ++k)
        if (!dropped[k]) dropPiece(growth, before, cuts[k], shown.ground);
}

// The frames of a cut pause: the plant drawn again without the pieces whenever some fall.
void FrameLoop::holdCuts(int64_t n, const Drawn& pause, double ground, const Growth& growth,
                         const std::function<std::vector<size_t>(int64_t)>& reached) {
    if (growth.solid) {
        // Works on a copy, because the pieces are taken off step by step while the last record has
        // to stay whole for the frames that show it.
        auto showing = std::make_shared<GrowthModel>(GrowthModel::copying(pause.record->model));
        // reached marks cuts as it reports them, so it may be called only once for each frame;
        // hold3 does so, in order.
        hold3(n, pause, [&](int64_t i) -> std::shared_ptr<const Plant3DMesh> {
            const std::vector<size_t> now = reached(i);
            for (size_t k : now)
                showing = std::make_shared<GrowthModel>(solidWithout(*showing, growth.cuts[k]));
            if (now.empty()) return nullptr;
            // Built without a past, since the plant stands still during the pause.
            return builtMesh(*showing, nullptr);
        });
        return;
    }
    std::shared_ptr<const DrawState> showing = previousState_;
    hold(n, pause, ground, [&](int64_t i) -> std::shared_ptr<const SceneData> {
        const std::vector<size_t> now = reached(i);
        // Each piece is taken from the drawing that already lacks the earlier ones, so those stay
        // gone.
        for (size_t k : now) showing = flatWithout(*showing, growth.cuts[k]);
        // The first frame draws the plant as it stood.
        if (now.empty() && i != 0) return nullptr;
        return std::make_shared<const SceneData>(buildScene(nullptr, *showing));
    });
}

// The state's own frames: the plant grown from the state before, or standing still when it is the first.
void FrameLoop::growFrames(const Shown& shown, const Growth& growth) {
    const GrowthModel& model = shown.record->model;
    // The pauses may have left a mesh without its cut pieces on show, so the state's own mesh
    // replaces it before the first frame.
    if (growth.solid) showMesh(growth.mesh, growth.buffers);
    // A state stored right after a cut, or the first one drawn, does not run the clock.
    scene_.growing = shown.file.kind != HistoryKind::afterCut && last_.has_value();
    const int64_t lastDays = last_ ? last_->record->model.days : model.days;
    checkCancelled();
    for (int64_t l = 1; l <= shown.frames; ++l) {
        // Four frames give 0.25, 0.5, 0.75 and 1, so the last one shows the state itself. A state
        // that does not morph is at 1 throughout.
        const double f = growth.morphs ? double(l) / double(shown.frames) : 1;
        // Going from day 10 to 13 in four frames, the truncated steps show 10, 11, 12 and 13.
        scene_.face.cycle = lastDays + static_cast<int64_t>(f * double(model.days - lastDays));
        if (const auto image = growthFrame(growth, model, f, shown.ground))
            compose(*image, shown.record, shown.pot);
        // After the last frame the check is left to the head of run's loop.
        if (l < shown.frames) checkCancelled();
    }
    // Exactly one of the two is kept, which is how endHold tells a solid last state from a flat
    // one.
    if (growth.solid) {
        previousMesh_ = growth.mesh;
        previousState_.reset();
    } else {
        previousState_ = growth.state;
        previousMesh_.reset();
    }
}

// One frame of a state's growth at `f`: flat from its scene, or solid seen from the side of the moment.
std::optional<PlantPicture> FrameLoop::growthFrame(const Growth& growth, const GrowthModel& model, double f,
                                                   double ground) {
    if (!growth.solid)
        return pictures_->draw(PlantPictures::Flat{.like = flat_,
                                                   .scene = growth.scene,
                                                   .view = framing_.view,
                                                   .pxPerPt = framing_.scale,
                                                   .progress = f,
                                                   .ground = ground});
    const double y = yaw(growth.previousAngle, model.viewAngle, f);
    // The composer turns the pot by this angle, so it must be the yaw the plant is drawn at.
    scene_.potAngle = y;
    return renderSolid(y, f);
}

// Where a cut lies in the frame at a pause frame.
CutShots::Spot FrameLoop::cutSpot(const Growth& growth, const GrowthModel& before) const {
    if (!growth.solid) return [this](const FoundCut& cut, int64_t) { return cutShots_->flatSpot(cut); };
    // The yaw is asked for at each frame, because under an orbit the cut moves across the picture
    // while the tool works.
    return [this, base = before.base, angle = growth.previousAngle](const FoundCut& cut, int64_t frame) {
        return cutShots_->solidSpot(cut, base, yaw_.spot(angle, frame));
    };
}

void FrameLoop::dropPiece(const Growth& growth, const GrowthModel& before, const FoundCut& cut,
                          double ground) {
    if (growth.solid)
        dropSolid(before, cut, ground, growth.previousAngle);
    else
        dropFlat(before, cut, ground);
}

std::shared_ptr<const Plant3DMesh> FrameLoop::builtMesh(const GrowthModel& model, const Plant3DPast* past) {
    const auto started = std::chrono::steady_clock::now();
    auto mesh = StatesAhead::mesh(model, *light_, past);
    ++stats_.meshes;
    // The mesh's own build time is preferred; the time measured here stands in when it reports
    // none.
    stats_.meshMs += mesh->buildMs > 0 ? mesh->buildMs : millisecondsSince(started);
    return mesh;
}

// The still frames of a flat pause: the plant drawn again only when the scene changes.
void FrameLoop::hold(int64_t n, const Drawn& state, double ground, const SceneChange& scene) {
    std::shared_ptr<const SceneData> kept;
    std::optional<PlantPicture> image;
    for (int64_t i = 0; i < n; ++i) {
        checkCancelled();
        // A null scene means nothing changed, so the last picture is used again.
        if (std::shared_ptr<const SceneData> next = scene(i)) {
            kept = std::move(next);
            // drawState has already asked for the new state's renderer, so the held state's
            // species is asked for again here; the renderer is remade only if the species differ.
            flatRenderer(state.record->model);
            image = renderFlat(kept, ground);
        }
        if (!kept || !image) continue;
        // Even an unchanged plant is composed for each frame, since tools and pieces go on moving
        // over it.
        compose(*image, state.record, state.pot);
    }
}

// The still frames of a solid pause: drawn again when the mesh changes or the camera orbits.
void FrameLoop::hold3(int64_t n, const Drawn& state, const MeshChange& change) {
    std::optional<PlantPicture> image;
    const double angle = state.record->model.viewAngle;
    for (int64_t i = 0; i < n; ++i) {
        checkCancelled();
        bool changed = false;
        if (change)
            if (auto mesh = change(i)) {
                showMesh(std::move(mesh), nullptr);
                changed = true;
            }
        // Equal angles keep a history's plant at its own side, while an orbit still turns with the
        // frame number.
        const double y = yaw(angle, angle, 1);
        scene_.potAngle = y;
        // An orbit needs a new picture for each frame. If a drawing cannot be made, the former
        // picture stays.
        if (changed || !image || options_.side.kind == TimeLapseOptions::Side::Kind::orbit)
            if (auto next = renderSolid(y, 1)) image = std::move(next);
        if (image) compose(*image, state.record, state.pot);
    }
}

void FrameLoop::showMesh(std::shared_ptr<const Plant3DMesh> mesh,
                         std::shared_ptr<const Plant3DRenderer::MeshBuffers> buffers) {
    // A mesh built here is uploaded once for every drawing thread rather than by each that draws it.
    if (mesh && !buffers && pictures_->threaded()) buffers = Plant3DRenderer::upload(*mesh);
    // Mesh and buffers are replaced together, because renderSolid passes them on as a pair.
    shownMesh_ = std::move(mesh);
    shownBuffers_ = std::move(buffers);
}

std::optional<PlantPicture> FrameLoop::renderSolid(double yaw, double f) {
    // Until a solid renderer and a mesh exist there is no picture, and callers then make no frame.
    if (!solid_ || !shownMesh_) return std::nullopt;
    return pictures_->draw(
        PlantPictures::Solid{.like = solid_,
                             .mesh = shownMesh_,
                             .buffers = shownBuffers_,
                             .camera = Camera3D::screen(framing_.view, shownMesh_->base, yaw),
                             .size = {framing_.view.width, framing_.view.height},
                             .pxPerPt = framing_.scale,
                             .progress = f});
}

PlantPicture FrameLoop::renderFlat(std::shared_ptr<const SceneData> scene, double ground) {
    return pictures_->draw(PlantPictures::Flat{.like = flat_,
                                               .scene = std::move(scene),
                                               .view = framing_.view,
                                               .pxPerPt = framing_.scale,
                                               .ground = ground});
}

double FrameLoop::yaw(double previous, double angle, double f) const {
    // scene_.written is the number of the frame about to be composed, so the yaw has to be asked
    // for before compose raises it.
    return yaw_.of(previous, angle, f, scene_.written);
}

void FrameLoop::dropFlat(const GrowthModel& before, const FoundCut& cut, double ground) {
    if (!flat_) return;
    // The fall starts with the next frame composed. A cut that yields no piece just vanishes from
    // the plant.
    if (auto piece = flatFallingPiece(before, cut, *light_, *flat_,
                                      {.scale = framing_.scale, .ground = ground, .start = scene_.written}))
        scene_.pieces.push_back(std::move(*piece));
}

void FrameLoop::dropSolid(const GrowthModel& before, const FoundCut& cut, double ground,
                          double previousAngle) {
    if (!pieces_) return;
    // The piece is pictured from the side the plant is seen from at this frame, so it matches the
    // plant it leaves.
    const double y = yaw_.spot(previousAngle, scene_.written);
    if (auto piece = solidFallingPiece(before, cut, *light_, *pieces_, y,
                                       {.scale = framing_.scale, .ground = ground, .start = scene_.written}))
        scene_.pieces.push_back(std::move(*piece));
}

// The last state held still; once nothing moves any more one composed frame is written over and over.
void FrameLoop::endHold() {
    // Sends off every tool still parked, after its last key; otherwise scene_.shots would never
    // empty and no frame could be repeated.
    for (ToolShot& shot : scene_.shots)
        if (!shot.leaveAt)
            shot.leaveAt = std::max(shot.lastTime(), double(scene_.written - shot.start) / double(fps_));
    if (!last_) return;
    const HistoryRecord& record = *last_->record;
    const double angle = record.model.viewAngle;
    std::optional<PlantPicture> image;
    bool orbiting = false;
    if (previousMesh_) {
        const double y = yaw(angle, angle, 1);
        scene_.potAngle = y;
        image = renderSolid(y, 1);
        orbiting = options_.side.kind == TimeLapseOptions::Side::Kind::orbit;
    } else if (previousState_ && flat_) {
        image = renderFlat(std::make_shared<const SceneData>(buildScene(nullptr, *previousState_)),
                           record.model.base.y - last_->pot.height);
    }
    // Without a picture of the last state there is no end hold; waiting for that one costs a frame.
    if (!image || !image->get()) return;
    bool still = false;
    const int64_t n = roundedFrames(options_.holdEndSeconds * double(fps_));
    for (int64_t i = 0; i < n; ++i) {
        checkCancelled();
        if (orbiting) {
            const double y = yaw(angle, angle, 1);
            scene_.potAngle = y;
            if (auto next = renderSolid(y, 1)) image = std::move(next);
        }
        // The composer drops the same things when it advances, but here it must be known
        // beforehand whether anything is still moving.
        std::erase_if(scene_.pieces, [&](const FallingPiece& p) { return p.finished(scene_.written, fps_); });
        std::erase_if(scene_.shots, [&](const ToolShot& s) {
            return s.leaveAt && *s.leaveAt + s.exitTime < double(scene_.written - s.start) / double(fps_);
        });
        const bool quiet = scene_.pieces.empty() && scene_.shots.empty();
        // A frame can be repeated only once a quiet one has been composed: if the last tool is
        // gone at frame 10, that frame is composed without it and repeats begin at 11. The clock
        // stands still here, so it does not stop this.
        if (!orbiting && quiet && still) {
            // repeat goes round compose, so the frame is counted here.
            ++scene_.written;
            composed_->repeat();
            continue;
        }
        compose(*image, last_->record, last_->pot);
        still = quiet;
    }
}

void FrameLoop::logLine() const {
    std::string line = "time-lapse di " + plant_.displayName() + ": " + std::to_string(plan_.files.size()) +
                       " stati, " + std::to_string(plan_.cuts) + " tagli, " + std::to_string(scene_.written) +
                       " fotogrammi " + std::to_string(width_) + "×" + std::to_string(height_) + " a " +
                       std::to_string(options_.fps) + " fps";
    if (options_.tools)
        line += cFormat("; attrezzi a tempo fermo: %d di %d (durata %.0f %%)", int(pace_.pauses.size()),
                        int(plan_.pauses.size()), pace_.toolScale * 100);
    const StatesAhead::Statistics built = ahead_ ? ahead_->statistics() : StatesAhead::Statistics{};
    const PlantPictures::Statistics drawn = pictures_ ? pictures_->statistics() : PlantPictures::Statistics{};
    // Meshes are built in two places, ahead of time for the states and in builtMesh for cut
    // pauses, and the log line gives their sum. A film without any leaves the 3D part out.
    const int64_t meshes = stats_.meshes + built.meshes;
    const double meshMs = stats_.meshMs + built.meshMs;
    if (meshes > 0)
        line += cFormat("; 3D: %d mesh in %.0f ms (%.1f l'una), %d disegni in %.0f ms (%.1f l'uno)",
                        int(meshes), meshMs, meshMs / double(meshes), int(drawn.solid), drawn.solidMs,
                        drawn.solidMs / double(std::max<int64_t>(drawn.solid, 1)));
    log(line);
}

TreeRenderer& FrameLoop::flatRenderer(const GrowthModel& model) {
    // The renderer is kept until the species changes. The species is noted only after the renderer
    // was made, so a failure that throws does not leave it marked as ready.
    if (!flat_ || flatSpecies_ != model.species.id) {
        flat_ = TreeRenderer::make(model.species, model.form());
        if (!flat_) throw TimeLapseError::noRenderer();
        flatSpecies_ = model.species.id;
    }
    return *flat_;
}

Plant3DRenderer& FrameLoop::solidRenderer(const GrowthModel& model) {
    // Both renderers are made together so that frames and falling pieces come from the same
    // species.
    if (!solid_ || !pieces_ || solidSpecies_ != model.species.id) {
        solid_ = Plant3DRenderer::make(model.species, model.form());
        pieces_ = Plant3DRenderer::make(model.species, model.form());
        if (!solid_ || !pieces_) throw TimeLapseError::noRenderer();
        solidSpecies_ = model.species.id;
    }
    return *solid_;
}

void FrameLoop::shade(GrowthModel& model) {
    shadeFilmState(light_, framing_.screen, model);
}

void FrameLoop::compose(const PlantPicture& plant, std::shared_ptr<const HistoryRecord> record,
                        const PotKind& pot) {
    // A picture known not to be drawn makes no frame; one still being drawn is looked at when composed.
    if (plant.wait_for(std::chrono::seconds(0)) == std::future_status::ready && !plant.get()) return;
    // The order matters: advance readies the scene for this frame number, the frame is handed over
    // with it, and only then does the number rise. The shared record stays alive while the frame
    // waits.
    composer_->advance(scene_);
    composed_->add({.plant = plant, .record = std::move(record), .pot = pot, .scene = scene_});
    ++scene_.written;
}

void FrameLoop::checkCancelled() const {
    // Before run there is no function to ask, and an empty one means the film cannot be cancelled.
    if (cancelled_ && *cancelled_ && (*cancelled_)()) throw TimeLapseError::cancelled();
}

}  // namespace verdany
