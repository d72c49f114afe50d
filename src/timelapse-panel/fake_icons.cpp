/*
 * Pairs a fixed list of invented names with pictures got from a callback, so the list does not
 * care where pictures come from. The theme reader below fits that callback's type. Both treat a
 * missing picture as normal and report nothing.
 */
#include "timelapse-panel/fake_icons.h"

#include <QIcon>
#include <QPixmap>

#include "platform/localization.h"

namespace verdany {

std::vector<TimeLapseIcon> fakeIcons(const FakeIconPicture& picture) {
    struct Invented {
        FakeIconKind kind;
        const char* name;
    };
    static constexpr Invented kInvented[] = {
        {FakeIconKind::folder, "Documenti"},
        {FakeIconKind::folder, "Foto"},
        {FakeIconKind::plainText, "Appunti"},
        {FakeIconKind::folder, "Musica"},
    };
    std::vector<TimeLapseIcon> icons;
    if (!picture) return icons;
    for (const Invented& invented : kInvented) {
        std::optional<QImage> image = picture(invented.kind);
        // A null image counts as no picture too, so the callback may answer either way.
        if (!image || image->isNull()) continue;
        icons.push_back({std::move(*image), localized(invented.name)});
    }
    return icons;
}

std::optional<QImage> themeIconPicture(FakeIconKind kind) {
    const QIcon icon = QIcon::fromTheme(kind == FakeIconKind::folder ? "folder" : "text-plain");
    if (icon.isNull()) return std::nullopt;
    const QSize size(256, 256);
    // With the ratio 1.0 the size counts in real pixels, whatever the screen's density.
    QImage image = icon.pixmap(size, 1.0).toImage();
    if (image.isNull()) return std::nullopt;
    // A theme that has only small sizes gives a small picture; the film wants one of full size.
    if (image.width() < size.width() && image.height() < size.height())
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace verdany
