// Empty pots on the desktop: one translucent window per pot around its area, its picture drawn once per
// pixel density, following the desk as pots come, move and go.

#include <gtest/gtest.h>

#include "desktop/desktop_fixture.h"
#include "desktop/empty_pot_window.h"
#include "desktop/empty_pot_windows.h"
#include "platform/desktop_coordinates.h"
#include "pots/pot_image.h"

namespace verdany {
namespace {

TEST(EmptyPotWindowTest, TheWindowCoversThePotAreaGrownToWholePoints) {
    struct Case {
        const char* name;
        Rect area;
        Rect content;
    };
    const Case cases[] = {
        {"whole points", {100, 50, 80, 40}, {98, 48, 84, 44}},
        {"fractions go outward", {100.5, 50.25, 80, 40.5}, {98, 48, 85, 45}},
        {"below zero", {-10.5, -3.2, 20, 10}, {-13, -6, 25, 15}},
    };
    for (const Case& c : cases) EXPECT_EQ(EmptyPotWindow::contentAround(c.area), c.content) << c.name;
}

class EmptyPotWindowsTest : public test::DesktopTest {
protected:
    void SetUp() override {
        test::DesktopTest::SetUp();
        pots = std::make_unique<EmptyPotWindows>(desk, screen, garden);
        desk.onEmptyPotsChanged = [this] { pots->showOnDesktop(); };
    }
    void TearDown() override {
        desk.onEmptyPotsChanged = nullptr;
        pots.reset();
        test::DesktopTest::TearDown();
    }
    std::unique_ptr<EmptyPotWindows> pots;
};

TEST_F(EmptyPotWindowsTest, APotStandsInItsOwnWindowThatIgnoresTheMouse) {
    const int64_t id = desk.putEmptyPot(PotKind::standard(), {500, 60});
    EXPECT_EQ(desk.nextPotID(), id + 1);
    EmptyPotWindow* window = pots->window(id);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));

    const Rect area = potArea(PotKind::standard(), {500, 60});
    const Rect content = EmptyPotWindow::contentAround(area);
    EXPECT_EQ(window->contentRect(), content);
    // y up on a 900-point screen: the window's top is 900 - (minY + height) in Qt's coordinates.
    EXPECT_EQ(window->geometry(),
              DesktopCoordinates(QRect(0, 0, 1440, 900))
                  .windowFrame(QRectF(content.x, content.y, content.width, content.height)));
    ASSERT_FALSE(window->picture().isNull());
    EXPECT_EQ(window->pictureFrame(),
              (Rect{area.x - content.x, area.y - content.y, area.width, area.height}));
    // Something of the pot is drawn, and its corners stay clear.
    const QImage& picture = window->picture();
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
        for (int x = 0; x < picture.width() && !drawn; ++x) drawn = picture.pixelColor(x, y).alpha() == 255;
    EXPECT_TRUE(drawn);
}

TEST_F(EmptyPotWindowsTest, ThePictureIsDrawnOncePerPixelDensity) {
    const int64_t id = desk.putEmptyPot(PotKind::standard(), {500, 60});
    EmptyPotWindow* window = pots->window(id);
    ASSERT_NE(window, nullptr);
    const qint64 first = window->picture().cacheKey();

    // Showing again, or moving the pot, keeps the one window and its picture.
    pots->showOnDesktop();
    desk.setEmptyPots({EmptyPot{.id = id, .kind = PotKind::standard(), .base = {700, 80}}});
    EXPECT_EQ(pots->count(), 1u);
    EXPECT_EQ(pots->window(id), window);
    EXPECT_EQ(window->picture().cacheKey(), first);
    EXPECT_EQ(window->contentRect(), EmptyPotWindow::contentAround(potArea(PotKind::standard(), {700, 80})));

    // A screen of twice the density draws it again, at that density.
    screen.use(nullptr, ScreenShape{.frame = QRect(0, 0, 1440, 900), .topBar = 0, .pixelRatio = 2});
    pots->showOnDesktop();
    EXPECT_NE(window->picture().cacheKey(), first);
    EXPECT_EQ(window->picture().devicePixelRatio(), 2);
}

TEST_F(EmptyPotWindowsTest, APotLeavingTheDeskTakesItsWindowAndTheGardenHidesThemAll) {
    const int64_t kept = desk.putEmptyPot(PotKind::standard(), {300, 60});
    const int64_t gone = desk.putEmptyPot(*PotKind::find("grande"), {800, 60});
    ASSERT_EQ(pots->count(), 2u);
    desk.setEmptyPots({desk.emptyPots().front()});
    EXPECT_EQ(pots->window(gone), nullptr);
    ASSERT_NE(pots->window(kept), nullptr);

    // While gardening mode draws the pots, their windows stay hidden, even when the pots change.
    openGarden();
    pots->hide();
    desk.putEmptyPot(PotKind::standard(), {1000, 60});
    EXPECT_FALSE(pots->window(kept)->isVisible());
    garden.set(nullptr);
    pots->showOnDesktop();
    EXPECT_TRUE(pots->window(kept)->isVisible());
    EXPECT_EQ(pots->count(), 2u);
}

}  // namespace
}  // namespace verdany
