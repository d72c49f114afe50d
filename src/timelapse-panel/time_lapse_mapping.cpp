#include "timelapse-panel/time_lapse_mapping.h"

#include <algorithm>
#include <numbers>

namespace verdany::time_lapse_mapping {
namespace {

bool loaded(const std::optional<QImage>& picture) {
    return picture && !picture->isNull();
}

// The backdrop stages in the order the choice is read: a transparent film has neither colour nor
// picture, a colour is taken from the table, a picture from the first source that has one.
void setBackdrop(TimeLapseOptions& o, const TimeLapseChoice& choice, const TimeLapsePictures& pictures) {
    switch (choice.backdrop) {
        case TimeLapseChoice::Backdrop::none:
            return;
        case TimeLapseChoice::Backdrop::color:
            o.background = backdropColor(choice.color);
            return;
        case TimeLapseChoice::Backdrop::picture:
            break;
    }
    if (choice.scene) {
        // A scene still loading shows the first colour rather than another picture, which would only
        // flash by until the scene arrives.
        const auto scene = pictures.scenePictures.find(*choice.scene);
        if (scene != pictures.scenePictures.end() && !scene->second.isNull()) {
            o.picture = scene->second;
        } else {
            o.background = backdropColor(0);
        }
    } else if (choice.desktopPicture && loaded(pictures.desktopPicture)) {
        o.picture = pictures.desktopPicture;
        o.pictureScreen = pictures.desktopScreen;
    } else if (loaded(pictures.filePicture)) {
        o.picture = pictures.filePicture;
    } else {
        o.background = backdropColor(0);
    }
}

TimeLapseOptions::Side sideOf(const TimeLapseChoice& choice, const Plant& plant) {
    if (!plant.solid) return TimeLapseOptions::Side::current();
    switch (choice.side) {
        case TimeLapseChoice::Side::current:
            break;
        case TimeLapseChoice::Side::fixed:
            return TimeLapseOptions::Side::fixed(choice.sideDegrees.value_or(plant.todayDegrees) *
                                                 std::numbers::pi / 180);
        case TimeLapseChoice::Side::history:
            return TimeLapseOptions::Side::history();
        case TimeLapseChoice::Side::orbit:
            return TimeLapseOptions::Side::orbit();
    }
    return TimeLapseOptions::Side::current();
}

}  // namespace

QColor backdropColor(int64_t index) {
    const auto last = int64_t(TimeLapseChoice::colors.size()) - 1;
    const TimeLapseChoice::NamedColor& c =
        TimeLapseChoice::colors[size_t(std::clamp<int64_t>(index, 0, last))];
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), 1.0f);
}

TimeLapseOptions options(const TimeLapseChoice& choice, const TimeLapsePictures& pictures,
                         const Plant& plant) {
    TimeLapseOptions o;
    o.format = TimeLapseOptions::formatFromString(choice.format).value_or(TimeLapseOptions::Format::vertical);
    o.targetSeconds = double(choice.seconds);
    setBackdrop(o, choice, pictures);
    o.atCurrentPlace = o.pictureScreen.has_value();
    o.iconNames = choice.names;
    if (choice.place) {
        o.offset = {choice.place->x, choice.place->y};
        o.zoom = choice.place->zoom;
    }
    o.side = sideOf(choice, plant);
    return o;
}

}  // namespace verdany::time_lapse_mapping
