/*
 * Draws every pot kind in six states and saves the pictures for viewing by eye. Each picture is
 * made twice: at 3 pixels per point for its own file and at 2 for its cell of the common sheet.
 * The checks cover only that drawing and saving succeed, so a pot that merely looks wrong passes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QPainter>

#include "pot_fixtures.h"

namespace verdany::test {
namespace {

// The pictures of every pot kind, sound, just cracked, half worn, broken and bare, written into the build
// tree to be looked at: one file each and one sheet of them all, a row per kind.
TEST(PotPicturesTest, WritesEveryKindAtEveryStage) {
    struct State {
        // Becomes part of the file name, as in medio-0.15.png, so two states with one name would
        // overwrite each other.
        const char* name;
        PotPicture picture;
    };
    const State states[] = {
        {"0", {.stage = 0, .trunk = 10, .seed = 3}},
        {"0.15", {.stage = 0.15, .trunk = 10, .seed = 3}},
        {"0.5", {.stage = 0.5, .trunk = 10, .seed = 3}},
        {"1", {.stage = 1, .trunk = 10, .seed = 3}},
        {"broken", {.stage = 1, .seed = 3, .broken = true}},
        {"bare", {.seed = 3, .bare = true}},
    };
    const std::filesystem::path dir(VERDANY_PICTURE_DIR);
    std::filesystem::create_directories(dir);
    const double scale = 3;
    const double sheetScale = 2;
    // The cells are sized for this kind; a kind with a larger area would spill into its
    // neighbours.
    const Rect largest = potArea(potKind("grande"), {0, 0});
    const int cell = static_cast<int>(std::ceil(largest.width * sheetScale));
    const int rowHeight = static_cast<int>(std::ceil(largest.height * sheetScale));
    QImage sheet(cell * static_cast<int>(std::size(states)),
                 rowHeight * static_cast<int>(PotKind::all().size()), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before anything is painted on it.
    sheet.fill(QColor(236, 232, 222));
    QPainter painter(&sheet);
    int row = 0;
    for (const PotKind& kind : PotKind::all()) {
        int column = 0;
        for (const State& state : states) {
            const std::optional<QImage> image = potImage(kind, state.picture, scale);
            ASSERT_TRUE(image) << kind.id << " " << state.name;
            const std::string file = kind.id + "-" + state.name + ".png";
            EXPECT_TRUE(image->save(QString::fromStdString((dir / file).string()))) << file;
            QImage placed = *potImage(kind, state.picture, sheetScale);
            // The picture carries its scale as its pixel ratio, and the painter would shrink it to
            // half; at 1 each of its pixels fills one of the sheet's.
            placed.setDevicePixelRatio(1);
            // Centred in its cell and set on the row's bottom edge.
            painter.drawImage(QPoint(column * cell + (cell - placed.width()) / 2,
                                     row * rowHeight + rowHeight - placed.height()),
                              placed);
            ++column;
        }
        ++row;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QString::fromStdString((dir / "pots.png").string())));
}

}  // namespace
}  // namespace verdany::test
