/*
 * Starts the loads a picture backdrop needs and files each result when it comes back, then tells
 * the panel through `services_.loaded`. A scene's id moves from the loading set to the loaded map
 * or the failed set. Desktop and file loads carry the number of the opening they began in, which
 * `forgetOpening` raises, so a late result never becomes a picture of the next opening. Callbacks
 * hold a QPointer and do nothing once the object is gone.
 */
#include "timelapse-panel/backdrop_pictures.h"

#include <QPointer>
#include <QThreadPool>

#include "base/log.h"
#include "platform/main_thread.h"
#include "timelapse-panel/load_picture.h"

namespace verdany {

void BackdropPictures::picturesIfNeeded(const TimeLapseChoice& choice) {
    if (choice.backdrop != TimeLapseChoice::Backdrop::picture) return;
    for (const TimeLapseChoice::Scene& scene : TimeLapseChoice::scenes) {
        const std::string id(scene.id);
        // An id in one of the three collections has been dealt with, so repeated calls start no
        // second load.
        if (scenePictures_.contains(id) || sceneLoading_.contains(id) || sceneFailed_.contains(id)) continue;
        sceneLoading_.insert(id);
        const std::filesystem::path file =
            (services_.textureDir ? services_.textureDir() : std::filesystem::path()) / "sfondi" /
            (id + ".jpg");
        loadPicture(file, scenePictureMax, [self = QPointer(this), id](std::optional<QImage> picture) {
            if (self) self->sceneLoaded(id, std::move(picture));
        });
    }
    // The flag is set only when there is a path, so a choice without one leaves the attempt open
    // for a later call; a failed attempt is not repeated within the opening.
    if (!filePictureTried_ && choice.picturePath) {
        filePictureTried_ = true;
        loadFilePicture(*choice.picturePath, [](bool) {});
    }
    if (!desktopPicture_ && !desktopPictureFailed_ && !desktopPictureLoading_) loadDesktopPicture();
}

void BackdropPictures::sceneLoaded(const std::string& id, std::optional<QImage> picture) {
    sceneLoading_.erase(id);
    if (picture) {
        scenePictures_[id] = std::move(*picture);
    } else {
        sceneFailed_.insert(id);
        log("time-lapse: sfondo " + id + " non trovato");
    }
    if (services_.loaded) services_.loaded(false);
}

void BackdropPictures::loadDesktopPicture() {
    // Without a screen or a finder no worker starts; the failed mark stops further attempts until
    // `forgetOpening`.
    if (!services_.hasScreen || !services_.hasScreen() || !services_.desktopPicture) {
        desktopPictureFailed_ = true;
        return;
    }
    desktopPictureLoading_ = true;
    const uint64_t opening = opening_;
    // Finding the picture may ask a program of the desktop, so it runs beside the decoding.
    QThreadPool::globalInstance()->start([self = QPointer(this), opening, find = services_.desktopPicture] {
        // The worker uses its own copy of the finder and leaves the object alone; `self` is tested
        // only back on the main thread.
        const DesktopPicture where = find();
        std::optional<QImage> picture;
        if (where.file) picture = loadPicture(*where.file, desktopPictureMax);
        onMainThread([self, opening, where, picture = std::move(picture)]() mutable {
            if (self) self->desktopLoaded(opening, where, std::move(picture));
        });
    });
}

void BackdropPictures::desktopLoaded(uint64_t opening, const DesktopPicture& where,
                                     std::optional<QImage> picture) {
    // A load begun in opening 3 that ends in opening 4 returns before touching the loading flag,
    // which may by then belong to a newer load.
    if (opening != opening_) return;
    desktopPictureLoading_ = false;
    desktopPicture_ = std::move(picture);
    desktopPictureFailed_ = !desktopPicture_;
    if (!where.file) {
        log("time-lapse: immagine della Scrivania non trovata (" + where.problem + ")");
    } else if (!desktopPicture_) {
        log("time-lapse: sfondo della Scrivania non leggibile (" + where.file->filename().string() + ")");
    }
    if (services_.loaded) services_.loaded(false);
}

void BackdropPictures::loadFilePicture(const std::filesystem::path& path, std::function<void(bool)> done) {
    const uint64_t opening = opening_;
    loadPicture(path, scenePictureMax,
                [self = QPointer(this), opening, done = std::move(done)](std::optional<QImage> picture) {
                    if (!self) return;
                    const bool loaded = picture.has_value();
                    // Only the picture depends on the opening; the two notices below go out either
                    // way.
                    if (opening == self->opening_ && picture) self->filePicture_ = std::move(picture);
                    if (self->services_.loaded) self->services_.loaded(true);
                    if (done) done(loaded);
                });
}

void BackdropPictures::forgetOpening() {
    ++opening_;
    desktopPicture_.reset();
    desktopPictureFailed_ = false;
    // Clearing this lets the new opening start its own desktop load while an older one may still
    // be running.
    desktopPictureLoading_ = false;
    filePicture_.reset();
    filePictureTried_ = false;
}

TimeLapsePictures BackdropPictures::pictures(std::optional<Size> desktopScreen) const {
    return {.scenePictures = scenePictures_,
            .desktopPicture = desktopPicture_,
            .desktopScreen = desktopScreen,
            .filePicture = filePicture_};
}

}  // namespace verdany
