/*
 * Turns a file manager's text answer into icon centres and sizes, and those into rectangles in a
 * screen's coordinates. A reading asks its source on the given queue, then goes to the main
 * thread, where the cancel flag is checked, the text parsed and the completion called. Parsing
 * cuts the text into lines and each line into pieces, and keeps the pieces that read as numbers.
 */
#include "desktop/desktop_icons.h"

#include <locale.h>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "desktop/desktop_icon_source.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"

namespace verdany {
namespace {

// A piece reads as a number when the C locale's conversion takes all of it and the value is finite: an
// item at no place at all would be no icon to shade or climb.
std::optional<double> number(std::string_view piece) {
    // Plain strtod follows the process locale, where a decimal comma would stop it at the point in
    // "12.5"; the C locale is made once and kept.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (piece.empty()) return std::nullopt;
    // strtod_l needs a terminated text, which a view into the answer does not give.
    const std::string text(piece);
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, c);
    // Stopping short means trailing characters, as in "12px"; "inf" and "nan" convert whole and
    // fail the second test.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Splits at every line end of Unicode's list: LF, VT, FF, CR, CR LF, NEL, LS and PS; empty lines go.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    size_t i = 0;
    // Takes the text from `start` to `end` if there is any, then sets both `i` and `start` past a
    // separator of `width` bytes.
    auto cut = [&](size_t end, size_t width) {
        if (end > start) out.push_back(text.substr(start, end - start));
        i = end + width;
        start = i;
    };
    while (i < text.size()) {
        // Compared as unsigned, because a plain char may be signed and would then never equal 0xC2
        // or 0xE2, the first UTF-8 bytes of NEL and of LS and PS.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\v' || c == '\f') {
            cut(i, 1);
        } else if (c == '\r') {
            cut(i, i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            cut(i, 2);
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            cut(i, 3);
        } else {
            ++i;
        }
    }
    // The last line may have no line end; a cut of width zero takes it.
    cut(text.size(), 0);
    return out;
}

std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // Runs one step past the last character so that the final piece is taken too: "3,4" gives "3"
    // and "4", and "3," gives "3" and an empty piece.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == at) {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::string_view trimmed(std::string_view piece) {
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    return piece;
}

}  // namespace

DesktopIcons DesktopIcons::parse(std::string_view answer, double seconds,
                                 const DesktopCoordinates& firstScreen, double now) {
    DesktopIcons icons;
    for (std::string_view line : lines(answer)) {
        if (line.starts_with("size ")) {
            // The word "size" is a piece too, but no number, so "size 64 12" leaves 64 and 12.
            // With fewer than two numbers the sizes stay as they were.
            std::vector<double> sizes;
            for (std::string_view piece : split(line, ' '))
                if (std::optional<double> v = number(piece)) sizes.push_back(*v);
            if (sizes.size() >= 2) {
                icons.iconSize = sizes[0];
                icons.textSize = sizes[1];
            }
            continue;
        }
        std::vector<double> values;
        for (std::string_view piece : split(line, ','))
            if (std::optional<double> v = number(trimmed(piece))) values.push_back(*v);
        if (values.size() != 2) continue;
        const QPointF p = firstScreen.fromQt(QPointF(values[0], values[1]));
        icons.centers.push_back({p.x(), p.y()});
    }
    icons.date = now;
    icons.seconds = seconds;
    return icons;
}

std::vector<Rect> DesktopIcons::rects(const Rect& frame) const {
    std::vector<Rect> out;
    out.reserve(centers.size());
    // With an icon of 56 and text of 12, the width is 80 and the label 34. A centre at 100, 200 on
    // a frame at the origin then gives x 60, y 138 and height 94: the top at 232 is 4 points above
    // the icon, and the label hangs below it because y points up.
    const double w = std::max(80.0, iconSize + 24);
    const double label = (textSize + 3) * 2 + 4;
    for (const Point& c : centers)
        out.push_back({c.x - frame.x - w / 2, c.y - frame.y - iconSize / 2 - label, w, iconSize + label + 4});
    return out;
}

void DesktopIcons::read(SerialQueue& queue, Request request, std::function<void(Result)> completion) {
    queue.async([request = std::move(request), completion = std::move(completion)] {
        // A steady clock, so that setting the system time during a reading cannot bend its length;
        // the date comes from the request's own clock.
        const auto start = std::chrono::steady_clock::now();
        HelperOptions helper;
        helper.cancel = request.cancel;
        DesktopIconSource::Answer answer = request.source->answer(helper);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // Parsed and dated on the main thread, whose clock it reads.
        onMainThread([request, completion, answer = std::move(answer), seconds = took.count()] {
            // An owner that went away raised the flag; its clock and its completion may be gone with it.
            if (request.cancel && request.cancel->load()) return;
            if (const auto* failure = std::get_if<DesktopIcons::Failure>(&answer)) {
                completion(*failure);
                return;
            }
            completion(parse(std::get<std::string>(answer), seconds, request.firstScreen, request.clock()));
        });
    });
}

}  // namespace verdany
