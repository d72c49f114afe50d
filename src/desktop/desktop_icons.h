#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/point.h"
#include "core/rect.h"
#include "platform/desktop_coordinates.h"

namespace verdany {

class DesktopIconSource;
class SerialQueue;

// One reading of the desktop icons: where the items lie and how large the desktop draws icons and their
// labels. The icons shade the plants and carry the climbers.
struct DesktopIcons {
    // Why a reading failed, in the words the user reads.
    struct Failure {
        std::string description;
        friend bool operator==(const Failure&, const Failure&) = default;
    };
    using Result = std::variant<DesktopIcons, Failure>;

    // One point per item, in global desktop points: origin at the lower left of the first screen, y up.
    std::vector<Point> centers;
    double iconSize = 56;  // points
    double textSize = 12;  // points
    double date = 0;       // when the answer was parsed, seconds since the reference date
    double seconds = 0;    // how long the reading took

    // The icons of a desktop's answer: lines of a "size" line (icon size and label text size) and one
    // "x,y" line per item, in Qt's global points (top left, y down), turned into desktop points through
    // `firstScreen`. What does not read is skipped; a reading never fails here.
    static DesktopIcons parse(std::string_view answer, double seconds, const DesktopCoordinates& firstScreen,
                              double now);

    // One rectangle per centre, in order: the icon with two label lines below it, in the coordinates of a
    // screen whose frame in global desktop points is `frame`.
    std::vector<Rect> rects(const Rect& frame) const;

    // What one reading asks: the desktop to ask, the first screen the answer is measured from, the clock
    // that dates it (read on the main thread), and the flag that ends a reading whose owner goes away.
    struct Request {
        std::shared_ptr<DesktopIconSource> source;
        DesktopCoordinates firstScreen;
        std::function<double()> clock;
        std::shared_ptr<const std::atomic<bool>> cancel;
    };
    // Asks the source for its answer on `queue`, where it may block, and hands the parsed reading, or the
    // failure, to `completion` once, on the main thread. Returns at once. A reading whose cancel flag is
    // raised by then is dropped unparsed: its owner, with the clock and the completion, is gone.
    static void read(SerialQueue& queue, Request request, std::function<void(Result)> completion);

    friend bool operator==(const DesktopIcons&, const DesktopIcons&) = default;
};

}  // namespace verdany
