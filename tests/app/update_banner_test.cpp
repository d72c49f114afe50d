#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include "app/update_banner.h"
#include "platform/screen_wait.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// What the banner's three actions were asked to do.
struct Heard {
    int restart = 0;
    int later = 0;
    int ignored = 0;
};

class UpdateBannerTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }

    // Shows the banner; as the update controller does, putting the offer off hides it.
    void show(UpdateBanner& banner, const std::string& text = "È arrivata Verdany 1.4.") {
        banner.show(
            "Aggiornamento pronto", text, [this] { ++heard.restart; },
            [this, &banner] {
                ++heard.later;
                banner.hide();
            },
            [this] { ++heard.ignored; });
    }
    static void pointer(QWidget& window, bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(&window, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&window, &leave);
        }
    }

    Heard heard;
};

TEST_F(UpdateBannerTest, SlidesInAtTheTopRightWithThePartsInTheirPlaces) {
    UpdateBanner banner({.slideMs = 30, .hideAfterMs = 60000, .fadeMs = 20});
    show(banner,
         "È arrivata Verdany 1.4. Basta riavviare: pochi secondi, e le piante ripartono da dove sono.");
    ASSERT_TRUE(banner.visible());
    const QRect screen = firstScreen()->availableGeometry();
    const QPoint target(screen.right() + 1 - 356 - 10, screen.top() + 10);
    // It starts half its width to the right, transparent.
    EXPECT_EQ(banner.window().pos(), target + QPoint(178, 0));
    ASSERT_TRUE(test::processEventsUntil([&] { return banner.window().pos() == target; }));
    EXPECT_TRUE(test::processEventsUntil([&] { return banner.window().windowOpacity() == 1.0; }));

    // The banner is its text plus 79 points tall.
    const int h = banner.textLabel().height();
    const int height = banner.window().height();
    EXPECT_EQ(banner.window().width(), 356);
    EXPECT_EQ(height, h + 79);
    EXPECT_GT(h, 10);
    EXPECT_EQ(banner.icon().geometry(), QRect(14, 14, 38, 38));
    EXPECT_EQ(banner.titleLabel().geometry(), QRect(62, 14, 280, 17));
    EXPECT_EQ(banner.textLabel().geometry(), QRect(62, 33, 280, h));
    const QRect restart = banner.restartButton().geometry();
    const QRect later = banner.laterButton().geometry();
    EXPECT_EQ(restart.right() + 1, 342);
    EXPECT_EQ(restart.bottom() + 1, height - 14);
    EXPECT_EQ(restart.height(), 22);
    EXPECT_EQ(later.right() + 1, restart.left() - 8);
    EXPECT_EQ(later.top(), restart.top());
    EXPECT_EQ(banner.closeButton().geometry(), QRect(2, 2, 18, 18));
    EXPECT_FALSE(banner.closeButton().isVisible());
    EXPECT_EQ(banner.restartButton().text(), "Riavvia");
    EXPECT_EQ(banner.laterButton().text(), "Più tardi");

    // The banner as a person sees it, with its close button as under the pointer, beside the program.
    pointer(banner.window(), true);
    QDir().mkpath("pictures");
    EXPECT_TRUE(banner.window().grab().save("pictures/update-banner.png"));
    pointer(banner.window(), false);
}

TEST_F(UpdateBannerTest, ALongTextWrapsToAtMostThreeLines) {
    UpdateBanner banner({.slideMs = 1});
    show(banner,
         "Una riga. Un'altra riga ancora. E poi una terza riga lunga. E una quarta che non ci sta più. "
         "E una quinta, perché il testo è davvero lungo, più di quanto il banner possa mostrare.");
    const int line = QFontMetrics(banner.textLabel().font()).lineSpacing();
    EXPECT_GT(banner.textLabel().height(), 2 * line);
    EXPECT_LE(banner.textLabel().height(), 3 * line);
    EXPECT_EQ(banner.window().height(), banner.textLabel().height() + 79);
}

TEST_F(UpdateBannerTest, LeftUntouchedItIsIgnoredAndThePointerKeepsItUp) {
    UpdateBanner banner({.slideMs = 1, .hideAfterMs = 80});
    show(banner);
    ASSERT_TRUE(test::processEventsUntil([&] { return heard.ignored == 1; }));
    EXPECT_EQ(heard.later + heard.restart, 0);

    // With the pointer on it the wait runs out and nothing happens; leaving starts a new wait.
    show(banner);
    pointer(banner.window(), true);
    EXPECT_TRUE(banner.hovering());
    EXPECT_TRUE(banner.closeButton().isVisible());
    EXPECT_FALSE(test::processEventsUntil([&] { return heard.ignored == 2; }, 0.3));
    pointer(banner.window(), false);
    EXPECT_FALSE(banner.closeButton().isVisible());
    EXPECT_TRUE(test::processEventsUntil([&] { return heard.ignored == 2; }));
}

TEST_F(UpdateBannerTest, TheButtonsRunTheirActionsAndStopTheWait) {
    UpdateBanner banner({.slideMs = 1, .hideAfterMs = 100});
    show(banner);
    banner.restartButton().click();
    EXPECT_EQ(heard.restart, 1);
    show(banner);
    banner.laterButton().click();
    EXPECT_EQ(heard.later, 1);
    // The close button says the same as "Più tardi".
    show(banner);
    pointer(banner.window(), true);
    banner.closeButton().click();
    pointer(banner.window(), false);
    EXPECT_EQ(heard.later, 2);
    // A banner put off and going away is not ignored as well when the pointer leaves it.
    EXPECT_FALSE(test::processEventsUntil([&] { return heard.ignored > 0; }, 0.3));
}

TEST_F(UpdateBannerTest, HidingFadesItOutAndEndsTheWait) {
    UpdateBanner banner({.slideMs = 1, .hideAfterMs = 60000, .fadeMs = 30});
    show(banner);
    ASSERT_TRUE(test::processEventsUntil([&] { return banner.window().windowOpacity() == 1.0; }));
    banner.hide();
    EXPECT_FALSE(banner.visible());
    EXPECT_TRUE(banner.window().isVisible());
    ASSERT_TRUE(test::processEventsUntil([&] { return !banner.window().isVisible(); }));
    EXPECT_EQ(banner.window().windowOpacity(), 0.0);

    // Hidden before its wait runs out, it is not heard of as ignored.
    UpdateBanner brief({.slideMs = 1, .hideAfterMs = 100, .fadeMs = 1});
    show(brief);
    brief.hide();
    EXPECT_FALSE(test::processEventsUntil([&] { return heard.ignored > 0; }, 0.4));
}

}  // namespace
}  // namespace verdany
