/*
 * Inflates and decodes a plant's current snapshot, then folds the stored view angle from radians
 * into degrees.
 */
#include "timelapse-panel/today_degrees.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

#include "store/history_codec.h"

namespace verdany {

// 3π/2 passes the remainder unchanged, loses one turn and comes out as -90, while exactly π stays
// 180. NaN and infinity give 0.
double viewDegrees(double radians) {
    if (!std::isfinite(radians)) return 0;
    // A damaged model may hold any angle; the remainder keeps the loops below short.
    radians = std::fmod(radians, 2 * std::numbers::pi);
    while (radians > std::numbers::pi) radians -= 2 * std::numbers::pi;
    while (radians < -std::numbers::pi) radians += 2 * std::numbers::pi;
    return radians * 180 / std::numbers::pi;
}

double todayDegrees(const std::filesystem::path& folder) {
    try {
        std::ifstream in(folder / "attuale.json.z", std::ios::binary);
        if (!in) return 0;
        const std::string zipped{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string bytes = HistoryCodec::unzip(zipped, HistoryCodec::maxUnzipped);
        return viewDegrees(HistoryCodec::decode(bytes).model.viewAngle);
    } catch (const std::exception&) {
        // A corrupt or oversized snapshot ends here, indistinguishable to the caller from a real
        // angle of 0.
        return 0;
    }
}

}  // namespace verdany
