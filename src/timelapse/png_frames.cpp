/*
 * Saves frames as they arrive and keeps just a running count, from which cancel() rebuilds the
 * file names to delete.
 */
#include "timelapse/png_frames.h"

#include <system_error>

#include <QImageWriter>
#include <QString>

#include "base/c_format.h"
#include "timelapse/time_lapse_error.h"

namespace verdany {

namespace fs = std::filesystem;

PNGFrames::PNGFrames(fs::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    // Asked before the folder is created, since afterwards the two cases look alike.
    const bool existed = fs::is_directory(folder_, error);
    fs::create_directories(folder_, error);
    if (error) throw fs::filesystem_error("cartella dei fotogrammi", folder_, error);
    madeFolder_ = !existed;
}

fs::path PNGFrames::frameURL(int64_t number) const {
    return folder_ / cFormat("fotogramma-%05lld.png", static_cast<long long>(number));
}

void PNGFrames::add(const QImage& frame) {
    ++count_;
    const fs::path url = frameURL(count_);
    QImageWriter writer(QString::fromStdString(url.string()), "png");
    if (!writer.write(frame)) throw TimeLapseError::write(url.string());
}

void PNGFrames::cancel() noexcept {
    std::error_code ignored;
    // The count includes a frame whose write failed; removing a file that isn't there is harmless.
    // Resetting it makes a second call remove no frames.
    for (int64_t n = 1; n <= count_; ++n) fs::remove(frameURL(n), ignored);
    count_ = 0;
    // Only an empty folder goes; anything else in it was not this sink's.
    if (madeFolder_) fs::remove(folder_, ignored);
}

}  // namespace verdany
