#pragma once

#include <cstdint>
#include <string>

#include <QPoint>

#include "desktop/confirm_bubble.h"

namespace verdany {

// The question before a plant is deleted for ever, on the desktop or set aside: its shown name, its day
// as the user counts it, and whether its pot goes with it; shown near `near`.
ConfirmQuestion deleteQuestion(const std::string& name, int64_t day, bool withPot, QPoint near);

}  // namespace verdany
