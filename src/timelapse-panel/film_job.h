#pragma once

#include <filesystem>
#include <optional>

#include "timelapse-panel/film_status.h"
#include "timelapse/film_callbacks.h"
#include "timelapse/time_lapse_maker.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"
#include "timelapse/video_options.h"

namespace verdany {

// Everything one film needs, copied when it starts, so that later changes in the panel never reach it.
struct FilmWork {
    std::filesystem::path url;
    TimeLapseOptions options;
    VideoOptions video;
    TimeLapseMaker maker;
    // The plan read for the panel; none lets the maker read the history first.
    std::optional<TimeLapsePlan> plan;
};

// Makes the film on the calling thread into a movie at the format's full frame size: the movie takes
// its place beside `url` only once it is finished, so a failed or cancelled film leaves nothing behind
// and an older file of that name stays until the new one replaces it. Never throws: a failure, the
// user's cancel among them, is the result's.
film_status::Result makeFilm(const FilmWork& work, const FilmProgress& progress,
                             const FilmCancelled& cancelled);

}  // namespace verdany
