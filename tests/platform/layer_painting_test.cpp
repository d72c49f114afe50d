/*
 * Paints small layer trees into an image and checks single pixels against geometry worked out by
 * hand. Tests add layers to the host's root and then call `paint`, which runs the host's painting
 * over a transparent image of the view's size. Layers measure y upwards and image rows count
 * downwards, so a height y in the view lands at row 100 − y.
 */
#include <gtest/gtest.h>

#include <numbers>

#include <QImage>
#include <QPainter>

#include "platform/layer.h"
#include "platform/layer_host.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// A 100 × 100 view painted by a host: its pixels are the view's points, y down.
class LayerPaintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        host.setSize({100, 100});
    }

    QImage paint(const QRectF& dirty = QRectF(0, 0, 100, 100)) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent makes an alpha of 0 mean that nothing was drawn at that pixel.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        host.paint(painter, dirty);
        return image;
    }

    // A picture red in its top half and blue in its bottom half.
    static QImage redOverBlue(int w, int h) {
        QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        // The painter is a temporary, so it has finished with the picture before the return.
        QPainter(&picture).fillRect(0, 0, w, h / 2, Qt::red);
        return picture;
    }

    std::shared_ptr<Layer> add(const QRectF& frame) {
        auto layer = Layer::make();
        layer->setFrame(frame);
        host.root()->addSublayer(layer);
        return layer;
    }

    // The clock stands still and no repaint callback is given: the tests call for painting
    // themselves.
    LayerHost host{{.clock = [] { return 0.0; }}};
};

TEST_F(LayerPaintingTest, PicturesStandUprightWithTheirPointsYUp) {
    // 20 × 20 at the lower left of the view: in the image, rows 80 to 99.
    auto layer = add({10, 0, 20, 20});
    // Forty pixels go into 20 points, so the red half fills rows 80 to 89 and the blue half rows
    // 90 to 99.
    layer->setContents(redOverBlue(40, 40));
    const QImage image = paint();
    EXPECT_EQ(image.pixelColor(20, 84), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(20, 95), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(20, 60).alpha(), 0);
    EXPECT_EQ(image.pixelColor(5, 90).alpha(), 0);
}

TEST_F(LayerPaintingTest, TransformsTurnAboutTheAnchorAndSublayersFollow) {
    auto parent = add({40, 40, 20, 20});
    parent->setBackgroundColor(Qt::green);
    // A bar from the parent's middle to its right edge, turned a quarter turn about the middle: it
    // points up, so in the image it runs from row 50 up to row 40.
    auto bar = Layer::make();
    // The anchor is the middle of the bar's left edge, so the position (10, 10) pins that edge to
    // the parent's middle, (50, 50) in the view.
    bar->setAnchorPoint({0, 0.5});
    bar->setBounds({0, 0, 10, 2});
    bar->setPosition({10, 10});
    bar->setBackgroundColor(Qt::black);
    parent->addSublayer(bar);
    bar->setRotation(std::numbers::pi / 2);
    const QImage image = paint();
    EXPECT_EQ(image.pixelColor(50, 44), QColor(Qt::black));
    // Unturned, the bar would cover this pixel; green shows that it has left its old place.
    EXPECT_EQ(image.pixelColor(56, 50), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(50, 30).alpha(), 0);
}

TEST_F(LayerPaintingTest, OpacityShapesShadowsAndMasks) {
    auto faint = add({0, 80, 20, 20});
    faint->setBackgroundColor(Qt::black);
    faint->setOpacity(0.5);

    auto ring = add({30, 30, 40, 40});
    QPainterPath circle;
    circle.addEllipse(QRectF(5, 5, 30, 30));
    ring->setShape(
        LayerShape{.path = circle, .fill = std::nullopt, .stroke = QColor(Qt::red), .lineWidth = 4});

    auto shaded = add({70, 70, 20, 20});
    shaded->setBackgroundColor(Qt::white);
    // The square fills x 70 to 90 and rows 10 to 30, its shadow x 74 to 94 and rows 14 to 34. The
    // tiny radius keeps the edge sharp enough for plain black at (92, 28).
    shaded->setShadow({.color = Qt::black, .opacity = 1, .radius = 0.1, .offset = {4, -4}});

    auto cut = add({0, 0, 20, 20});
    cut->setBackgroundColor(Qt::blue);
    auto half = Layer::make();
    // The mask's frame is in the coordinates of the layer it cuts, so it keeps the left 10 of 20
    // points. Its white is not drawn: the kept part stays blue.
    half->setFrame({0, 0, 10, 20});
    half->setBackgroundColor(Qt::white);
    cut->setMask(half);

    const QImage image = paint();
    EXPECT_NEAR(image.pixelColor(10, 10).alpha(), 128, 2) << "half opaque";
    EXPECT_EQ(image.pixelColor(50, 50).alpha(), 0) << "an unfilled circle";
    EXPECT_EQ(image.pixelColor(35, 50), QColor(Qt::red)) << "on the circle's stroke";
    EXPECT_EQ(image.pixelColor(80, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(92, 28), QColor(Qt::black)) << "the shadow falls right and below";
    EXPECT_EQ(image.pixelColor(75, 7).alpha(), 0);
    EXPECT_EQ(image.pixelColor(5, 90), QColor(Qt::blue)) << "kept by the mask";
    EXPECT_EQ(image.pixelColor(15, 90).alpha(), 0) << "cut by the mask";
}

TEST_F(LayerPaintingTest, OnlyLayersMeetingTheDirtyAreaAreDrawn) {
    auto left = add({0, 0, 10, 10});
    left->setBackgroundColor(Qt::red);
    auto right = add({90, 0, 10, 10});
    right->setBackgroundColor(Qt::red);
    auto hiddenOne = add({45, 45, 10, 10});
    hiddenOne->setBackgroundColor(Qt::red);
    hiddenOne->setHidden(true);
    // The dirty area is in view coordinates, y down. It takes in the right square at rows 90 to 99
    // and misses the left one.
    const QImage image = paint(QRectF(80, 80, 20, 20));
    EXPECT_EQ(image.pixelColor(95, 95), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 95).alpha(), 0);
    // The whole view is painted here, so the middle stays empty because the layer is hidden and
    // not because it lies outside the dirty area.
    EXPECT_EQ(paint().pixelColor(50, 50).alpha(), 0);
}

}  // namespace
}  // namespace verdany
