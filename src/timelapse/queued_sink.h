#pragma once

#include <cstddef>
#include <thread>

#include <QImage>

#include "timelapse/frame_sink.h"
#include "timelapse/handover.h"

namespace verdany {

// A frame sink that hands its frames to another sink on a thread of its own, so that a film draws its
// next frames while the last ones are encoded or written. At most `depth` frames wait, the one being
// written among them; a film that draws faster waits for the sink. The other sink is used by one
// thread at a time: the queue's thread while frames flow, then the caller's in `finish` and `cancel`.
class QueuedSink final : public FrameSink {
public:
    explicit QueuedSink(FrameSink& sink, size_t depth = 3);
    // Cancels when neither finished nor cancelled.
    ~QueuedSink() override;

    QueuedSink(const QueuedSink&) = delete;
    QueuedSink& operator=(const QueuedSink&) = delete;

    // Queues the frame (images share their pixels, so nothing is copied) once there is room. Throws
    // the first error the other sink threw for an earlier frame; that frame and those after it are
    // not written.
    void add(const QImage& frame) override;
    // Waits until every queued frame is written, then finishes the other sink. Throws as `add` does,
    // or what the other sink's `finish` throws.
    void finish() override;
    // Drops the frames still waiting, stops the thread and cancels the other sink.
    void cancel() noexcept override;

private:
    void work();
    void join() noexcept;

    FrameSink& sink_;
    Handover<QImage> frames_;
    bool done_ = false;  // finished or cancelled
    std::thread thread_;
};

}  // namespace verdany
