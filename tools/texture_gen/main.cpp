// Paints the texture folder: three bark photographs and the leaf sprites with their masks and anchors.
// Usage: verdany_texture_gen <texture folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <QCoreApplication>
#include <QImageWriter>

#include <nlohmann/json.hpp>

#include "platform/bitmap_context.h"
#include "render/sprite_mask.h"
#include "texture_gen/pictures.h"

namespace {

using namespace verdany;
using namespace verdany::texgen;

constexpr int kBarkSide = 1024;

// A failure is printed and returned rather than thrown, so the caller can go on with the other
// pictures. A negative quality keeps the writer's default.
bool write(const QImage& image, const std::filesystem::path& path, const char* format, int quality = -1) {
    QImageWriter writer(QString::fromStdString(path.string()), format);
    if (quality >= 0) writer.setQuality(quality);
    if (writer.write(image)) return true;
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), writer.errorString().toUtf8().constData());
    return false;
}

// The names become part of the file names in main. The number after each name is its seed, so
// changing it gives a different pattern.
std::vector<BarkStyle> barks() {
    // Grey-brown furrowed bark, smooth grey bark with lenticels, red-brown scaly plates.
    return {
        {"Bark004", 4, {0.1, 0.08, 0.06}, {0.4, 0.34, 0.28}, {0.58, 0.52, 0.45}, 9, 3, 0.85, 1.7, 0.3, 0},
        {"Bark005", 5, {0.3, 0.29, 0.27}, {0.58, 0.56, 0.52}, {0.7, 0.68, 0.63}, 5, 2, 0.35, 6, 0, 1},
        {"Bark014", 14, {0.14, 0.07, 0.04}, {0.5, 0.3, 0.2}, {0.68, 0.47, 0.35}, 7, 3, 0.85, 1.8, 0.8, 0},
    };
}

struct NamedLeaf {
    std::string name;
    LeafStyle style;
};

// Builds two families of styles, six broad leaves and four narrow ones. Names serve both as file
// names and as keys of the anchors, so they must be unique.
std::vector<NamedLeaf> leaves() {
    constexpr double deg = std::numbers::pi / 180;
    std::vector<NamedLeaf> out;
    // Broad ovate leaves with drawn-out tips, in greens from fresh to dark.
    const double greens[6][3] = {{0.3, 0.52, 0.2},  {0.26, 0.47, 0.18}, {0.34, 0.56, 0.22},
                                 {0.24, 0.44, 0.2}, {0.32, 0.5, 0.18},  {0.28, 0.5, 0.24}};
    const double tilts[6] = {0, 4, -5, 7, -3, 2};
    for (int i = 0; i < 6; ++i) {
        LeafStyle s;
        s.seed = 100 + i;
        s.width = 512;
        s.height = 320;
        // The remainders by 3 and by 2 pair up differently for all six leaves, so no two share
        // both width and widest point. Leaf 4, for instance, gets 0.59 and 0.36.
        s.widthRatio = 0.56 + 0.03 * (i % 3);
        s.widest = 0.36 + 0.02 * (i % 2);
        s.acumen = 0.35;
        // The tilts are listed in degrees and stored in radians.
        s.tilt = tilts[i] * deg;
        s.gloss = 0.3;
        std::copy(std::begin(greens[i]), std::end(greens[i]), s.green);
        const double pale[3] = {0.62, 0.74, 0.42};
        std::copy(std::begin(pale), std::end(pale), s.pale);
        out.push_back({"LeafSet001_" + std::to_string(i), s});
    }
    // Narrower elliptic leaves, dark and glossy.
    const int ids[4] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i) {
        LeafStyle s;
        s.seed = 220 + ids[i];
        s.width = 512;
        s.height = 256;
        s.widthRatio = 0.42 + 0.03 * i;
        s.widest = 0.48;
        s.acumen = 0.15;
        s.tilt = (i % 2 == 0 ? -3.0 : 4.0) * deg;
        s.gloss = 1;
        // Red and green rise together by 0.02 a leaf while blue stays, so the later leaves are
        // slightly lighter and yellower.
        const double green[3] = {0.16 + 0.02 * i, 0.38 + 0.02 * i, 0.16};
        const double pale[3] = {0.5, 0.66, 0.36};
        std::copy(std::begin(green), std::end(green), s.green);
        std::copy(std::begin(pale), std::end(pale), s.pale);
        out.push_back({"LeafSet022_" + std::to_string(ids[i]), s});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <texture folder>\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const std::filesystem::path root = argv[1];
    // Gathers the results of the writes. The &= still evaluates its right side after a failure, so
    // one unwritable picture does not keep the rest from being painted, and the exit code reports
    // it at the end.
    bool ok = true;
    std::filesystem::create_directories(root / "sprite");
    std::filesystem::create_directories(root / "sfondi");
    for (const char* scene : {"prato", "erba", "bosco", "colline"})
        ok &= write(paintScene(scene, 1920), root / "sfondi" / (std::string(scene) + ".jpg"), "jpg", 88);
    for (const BarkStyle& b : barks())
        ok &= write(paintBark(b, kBarkSide), root / (b.name + "_1K-JPG_Color.jpg"), "jpg", 92);

    // The ordered kind keeps the leaves in the order they were added, where the plain json type
    // would sort them by name.
    nlohmann::ordered_json anchors = nlohmann::ordered_json::object();
    for (const NamedLeaf& leaf : leaves()) {
        const LeafDrawing d = paintLeaf(leaf.style);
        // The mask has to come from the drawing itself, since the picture made below has its
        // background filled and no longer shows the leaf's shape by its transparency.
        const QImage mask = spriteMask(d.image);
        BitmapContext picture(d.image.width(), d.image.height(), true);
        // The ground under the mask's edge is the leaf's own dark green, so filtering never shows a halo.
        picture.setFillColor(QColor::fromRgbF(float(leaf.style.green[0] * 0.6),
                                              float(leaf.style.green[1] * 0.6),
                                              float(leaf.style.green[2] * 0.6)));
        picture.fillAll();
        picture.drawImage(QRectF(0, 0, d.image.width(), d.image.height()), d.image);
        ok &= write(picture.makeImage(), root / "sprite" / (leaf.name + ".png"), "png");
        ok &= write(mask, root / "sprite" / (leaf.name + "_mask.png"), "png");
        const double w = d.image.width();
        const double h = d.image.height();
        // Stores base x, base y, tip x and tip y as fractions of the picture, so they hold at
        // whatever size the sprite is drawn. The subtraction turns heights measured from the
        // bottom into distances from the top. The untilted LeafSet001_0 gives about 0.05, 0.5,
        // 0.95, 0.5.
        anchors[leaf.name] = {d.base.x / w, 1 - d.base.y / h, d.tip.x / w, 1 - d.tip.y / h};
    }
    std::ofstream json(root / "sprite" / "anchors.json");
    json << anchors.dump(2) << "\n";
    ok &= bool(json);
    return ok ? 0 : 1;
}
