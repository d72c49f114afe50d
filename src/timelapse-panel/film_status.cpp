/*
 * Turns a film's counts, times and result into the words for the pane and the log. While the film
 * runs, the frame count gives the bar's fraction and an estimate of the time left. At its end one
 * of three outcomes is picked: cancelled, failed or done.
 */
#include "timelapse-panel/film_status.h"

#include <algorithm>
#include <cmath>

#include "base/c_format.h"
#include "platform/localization.h"
#include "timelapse-panel/panel_texts.h"

namespace verdany::film_status {

// Carries the mean pace so far over the frames left: 50 of 200 frames in 10 s give 10 / 50 * 150 =
// 30 s. Before the first frame there is no pace to divide by, so the answer is 0.
int64_t remainingSeconds(double elapsed, int64_t done, int64_t total) {
    if (done < 1) return 0;
    const double left = elapsed / double(done) * double(std::max<int64_t>(total - done, 0));
    return int64_t(std::ceil(left));
}

std::optional<Progress> progress(int64_t done, int64_t total, double elapsed) {
    if (total < 1) return std::nullopt;
    std::string text =
        localized(
            "Le piante sulla Scrivania continuano a crescere. Puoi chiudere questo pannello: il video "
            "si finisce lo stesso.\n") +
        localizedFormat("%lld di %lld fotogrammi", {done, total});
    if (done >= 11)
        text += localizedFormat(" · ancora circa %lld secondi", {remainingSeconds(elapsed, done, total)});
    return Progress{double(done) / double(total), text};
}

End end(const Result& result, const Facts& facts, const QLocale& locale) {
    // A cancel is a failure too, so it must be tested first; otherwise it would be shown as an
    // error.
    if (result.failure && result.failure->cancelled)
        return {std::nullopt, {"time-lapse: annullato"}, "", false};
    if (result.failure)
        return {Status::failed,
                {"time-lapse: non riuscito (" + result.failure->description + ")"},
                result.failure->shown,
                true};
    End out{Status::done, {}, "", true};
    out.log.push_back(cFormat("time-lapse: fatto %s, %d fotogrammi, %.1f MB in %.1f s",
                              facts.fileName.c_str(), int(result.frames), facts.megabytes, facts.seconds));
    // "16:9" gives 1920 × 1080, "1:1" gives 1080 × 1080, and any other name 1080 × 1920.
    const int64_t width = facts.format == "16:9" ? 1920 : 1080;
    const int64_t height = facts.format == "16:9" || facts.format == "1:1" ? 1080 : 1920;
    out.text =
        localizedFormat("%lld secondi, %lld × %lld · %@ MB\n",
                        {facts.chosenSeconds, width, height, panel_texts::decimal(facts.megabytes, locale)}) +
        localized("Da qui puoi aprirlo, mandarlo all'iPhone con AirDrop o caricarlo sui social.");
    if (result.musicError) {
        out.log.push_back("time-lapse: senza musica (" + *result.musicError + ")");
        out.text += localized("\nLa musica non si è potuta aggiungere: il video è muto.");
    }
    return out;
}

}  // namespace verdany::film_status
