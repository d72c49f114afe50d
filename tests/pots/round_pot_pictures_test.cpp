/*
 * Renders round pots in two kinds and four states, turns each through four yaws and pastes the
 * images into one PNG. Each row holds a single pot, each column a yaw. The checks cover only that
 * an image was made and that the sheet was saved; how the pots look is left to the eye.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QPainter>

#include "pot_fixtures.h"
#include "pots/round_pot.h"

namespace verdany::test {
namespace {

// A sheet of turning pots to be looked at: a terracotta and a plastic pot, sound, cracked, broken and
// bare, each at four yaws a quarter turn apart, one row per pot and state.
TEST(RoundPotPicturesTest, WritesTurningPotsAtFourYaws) {
    struct State {
        const char* name;
        PotPicture picture;
    };
    const State states[] = {
        {"intact", {.stage = 0, .trunk = 10, .seed = 3}},
        {"cracked", {.stage = 1, .trunk = 10, .seed = 3}},
        {"broken", {.stage = 1, .seed = 3, .broken = true}},
        {"bare", {.seed = 3, .bare = true}},
    };
    const double yaws[] = {0, M_PI / 2, M_PI, 3 * M_PI / 2};
    const char* kinds[] = {"medio", "plastica-medio"};
    const double scale = 2;
    // One cell size, taken from the medio pot's area, serves both kinds, so the rows and columns
    // line up.
    const Rect area = potArea(potKind("medio"), {0, 0});
    const int cell = static_cast<int>(std::ceil(area.width * scale));
    const int rowHeight = static_cast<int>(std::ceil(area.height * scale));
    QImage sheet(cell * static_cast<int>(std::size(yaws)),
                 rowHeight * static_cast<int>(std::size(states) * std::size(kinds)),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(236, 232, 222));
    QPainter painter(&sheet);
    int row = 0;
    for (const char* id : kinds) {
        for (const State& state : states) {
            RoundPot pot(potKind(id), state.picture, scale);
            int column = 0;
            for (const double yaw : yaws) {
                std::optional<QImage> image = pot.image(yaw);
                ASSERT_TRUE(image) << id << " " << state.name;
                // The image comes at a device pixel ratio of 2, and the painter would draw it at
                // half size; a ratio of 1 copies it pixel for pixel into its cell.
                image->setDevicePixelRatio(1);
                painter.drawImage(QPoint(column * cell, row * rowHeight), *image);
                ++column;
            }
            ++row;
        }
    }
    // Painting has to finish before the sheet is saved.
    painter.end();
    const std::filesystem::path dir(VERDANY_PICTURE_DIR);
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(sheet.save(QString::fromStdString((dir / "round-pots.png").string())));
}

}  // namespace
}  // namespace verdany::test
