#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <QImage>

#include "core/light_field.h"
#include "pots/pot_kind.h"
#include "render/draw_state.h"
#include "render/scene_data.h"
#include "render/tree_renderer.h"
#include "store/history_reader.h"
#include "store/history_record.h"
#include "timelapse/film_callbacks.h"
#include "timelapse/film_limits.h"
#include "timelapse/frame_sink.h"
#include "timelapse/framing.h"
#include "timelapse/pace.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"
#include "timelapse/time_lapse_plant.h"

namespace verdany {

// Draws the frames of one film and hands each to every sink: the opening still of the first state,
// then every shown state grown from the one drawn before over the frames the pace gives it, a cut
// starting from the state before it, stills for the tool pauses, and the end hold. Runs synchronously
// on the caller's thread, which gets a GPU context of its own; made for one run.
//
// FIXME: the tools at work, falling pieces, backdrop pictures, icons, logo and clock, the round pot
// and the camera sides of solid plants in 3D; solid plants are drawn flat from their view angle.
class FrameLoop {
public:
    FrameLoop(const TimeLapsePlant& plant, const FilmLimits& limits, const TimeLapseOptions& options,
              const TimeLapsePlan& plan, std::span<FrameSink* const> sinks);

    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Writes the film; `progress` hears (frames written, frames expected) after every drawn state and
    // (written, written) at the end; `cancelled` is asked before every frame. Throws
    // `TimeLapseError::cancelled`, `TimeLapseError::noRenderer` or the first error of a sink. Returns
    // the frames written.
    int64_t run(const FilmProgress& progress, const FilmCancelled& cancelled);

private:
    // One state as drawn: its record (moved to where the film holds the plant), pot and draw state.
    struct Drawn {
        std::shared_ptr<const HistoryRecord> record;
        PotKind pot;
        std::shared_ptr<const DrawState> state;
        double ground = 0;
    };

    // The stages of one shown record.
    std::optional<int64_t> framesFor(const HistoryFile& file);
    std::shared_ptr<HistoryRecord> decode(const nlohmann::json& tree) const;
    TreeRenderer& rendererFor(const GrowthModel& model);
    void shade(GrowthModel& model);
    void drawState(const HistoryFile& file, std::shared_ptr<HistoryRecord> record, int64_t frames);
    // `frames` stills of `state`.
    void hold(int64_t frames, const Drawn& state);
    void endHold();

    QImage compose(const QImage& plant, const Drawn& state) const;
    void write(const QImage& frame);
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
    HistoryReader reader_;
    std::map<int64_t, size_t> positions_;  // sequence number → position in the reader's list
    std::optional<LightField> light_;
    std::string rendererSpecies_;
    std::unique_ptr<TreeRenderer> renderer_;
    double carry_ = 0;
    int64_t written_ = 0;
    std::optional<Drawn> last_;                       // the state drawn last
    std::shared_ptr<const HistoryRecord> beforeCut_;  // the state just before the next cut
};

}  // namespace verdany
