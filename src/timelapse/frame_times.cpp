/*
 * Walks the plan's files once in order, keeping a running frame count and noting where it stands
 * after each record. The pace decides the frames per cycle and per cut and which pauses are shown,
 * while the options give the opening and closing holds. Fractions of a frame carry over from one
 * grown state to the next, so the order of the files matters.
 */
#include "timelapse/frame_times.h"

#include <algorithm>
#include <cmath>

#include "timelapse/film_rounding.h"

namespace verdany {

namespace {

const char* pauseText(ToolKind tool) {
    switch (tool) {
        case ToolKind::shears:
            return "forbici";
        case ToolKind::axe:
            return "accetta";
        case ToolKind::gardener:
            return "giardiniere";
        default:
            return "pala";
    }
}

}  // namespace

FrameTimes frameTimes(const TimeLapseOptions& options, const TimeLapsePlan& plan) {
    const Pace p = pace(options, plan);
    const double fps = double(options.fps);
    FrameTimes t;
    t.seconds = options.targetSeconds.value_or(0);
    t.fps = options.fps;
    t.tools = options.tools;
    t.perCycle = p.perCycle;
    t.perCut = p.perCut;
    t.holdStart = std::max<int64_t>(1, roundedFrames(options.holdStartSeconds * fps));
    t.holdEnd = roundedFrames(options.holdEndSeconds * fps);

    int64_t frame = 0;
    double acc = 0;
    // Counts a pause only when both the pace and the plan hold one for this record; otherwise the
    // frame count stays as it is.
    const auto pauseOf = [&](int64_t seq) {
        const auto it = plan.pauses.find(seq);
        if (!p.pauses.contains(seq) || it == plan.pauses.end()) return;
        const int64_t f = holdFrames(it->second.tool, p.toolScale, options.fps);
        frame += f;
        t.pauses.push_back({seq, pauseText(it->second.tool), f});
    };
    for (size_t i = 0; i < plan.files.size(); ++i) {
        const HistoryFile& file = plan.files[i];
        const int64_t s = file.seq;
        if (i == 0) {
            frame += t.holdStart;
        } else if (file.kind == HistoryKind::beforeCut) {
            // The cut starts from the state before it, which takes no frames of its own.
        } else if (file.kind == HistoryKind::afterCut) {
            frame += p.perCut;
            pauseOf(s);
        } else {
            const auto span = plan.spans.find(s);
            // A record without a span counts as one cycle. At 0.4 frames per cycle, three such
            // records bring the sum to 0.4, 0.8 and 1.2: the third gets one frame and 0.2 carries
            // on.
            acc += double(span != plan.spans.end() ? span->second : 1) * p.perCycle;
            const double n = std::trunc(acc);
            acc -= n;
            // A state that gets no whole frame also loses its pause, and ends where the record
            // before it did.
            if (n > 0) {
                frame += roundedFrames(n);
                pauseOf(s);
            }
        }
        t.ends[s] = frame;
    }
    t.total = frame + t.holdEnd;
    return t;
}

}  // namespace verdany
