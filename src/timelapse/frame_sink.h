#pragma once

#include <QImage>

namespace verdany {

// The receiver of a film's finished frames. A sink is used by one thread at a time: the film calls
// `add` for every frame, then `finish`, or `cancel` when anything failed or the user gave up.
class FrameSink {
public:
    virtual ~FrameSink() = default;

    // Takes one frame, premultiplied sRGB. Throws `TimeLapseError` (or the platform's error).
    virtual void add(const QImage& frame) = 0;
    // Completes the output. Throws.
    virtual void finish() = 0;
    // Gives up: whatever was not finished leaves no trace. What a successful `finish` completed stays.
    virtual void cancel() noexcept = 0;
};

}  // namespace verdany
