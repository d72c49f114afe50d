#include "timelapse-panel/load_picture.h"

#include <algorithm>
#include <cmath>

#include <QImageReader>
#include <QThreadPool>

#include "platform/main_thread.h"

namespace verdany {
namespace {

// Qt refuses to allocate pictures above its limit (256 MB unless raised). A picture of `max` pixels a
// side must fit, so the limit is raised to that and no further.
void allowPicturesOf(int max) {
    const int needed = int(std::ceil(double(max) * max * 4 / (1024.0 * 1024.0)));
    if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < needed)
        QImageReader::setAllocationLimit(needed);
}

}  // namespace

std::optional<QImage> loadPicture(const std::filesystem::path& file, int max) {
    allowPicturesOf(max);
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && std::max(stored.width(), stored.height()) > max) {
        const double scale = double(max) / std::max(stored.width(), stored.height());
        reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
                                   std::max(1, int(std::lround(stored.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // A reader that cannot scale while decoding gives the picture at its size.
    if (std::max(image.width(), image.height()) > max)
        image = image.scaled(max, max, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void loadPicture(const std::filesystem::path& file, int max,
                 std::function<void(std::optional<QImage>)> then) {
    QThreadPool::globalInstance()->start([file, max, then = std::move(then)]() mutable {
        std::optional<QImage> picture = loadPicture(file, max);
        onMainThread([picture = std::move(picture), then = std::move(then)]() mutable {
            if (then) then(std::move(picture));
        });
    });
}

}  // namespace verdany
