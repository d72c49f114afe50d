/*
 * Loads leaf pictures, their masks and their anchor points from a texture folder that can be
 * changed at run time. The folder and the parsed anchors form one shared state behind `artLock`;
 * `loadSprite` asks for both and joins them with the two image files. Missing or unreadable images
 * give no value instead of an exception.
 */
#include "render/texture_files.h"

#include <QFile>
#include <QImageReader>

#include <nlohmann/json.hpp>

#include "render/srgb_context.h"

namespace verdany {

namespace {

// The anchors file is a few kilobytes; anything far larger is not ours.
constexpr qint64 kMaxAnchorsBytes = 4 << 20;

// Read and written only with `artLock` held. An empty `anchorsCache` means not parsed yet, whereas
// an empty map inside it is a finished result.
struct ArtState {
    std::string dir = "texture";
    std::optional<std::map<std::string, std::vector<double>>> anchorsCache;
};

ArtState& art() {
    static ArtState state;
    return state;
}

// One bad entry rejects the whole file, and every failure gives an empty map.
std::map<std::string, std::vector<double>> parseAnchors(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxAnchorsBytes) return {};
    const QByteArray bytes = file.read(kMaxAnchorsBytes + 1);
    // The last argument turns exceptions off: malformed text yields a discarded value, which the
    // object test below rejects.
    const nlohmann::json j = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!j.is_object()) return {};
    std::map<std::string, std::vector<double>> out;
    for (const auto& [name, value] : j.items()) {
        if (!value.is_array()) return {};
        std::vector<double> numbers;
        for (const auto& v : value) {
            if (!v.is_number()) return {};
            numbers.push_back(v.get<double>());
        }
        out[name] = std::move(numbers);
    }
    return out;
}

}  // namespace

// Recursive, so a thread that already holds it can still call the functions here that lock it
// again.
std::recursive_mutex& artLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::string textureDir() {
    std::lock_guard guard(artLock());
    return art().dir;
}

void setTextureDir(const std::string& dir) {
    std::lock_guard guard(artLock());
    art().dir = dir;
    // The anchors belong to the old folder, so they are parsed anew at the next request.
    art().anchorsCache.reset();
}

std::map<std::string, std::vector<double>> anchors() {
    std::lock_guard guard(artLock());
    ArtState& state = art();
    // A failed parse is kept as well and is not retried until the folder is set again.
    if (!state.anchorsCache) state.anchorsCache = parseAnchors(state.dir + "/sprite/anchors.json");
    return *state.anchorsCache;
}

std::optional<QImage> loadCG(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

std::optional<Sprite> loadSprite(const std::string& name) {
    const std::string folder = textureDir() + "/sprite/";
    const std::optional<QImage> picture = loadCG(folder + name + ".png");
    if (!picture) return std::nullopt;
    const std::optional<QImage> mask = loadCG(folder + name + "_mask.png");
    if (!mask) return std::nullopt;
    // By default the leaf runs from the middle of the left edge to the middle of the right one.
    std::vector<double> a{0, 0.5, 1, 0.5};
    const auto all = anchors();
    // An entry too short to hold both points is a fault of the folder; the sprite keeps the default.
    if (auto it = all.find(name); it != all.end() && it->second.size() >= 4) a = it->second;
    const double w = picture->width();
    const double h = picture->height();
    Sprite sprite;
    sprite.img = picture->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    sprite.mask = mask->convertToFormat(QImage::Format_Grayscale8);
    // Anchors are fractions measured from the top, sprites measure from the bottom, hence the
    // flip: (0.1, 0.8) in a 200 by 100 picture becomes (20, 20).
    sprite.base = {a[0] * w, (1 - a[1]) * h};
    sprite.tip = {a[2] * w, (1 - a[3]) * h};
    return sprite;
}

// Stretches the image to an opaque square whatever its proportions.
std::optional<QImage> decoded(const QImage& image, int side) {
    auto ctx = sRGBContext(side, side, true);
    if (!ctx || image.isNull()) return std::nullopt;
    ctx->setHighQualityImages(true);
    ctx->drawImage(QRectF(0, 0, side, side), image);
    return ctx->makeImage();
}

}  // namespace verdany
