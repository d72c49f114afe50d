#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QLocale>

// What the status pane and the log say while a film is made and when it ends: pure functions of the
// job's numbers and result, so that the pane, the log and the tests share them.
namespace verdany::film_status {

// The pane's state; none means the options column shows.
enum class Status { running, done, failed };

// The bar's fraction and the body text of a running film.
struct Progress {
    double fraction = 0;
    std::string text;
    friend bool operator==(const Progress&, const Progress&) = default;
};

// Whole seconds still to go when `done` of `total` frames took `elapsed` seconds, rounded up.
int64_t remainingSeconds(double elapsed, int64_t done, int64_t total);

// The pane's progress; none when `total` is below 1, which changes nothing. The estimate of the time
// left joins the frame count only from the eleventh frame on, when the pace has settled.
std::optional<Progress> progress(int64_t done, int64_t total, double elapsed);

// How a film's worker ended.
struct Result {
    struct Failure {
        bool cancelled = false;
        std::string shown;        // the user's text
        std::string description;  // as the log tells it
    };
    int64_t frames = 0;
    // Why the finished film has no music.
    std::optional<std::string> musicError;
    std::optional<Failure> failure;
};

// What the end of a film needs to know besides its result.
struct Facts {
    std::string fileName;
    double seconds = 0;    // the job took
    double megabytes = 0;  // of the finished file; 0 when its size does not read
    int64_t chosenSeconds = 0;
    std::string format;  // "9:16", "16:9" or "1:1"
};

// The end of a film: the pane's state (none: back to the options), the log lines, the body text, and
// whether a hidden panel is shown again with the result.
struct End {
    std::optional<Status> status;
    std::vector<std::string> log;
    std::string text;
    bool bringBack = false;
};
End end(const Result& result, const Facts& facts, const QLocale& locale);

}  // namespace verdany::film_status
