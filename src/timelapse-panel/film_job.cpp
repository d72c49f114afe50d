/*
 * Runs one film on the caller's thread and folds every outcome into one result value. The movie
 * writer is opened first and is the maker's only sink; an exception from either becomes the
 * result's failure.
 */
#include "timelapse-panel/film_job.h"

#include "timelapse-panel/shown_error.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/video_frames.h"

namespace verdany {

film_status::Result makeFilm(const FilmWork& work, const FilmProgress& progress,
                             const FilmCancelled& cancelled) {
    film_status::Result result;
    try {
        const TimeLapseOptions::PixelSize size = work.options.pixelSize();
        VideoFrames video(work.url, int(size.w), int(size.h), int(work.options.fps), work.video, cancelled);
        FrameSink* const sinks[] = {&video};
        result.frames = work.maker.run(work.options, work.plan, sinks, progress, cancelled);
        // Lost music does not fail the film. It is noted here, while the writer that knows of it
        // still exists.
        if (video.musicError()) result.musicError = video.musicError()->description();
    } catch (const TimeLapseError& error) {
        result.failure = {error.kind() == TimeLapseError::Kind::cancelled, shownError(error),
                          error.description()};
    } catch (const std::exception& error) {
        result.failure = {false, shownError(error), error.what()};
    }
    return result;
}

}  // namespace verdany
