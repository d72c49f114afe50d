#include "timelapse/frame_loop.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "base/c_format.h"
#include "base/log.h"
#include "render/drawn_model.h"
#include "render/scene_builder.h"
#include "render/srgb_context.h"
#include "store/history_codec.h"
#include "timelapse/film_rounding.h"
#include "timelapse/found_cut.h"
#include "timelapse/time_lapse_error.h"

namespace verdany {

using nlohmann::json;

FrameLoop::FrameLoop(const TimeLapsePlant& plant, const FilmLimits& limits, const TimeLapseOptions& options,
                     const TimeLapsePlan& plan, std::span<FrameSink* const> sinks)
    : plant_(plant),
      limits_(limits),
      options_(options),
      plan_(plan),
      sinks_(sinks),
      reader_(HistoryFile::all(plant.folder), limits.reading()) {
    const std::vector<HistoryFile>& all = reader_.files();
    for (size_t i = 0; i < all.size(); ++i) positions_.emplace(all[i].seq, i);
}

int64_t FrameLoop::run(const FilmProgress& progress, const FilmCancelled& cancelled) {
    cancelled_ = &cancelled;
    framing_ = framing(options_, plan_);
    pace_ = pace(options_, plan_);
    const auto [w, h] = options_.pixelSize();
    width_ = w;
    height_ = h;
    const double fps = double(options_.fps);
    const int64_t total = options_.holdStart() + roundedFrames(options_.holdEndSeconds * fps) +
                          roundedFrames(pace_.perCycle * double(plan_.cycles)) + plan_.cuts * pace_.perCut +
                          pace_.toolFrames;

    for (const HistoryFile& file : plan_.files) {
        checkCancelled();
        const auto position = positions_.find(file.seq);
        if (position == positions_.end()) continue;
        std::shared_ptr<HistoryRecord> record;
        try {
            const json& tree = reader_.treeAt(position->second);
            limits_.checkNodes(tree);
            record = decode(tree);
        } catch (const std::exception&) {
            continue;
        }
        if (last_ && file.kind == HistoryKind::beforeCut) {
            beforeCut_ = std::move(record);
            continue;
        }
        const std::optional<int64_t> frames = framesFor(file);
        if (!frames) continue;
        drawState(file, std::move(record), *frames);
        beforeCut_.reset();
        if (progress) progress(written_, total);
    }
    endHold();
    if (progress) progress(written_, written_);
    log("time-lapse di " + plant_.displayName() + ": " + std::to_string(plan_.files.size()) + " stati, " +
        std::to_string(plan_.cuts) + " tagli, " + std::to_string(written_) + " fotogrammi " +
        std::to_string(width_) + "×" + std::to_string(height_) + " a " + std::to_string(options_.fps) +
        " fps" +
        (options_.tools ? cFormat("; attrezzi a tempo fermo: %d di %d (durata %.0f %%)",
                                  int(pace_.pauses.size()), int(plan_.pauses.size()), pace_.toolScale * 100)
                        : std::string()));
    return written_;
}

// The frames of a state: the opening still for the first, a cut's frames, or the days' share with the
// fraction carried on; none when a day's share has not yet reached a whole frame.
std::optional<int64_t> FrameLoop::framesFor(const HistoryFile& file) {
    if (!last_) return options_.holdStart();
    if (file.kind == HistoryKind::afterCut) return pace_.perCut;
    const auto span = plan_.spans.find(file.seq);
    const double x = carry_ + pace_.perCycle * double(span != plan_.spans.end() ? span->second : 1);
    const double n = std::trunc(x);
    carry_ = x - n;
    if (n <= 0) return std::nullopt;
    return roundedFrames(n);
}

std::shared_ptr<HistoryRecord> FrameLoop::decode(const json& tree) const {
    auto record = std::make_shared<HistoryRecord>(HistoryCodec::decodeTree(tree));
    if (framing_.base) {
        const Point base = record->model.base;
        record->model.translate({framing_.base->x - base.x, framing_.base->y - base.y});
    }
    return record;
}

TreeRenderer& FrameLoop::rendererFor(const GrowthModel& model) {
    if (!renderer_ || rendererSpecies_ != model.species.id) {
        renderer_ = TreeRenderer::make(model.species, model.form());
        if (!renderer_) throw TimeLapseError::noRenderer();
        rendererSpecies_ = model.species.id;
    }
    return *renderer_;
}

// The light of one state: the sun high above the plant, no icons.
void FrameLoop::shade(GrowthModel& model) {
    if (!light_) light_.emplace(framing_.screen, 8 * model.scale);
    light_->sun = Point{model.base.x, framing_.screen.height - 60};
    light_->setAmbient(model.base.y, {}, 0.25, 24, 0);
    model.castShadow(*light_, std::nullopt, true);
}

void FrameLoop::drawState(const HistoryFile& file, std::shared_ptr<HistoryRecord> record, int64_t frames) {
    GrowthModel& model = record->model;
    TreeRenderer& renderer = rendererFor(model);
    const PotKind pot = PotKind::find(record->pot).value_or(PotKind::standard());
    std::optional<ToolKind> tool;
    if (last_ && pace_.pauses.contains(file.seq))
        if (const auto pause = plan_.pauses.find(file.seq); pause != plan_.pauses.end())
            tool = pause->second.tool;

    shade(model);
    Drawn now{record, pot, makeDrawState(drawnModel(model), *light_), model.base.y - pot.height};
    if (tool == ToolKind::shovel && last_)
        hold(std::max<int64_t>(
                 1, roundedFrames(pace_.toolScale * holdSeconds(ToolKind::shovel) * double(options_.fps))),
             *last_);

    std::shared_ptr<const DrawState> old = last_ ? last_->state : nullptr;
    if (file.kind == HistoryKind::afterCut && beforeCut_ && last_) {
        const std::vector<FoundCut> cuts = findCuts(beforeCut_->model, model);
        for (const FoundCut& cut : cuts)
            old = old->without(std::unordered_set<int64_t>(cut.ids.begin(), cut.ids.end()), cut.rootID);
        if (tool && !cuts.empty()) hold(holdFrames(*tool, pace_.toolScale, options_.fps), *last_);
    }

    const SceneData scene = buildScene(old.get(), *now.state);
    checkCancelled();
    for (int64_t l = 1; l <= frames; ++l) {
        const double f = old ? double(l) / double(frames) : 1;
        if (const auto image = renderer.image(scene, framing_.view, framing_.scale, f, now.ground))
            write(compose(*image, now));
        if (l < frames) checkCancelled();
    }
    last_ = std::move(now);
}

void FrameLoop::hold(int64_t frames, const Drawn& state) {
    const SceneData scene = buildScene(nullptr, *state.state);
    std::optional<QImage> frame;
    for (int64_t i = 0; i < frames; ++i) {
        checkCancelled();
        if (!frame) {
            const auto image =
                rendererFor(state.record->model).image(scene, framing_.view, framing_.scale, 1, state.ground);
            if (!image) continue;
            frame = compose(*image, state);
        }
        write(*frame);
    }
}

void FrameLoop::endHold() {
    if (!last_) return;
    hold(roundedFrames(options_.holdEndSeconds * double(options_.fps)), *last_);
}

// Backdrop, then the pot behind an ivy and in front of every other plant, in desktop points mapped to
// the frame by the framing.
QImage FrameLoop::compose(const QImage& plant, const Drawn& state) const {
    auto ctx = sRGBContext(int(width_), int(height_), false);
    if (!ctx)
        throw TimeLapseError::write("fotogramma di " + std::to_string(width_) + "×" +
                                    std::to_string(height_));
    if (options_.background) {
        ctx->setFillColor(*options_.background);
        ctx->fillAll();
    }
    const Rect& view = framing_.view;
    ctx->scale(framing_.scale, framing_.scale);
    ctx->translate(-view.x, -view.y);
    const GrowthModel& model = state.record->model;
    const bool potBehind = model.species.ivy().has_value();
    const auto drawPot = [&] {
        if (model.potless) return;
        ctx->setFillColor(state.pot.color());
        ctx->fill(state.pot.path(model.base));
    };
    if (potBehind) drawPot();
    ctx->drawImage(QRectF(view.x, view.y, view.width, view.height), plant);
    if (!potBehind) drawPot();
    return ctx->makeImage();
}

void FrameLoop::write(const QImage& frame) {
    ++written_;
    for (FrameSink* sink : sinks_) sink->add(frame);
}

void FrameLoop::checkCancelled() const {
    if (cancelled_ && *cancelled_ && (*cancelled_)()) throw TimeLapseError::cancelled();
}

}  // namespace verdany
