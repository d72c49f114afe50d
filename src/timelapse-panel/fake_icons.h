#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QImage>

#include "timelapse/time_lapse_icon.h"

namespace verdany {

// The kinds of file among the invented desktop icons of a film.
enum class FakeIconKind { folder, plainText };

// The picture the desktop shows for a kind of file, 256 × 256 pixels; none when it has no picture.
using FakeIconPicture = std::function<std::optional<QImage>(FakeIconKind)>;

// The invented desktop icons, in their order: the folders "Documenti" and "Foto", the text "Appunti"
// and the folder "Musica", with localized names. An icon without a picture is left out; the others keep
// their order. Asks `picture` afresh for every icon, so the icons follow a change of the icon theme.
std::vector<TimeLapseIcon> fakeIcons(const FakeIconPicture& picture);

// The icon theme's picture of a kind of file ("folder", "text-plain"), drawn at 256 × 256 pixels, a
// smaller one scaled up; none when the theme has none, as without a desktop session, which names the
// theme. Needs the application object; main thread.
std::optional<QImage> themeIconPicture(FakeIconKind kind);

}  // namespace verdany
