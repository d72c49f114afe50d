/*
 * Lets cut-off pieces fall under a bare parent layer and checks what remains of them. A drop adds
 * an animated layer under the parent and asks for its removal after a delay; a withdrawal takes a
 * falling piece away at once or, for an id not dropped yet, remembers it so that the later drop
 * shows nothing. No time passes here: a piece is falling until the test runs the kept removals,
 * and finished after that.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "garden/falling_pieces.h"
#include "platform/layer.h"

namespace verdany {
namespace {

// The pieces of a view, with their delayed removals kept until the test runs them.
class FallingPiecesTest : public ::testing::Test {
protected:
    FallingPieceData piece(int64_t id) {
        QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        return {.id = id,
                .image = image,
                .box = {100, 200, 20, 10},
                .scale = 1,
                .point = {100, 205},
                .points = {{20, 0}, {0, 0}},
                .centroid = {10, 0},
                .ground = 50};
    }

    void runLater() {
        // The jobs are swapped out first, so a job that asks for another delay appends to the
        // emptied list and not to the one being walked.
        std::vector<std::function<void()>> jobs;
        jobs.swap(later);
        for (auto& job : jobs) job();
    }

    // These three stand before `pieces` because members are built in this order and destroyed in
    // reverse, and the callback given to `pieces` writes to both vectors.
    std::shared_ptr<Layer> parent = Layer::make();
    std::vector<std::function<void()>> later;
    std::vector<double> delays;
    FallingPieces pieces{{.parent = parent, .later = [this](double seconds, std::function<void()> then) {
                              delays.push_back(seconds);
                              later.push_back(std::move(then));
                          }}};
};

TEST_F(FallingPiecesTest, APieceFallsFadesAndGoes) {
    pieces.drop(piece(1));
    ASSERT_EQ(pieces.pieces().size(), 1u);
    ASSERT_EQ(parent->sublayers().size(), 1u);
    const Layer& container = *parent->sublayers().front();
    for (const char* key : {"fall", "spin", "fade"}) EXPECT_NE(container.animation(key), nullptr) << key;
    EXPECT_EQ(container.opacity(), 0) << "the final value; the fade shows the piece until then";
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_GT(delays.front(), 2.5);
    runLater();
    EXPECT_TRUE(pieces.pieces().empty());
    EXPECT_TRUE(parent->sublayers().empty());
    EXPECT_TRUE(pieces.cancelled().empty()) << "a finished piece is simply gone";
}

TEST_F(FallingPiecesTest, UndoingAfterTheFallLeavesNothingBehind) {
    for (int64_t id : {1, 2, 3}) pieces.drop(piece(id));
    runLater();
    pieces.withdraw({1, 2, 3});
    EXPECT_TRUE(pieces.cancelled().empty()) << "withdrawn ids of finished pieces are not kept";
}

TEST_F(FallingPiecesTest, UndoingWhileFallingTakesThePieceAtOnce) {
    pieces.drop(piece(1));
    pieces.drop(piece(2));
    pieces.withdraw({1});
    EXPECT_EQ(pieces.pieces().size(), 1u);
    EXPECT_EQ(parent->sublayers().size(), 1u);
    EXPECT_TRUE(pieces.cancelled().empty());
    // The removal of piece 1 is still queued, so it runs here for a piece that is already gone.
    runLater();
    EXPECT_TRUE(pieces.pieces().empty());
}

TEST_F(FallingPiecesTest, APieceWithdrawnBeforeItsDropNeverFalls) {
    pieces.drop(piece(1));
    pieces.withdraw({2, 3});
    EXPECT_EQ(pieces.cancelled(), (std::set<int64_t>{2, 3}));
    pieces.drop(piece(2));
    // A drop without an image still uses up its withdrawn id, so 3 leaves the cancelled set just
    // as 2 did.
    FallingPieceData blank = piece(3);
    blank.image = QImage();
    pieces.drop(blank);
    EXPECT_EQ(pieces.pieces().size(), 1u) << "only piece 1 falls";
    EXPECT_TRUE(pieces.cancelled().empty());
}

TEST_F(FallingPiecesTest, APieceWithoutAPictureIsNotShown) {
    FallingPieceData blank = piece(4);
    blank.image = QImage();
    pieces.drop(blank);
    EXPECT_TRUE(pieces.pieces().empty());
    EXPECT_TRUE(parent->sublayers().empty());
}

}  // namespace
}  // namespace verdany
