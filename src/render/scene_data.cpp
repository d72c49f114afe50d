#include "render/scene_data.h"

#include <chrono>

namespace verdany {

double appEpoch() {
    // 978307200 s lie between the Unix epoch and 1 January 2001, the reference date of stored times.
    static const double epoch =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
        978307200.0;
    return epoch;
}

}  // namespace verdany
