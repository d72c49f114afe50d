#pragma once

#include <algorithm>

namespace verdany {

// The wear stage of a pot, the one number its cracks and roots are drawn from: 0 for a sound pot, 0.15
// the moment the first crack opens, rising with the crack's progress to 1, and 1 for a broken pot
// whatever the progress.
inline double potWearStage(bool cracked, double progress, bool broken) {
    if (broken) return 1;
    if (!cracked) return 0;
    if (progress <= 0) return 0.15;
    return 0.15 + 0.85 * std::min(progress, 1.0);
}

}  // namespace verdany
