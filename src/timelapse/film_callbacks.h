#pragma once

#include <cstdint>
#include <functional>

namespace verdany {

// Reports work done out of work expected.
using FilmProgress = std::function<void(int64_t done, int64_t total)>;
// Answers true when the caller wants the work to stop; asked on the working thread.
using FilmCancelled = std::function<bool()>;

}  // namespace verdany
