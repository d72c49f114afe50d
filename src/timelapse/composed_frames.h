#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include <QImage>

#include "pots/pot_kind.h"
#include "store/history_record.h"
#include "timelapse/film_scene.h"
#include "timelapse/frame_composer.h"
#include "timelapse/frame_sink.h"
#include "timelapse/handover.h"
#include "timelapse/plant_pictures.h"

namespace verdany {

// Draws a film's frames from their plant pictures and scenes on a thread of its own, in order, and
// hands each to every sink, so that the next plant pictures are drawn while the last one is composed.
// A frame may come before its plant picture is drawn: the composing waits for it in frame order. At
// most `depth` frames wait, those whose pictures are still being drawn among them; a film that draws
// faster waits for the composing. Used from one thread; the sinks are called only from the composing
// thread.
class ComposedFrames {
public:
    // What one frame is drawn from: the plant, its state and pot, and the scene made ready for the
    // frame (`FrameComposer::advance`). A plant picture that could not be drawn makes no frame.
    struct Frame {
        PlantPicture plant;
        std::shared_ptr<const HistoryRecord> record;
        PotKind pot;
        FilmScene scene;
    };

    ComposedFrames(const FrameComposer& composer, std::span<FrameSink* const> sinks, size_t depth = 2);
    // Drops the frames still waiting and stops the thread once the frame being composed is handed on.
    ~ComposedFrames();

    ComposedFrames(const ComposedFrames&) = delete;
    ComposedFrames& operator=(const ComposedFrames&) = delete;

    // Queues a frame once there is room. Throws the first error a sink or the drawing of a plant
    // picture threw for an earlier frame; that frame's sinks after the failing one, and every later
    // frame, are not handed on.
    void add(Frame frame);
    // Queues the frame composed last once more, as it was.
    void repeat();
    // Waits until every queued frame is handed on; throws as `add` does.
    void finish();

private:
    void work();

    const FrameComposer& composer_;
    std::span<FrameSink* const> sinks_;
    // None: the frame before once more. The frame being composed counts as waiting.
    Handover<std::optional<Frame>> waiting_;
    QImage last_;  // the composing thread's own
    std::thread thread_;
};

}  // namespace verdany
