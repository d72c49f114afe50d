#pragma once

#include <filesystem>

namespace verdany {

// A view angle in radians as degrees within -180...180: 2π taken off while above π, added while below -π.
double viewDegrees(double radians);

// The angle from which the plant of `folder` is seen today, in degrees: the view angle of the model in
// its current snapshot "attuale.json.z", decompressed to at most 512 MiB. 0 when the snapshot is missing
// or does not read. It decodes the whole model, so it belongs off the main thread.
double todayDegrees(const std::filesystem::path& folder);

}  // namespace verdany
