// The application's yes/no question while gardening: it stands over the garden's window, never takes
// the keyboard, and the garden's keys and presses answer it, each once.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

#include "garden/garden.h"
#include "garden/garden_fixture.h"
#include "garden/garden_view.h"
#include "garden/garden_window.h"
#include "garden/gardening_mode.h"
#include "panels/confirm_tip.h"
#include "panels/floating_panel.h"
#include "panels/panel_stage.h"

namespace verdany {
namespace {

// Runs the mode with a real ConfirmTip on a PanelStage, so that the question is an actual window
// and real key and mouse events can reach the garden while it stands.
class GardenQuestionTest : public test::GardenDeskTest {
protected:
    // The stage and the deferred-call service must be in place before the services are moved into
    // the mode. Editing starts here, so a garden is open when a test body begins.
    void SetUp() override {
        GardenDeskTest::SetUp();
        GardeningMode::Services services = modeServices(tip);
        services.stage = &stage;
        services.later = later();
        mode = std::make_unique<GardeningMode>(std::move(services));
        mode->startEditing();
    }

    // The callback appends, so the length of `answers` shows how often the question was answered
    // as well as what was said.
    void ask() {
        tip.ask({.title = "Confermi di voler rinvasare?", .ok = "Rinvasa", .cancel = "Annulla"},
                [this](bool yes) { answers.push_back(yes); });
    }
    GardenView& view() { return mode->garden()->view(); }

    // The stage comes before the tip, which takes its address, and so outlives it. The mode refers
    // to both, but the base TearDown resets it before these members are destroyed.
    PanelStage stage;
    ConfirmTip tip{&stage};
    std::vector<bool> answers;
};

TEST_F(GardenQuestionTest, TheQuestionStandsOverTheGardensWindow) {
    ask();
    ASSERT_TRUE(tip.panel()->isVisible());
    EXPECT_EQ(tip.panel()->windowHandle()->transientParent(), mode->garden()->window().windowHandle());
    // This fails only if the panel is the active window and also holds the keyboard focus.
    EXPECT_FALSE(tip.panel()->isActiveWindow() &&
                 QGuiApplication::focusWindow() == tip.panel()->windowHandle());
    // The question is still open here, so ending the garden has to answer it and then leave the
    // stage without a cover window.
    mode->endEditing();
    EXPECT_EQ(answers, std::vector<bool>{false}) << "the end of gardening answers the question with no";
    EXPECT_EQ(stage.cover(), nullptr);
}

TEST_F(GardenQuestionTest, KeysAnswerTheQuestionOnceAndDoNothingElse) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<bool> answers;
    } cases[] = {
        {"Return says yes", Qt::Key_Return, Qt::NoModifier, {true}},
        {"keypad Enter says yes", Qt::Key_Enter, Qt::KeypadModifier, {true}},
        {"Escape says no, and the garden stays", Qt::Key_Escape, Qt::NoModifier, {false}},
        {"a tool key is swallowed", Qt::Key_4, Qt::NoModifier, {}},
        {"an arrow is swallowed", Qt::Key_Left, Qt::NoModifier, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        // Water is neither the tool of key 4 nor affected by an arrow, so a key that slipped
        // through to the garden would show as a changed tool.
        mode->garden()->select(Tool::water);
        ask();
        QTest::keyClick(&view(), c.key, c.modifiers);
        // A second Return finds no question; a second Escape would end gardening, as it should.
        if (c.key != Qt::Key_Escape) QTest::keyClick(&view(), c.key, c.modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, c.answers);
        // An assertion, because view() below dereferences the garden, which would be null had
        // Escape ended gardening.
        ASSERT_NE(mode->garden(), nullptr);
        EXPECT_EQ(view().tool(), Tool::water);
        EXPECT_EQ(tip.panel()->isVisible(), c.answers.empty());
        // Closes a question the swallowed keys left open, so the next row can ask afresh; anything
        // this adds to `answers` is cleared at the top of the loop.
        tip.cancel();
    }
}

TEST_F(GardenQuestionTest, APressInTheGardenSaysNo) {
    ask();
    QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(tip.waiting());
}

}  // namespace
}  // namespace verdany
