#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <QImage>
#include <QObject>

#include "platform/desktop_picture.h"
#include "timelapse-panel/time_lapse_choice.h"
#include "timelapse-panel/time_lapse_pictures.h"

namespace verdany {

// The pictures a film's backdrop may come from, loaded on worker threads as downsized thumbnails and
// kept for the panel: the built-in scenes for the panel's whole life (a scene that failed is never
// tried again), the desktop picture and the chosen file for one opening. Main thread.
class BackdropPictures : public QObject {
public:
    struct Services {
        // The texture folder, whose "sfondi" holds the scenes.
        std::function<std::filesystem::path()> textureDir;
        // Finds the desktop picture; runs on a worker thread.
        std::function<DesktopPicture()> desktopPicture;
        // Whether the application knows the screen the plants live on.
        std::function<bool()> hasScreen;
        // A load has finished: `always` for the chosen file, else only worth a new frame while the
        // panel shows.
        std::function<void(bool always)> loaded;
    };

    explicit BackdropPictures(Services services) : services_(std::move(services)) {}
    BackdropPictures(const BackdropPictures&) = delete;
    BackdropPictures& operator=(const BackdropPictures&) = delete;

    // Starts the loads a picture backdrop still needs: the scenes, the stored file once, the desktop.
    void picturesIfNeeded(const TimeLapseChoice& choice);
    // Loads `path` as the chosen file; `done` hears whether it loaded. A failed load keeps the picture
    // there was.
    void loadFilePicture(const std::filesystem::path& path, std::function<void(bool)> done);
    // Forgets the desktop and file pictures, as each opening of the panel does.
    void forgetOpening();

    // The loaded pictures for the mapping, with the plants' screen's size for the desktop picture.
    TimeLapsePictures pictures(std::optional<Size> desktopScreen) const;

    const std::map<std::string, QImage>& scenePictures() const { return scenePictures_; }
    bool sceneLoading(const std::string& id) const { return sceneLoading_.contains(id); }
    bool sceneFailed(const std::string& id) const { return sceneFailed_.contains(id); }
    const std::optional<QImage>& desktopPicture() const { return desktopPicture_; }
    bool desktopPictureLoading() const { return desktopPictureLoading_; }
    bool desktopPictureFailed() const { return desktopPictureFailed_; }
    const std::optional<QImage>& filePicture() const { return filePicture_; }
    bool filePictureTried() const { return filePictureTried_; }

private:
    void loadDesktopPicture();
    void sceneLoaded(const std::string& id, std::optional<QImage> picture);
    void desktopLoaded(uint64_t opening, const DesktopPicture& where, std::optional<QImage> picture);

    Services services_;
    std::map<std::string, QImage> scenePictures_;
    std::set<std::string> sceneLoading_;
    std::set<std::string> sceneFailed_;
    std::optional<QImage> desktopPicture_;
    bool desktopPictureLoading_ = false;
    bool desktopPictureFailed_ = false;
    std::optional<QImage> filePicture_;
    bool filePictureTried_ = false;
    // Tells a load of an earlier opening's desktop or file picture from this opening's.
    uint64_t opening_ = 0;
};

}  // namespace verdany
