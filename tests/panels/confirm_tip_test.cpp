// The application's one yes/no question: answered exactly once whatever ends it, laid out as a compact
// card beside what asked, two levels above the window that asked.

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "panels/confirm_tip.h"
#include "panels/floating_panel.h"
#include "panels/panel_stage.h"
#include "panels/rich_label.h"
#include "panels/screen_frames.h"
#include "panels/window_levels.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// Asks questions through a ConfirmTip on a PanelStage, ends them by button, by cancel() or by
// answer(), and reads the panel's geometry, level and visibility while a question is open. Answers
// are appended to vectors instead of kept in a flag, so a missing or repeated answer fails as
// surely as a wrong one. A question stays open until something answers it, which is why the tests
// finish theirs before their local vectors go out of scope.
class ConfirmTipTest : public ::testing::Test {
protected:
    // Runs after the members below are constructed, so constructing a stage and a tip must not
    // depend on the application made here.
    void SetUp() override { test::qtApp(); }

    // Asks a question whose answers land in `answers`.
    void ask(std::vector<bool>& answers, ConfirmQuestion question = deleteQuestion()) {
        // The callback keeps a reference to the caller's vector, and the tip outlives the test
        // body: a question left open past the vector's scope could write to a dead object.
        tip.ask(question, [&answers](bool yes) { answers.push_back(yes); });
    }
    static ConfirmQuestion deleteQuestion() {
        return {
            .title = "Eliminare Edera 3?",
            .detail = "La pianta (giorno 12) e la sua storia spariscono per sempre: non si potrà annullare.",
            .ok = "Elimina",
            .cancel = "Annulla",
            .near = QPoint(200, 300)};
    }
    // The null check comes first because a tip may have no panel, for instance before its first
    // question.
    bool shown() const { return tip.panel() && tip.panel()->isVisible(); }

    PanelStage stage;
    // Declared after the stage so that it is destroyed first, while the stage it points to still
    // exists.
    ConfirmTip tip{&stage};
};

TEST_F(ConfirmTipTest, EveryEndAnswersOnceAndOnlyYesSaysYes) {
    const struct {
        const char* name;
        std::function<void(ConfirmTip&)> end;
        bool expected;
    } cases[] = {
        {"the OK button", [](ConfirmTip& t) { t.yesButton()->click(); }, true},
        {"the cancel button", [](ConfirmTip& t) { t.noButton()->click(); }, false},
        {"cancel() from outside", [](ConfirmTip& t) { t.cancel(); }, false},
        {"Return in the garden", [](ConfirmTip& t) { t.answer(true); }, true},
        {"Escape in the garden", [](ConfirmTip& t) { t.answer(false); }, false},
    };
    // One tip serves all the cases in turn, so from the second case on this also shows that an
    // answered tip can ask again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> answers;
        ask(answers);
        ASSERT_TRUE(tip.waiting());
        ASSERT_TRUE(shown());
        // Fetched before the end, because the clicks further down must press the buttons of the
        // question already answered; the button objects therefore have to outlive the answer.
        QPushButton* yes = tip.yesButton();
        QPushButton* no = tip.noButton();
        c.end(tip);
        // Compares length and value together: for an expected yes, {} and {true, true} fail just
        // as {false} does.
        EXPECT_EQ(answers, std::vector<bool>{c.expected});
        EXPECT_FALSE(tip.waiting());
        EXPECT_FALSE(shown()) << "the answer takes the question away";
        // Whatever comes after reaches nobody.
        yes->click();
        no->click();
        tip.cancel();
        tip.answer(true);
        tip.yesTapped();
        EXPECT_EQ(answers, std::vector<bool>{c.expected});
    }
}

TEST_F(ConfirmTipTest, ANewQuestionAnswersTheOldOneWithNoBeforeItShows) {
    std::vector<bool> first;
    std::vector<bool> second;
    // Starts as true so that the check below also fails if the first callback never runs.
    bool newOneAskedYet = true;
    tip.ask(deleteQuestion(), [&](bool yes) {
        first.push_back(yes);
        newOneAskedYet = tip.waiting();
    });
    // Asked while the first question is still open, and with neither a point nor an area, so the
    // default place has to do.
    tip.ask({.title = "Confermi di voler rinvasare?", .ok = "Rinvasa", .cancel = "Annulla"},
            [&](bool yes) { second.push_back(yes); });
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_FALSE(newOneAskedYet) << "the old question hears its no before the new one waits";
    EXPECT_TRUE(second.empty());
    ASSERT_TRUE(tip.waiting());
    EXPECT_EQ(tip.yesButton()->text(), "Rinvasa");
    tip.yesButton()->click();
    EXPECT_EQ(first, std::vector<bool>{false}) << "only the new question hears the yes";
    EXPECT_EQ(second, std::vector<bool>{true});
}

// Covers re-entry: the callback calls ask() on the tip that is calling it. The finished question
// must be cleared before the callback runs, since clearing it afterwards would wipe out the one
// just asked.
TEST_F(ConfirmTipTest, AnAnswerMayAskTheNextQuestion) {
    std::vector<bool> next;
    bool waitingWhileAnswered = true;
    tip.ask(deleteQuestion(), [&](bool) {
        waitingWhileAnswered = tip.waiting();
        tip.ask({.title = "Nome non cambiato", .detail = "Il nome è già usato.", .ok = "OK"},
                [&](bool yes) { next.push_back(yes); });
    });
    tip.yesButton()->click();
    EXPECT_FALSE(waitingWhileAnswered) << "the question is over before its answer runs";
    EXPECT_TRUE(tip.waiting());
    EXPECT_TRUE(shown());
    EXPECT_EQ(tip.yesButton()->text(), "OK");
    // The second question has no cancel button, yet cancelling it from outside still answers no.
    tip.cancel();
    EXPECT_EQ(next, std::vector<bool>{false});
}

TEST_F(ConfirmTipTest, ACompactCardWithItsButtonsAtTheBottomRight) {
    std::vector<bool> answers;
    ask(answers);
    const QWidget& card = *tip.panel();
    const QRect yes = tip.yesButton()->geometry();
    const QRect no = tip.noButton()->geometry();
    const QRect label = tip.label()->geometry();
    // QRect::right() is left + width - 1, so adding 1 gives the true edge. The same correction
    // appears in the other right and bottom comparisons.
    EXPECT_EQ(yes.right() + 1, card.width() - 10);
    EXPECT_EQ(yes.bottom() + 1, card.height() - 10);
    EXPECT_EQ(no.right() + 1, yes.left() - 6);
    EXPECT_EQ(no.top(), yes.top());
    EXPECT_EQ(label.topLeft(), QPoint(10, 10));
    EXPECT_EQ(label.width(), card.width() - 20);
    // From top to bottom: a margin of 10, the label, a gap of 8, the buttons and another margin of
    // 10; the two margins make the 20.
    EXPECT_EQ(card.height(), label.height() + 8 + yes.height() + 20);
    EXPECT_LE(label.width(), 230) << "a detail of fewer than 161 characters wraps at 230 points";
    EXPECT_GE(label.height(), 2 * 11) << "the title and at least one line of detail";
    EXPECT_EQ(card.windowTitle().toStdString(), deleteQuestion().title);
    tip.cancel();

    // Without a cancel title the yes button stands alone, and the card is at least as wide as it.
    tip.ask({.title = "Per rivitalizzare la pianta devi prima cambiarle il vaso.", .ok = "Va bene"},
            [](bool) {});
    EXPECT_EQ(tip.noButton(), nullptr);
    // The 20 is the left and right margin of 10 around the button, which may be wider than a short
    // text.
    EXPECT_GE(tip.panel()->width(), tip.yesButton()->width() + 20);
    tip.cancel();
}

TEST_F(ConfirmTipTest, StandsTwoLevelsAboveTheAskerWithoutTakingTheKeyboard) {
    std::vector<bool> answers;
    ask(answers);
    EXPECT_EQ(tip.panel()->level(), paletteLevel + 2) << "a question without a level comes from the palette";
    EXPECT_TRUE(tip.panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(tip.panel()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(tip.panel()->isActiveWindow());
    ConfirmQuestion fromPanel = deleteQuestion();
    fromPanel.level = panelLevel;
    // The earlier question is still open here, so this call first answers it with no and then
    // shows the new one.
    ask(answers, fromPanel);
    EXPECT_EQ(tip.panel()->level(), panelLevel + 2);
    // Two questions have been shown by now, but the stage lists a single panel.
    EXPECT_EQ(stage.shown(), std::vector<FloatingPanel*>{tip.panel()});
    tip.cancel();
    EXPECT_TRUE(stage.shown().empty());
}

TEST_F(ConfirmTipTest, StandsBesideTheAreaThatAsked) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect button(screen.left() + 100, screen.top() + 200, 40, 30);
    ConfirmQuestion question = deleteQuestion();
    question.area = button;
    std::vector<bool> answers;
    ask(answers, question);
    const QRect frame = tip.panel()->geometry();
    // With the button starting at screen.left() + 100 and 40 wide, right() is screen.left() + 139,
    // so the card starts at screen.left() + 152, a gap of 12.
    EXPECT_EQ(frame.left(), button.right() + 1 + 12);
    EXPECT_NEAR(frame.center().y(), button.center().y(), 1);
    tip.cancel();

    // A point near the right edge: the card stands to its left.
    question.area.reset();
    // The area was cleared above, so the point decides the place. A card 12 to its right would
    // start at screen.right() - 8, which leaves no room for it.
    question.near = QPoint(screen.right() - 20, screen.top() + 200);
    ask(answers, question);
    EXPECT_EQ(tip.panel()->geometry().right() + 1, question.near.x() - 12);
    tip.cancel();
}

TEST_F(ConfirmTipTest, APicture) {
    std::vector<bool> answers;
    ask(answers);
    // save() does not create folders, so the relative one must exist under the working directory
    // first.
    QDir().mkpath("pictures");
    const QImage picture = tip.panel()->grab().toImage();
    EXPECT_TRUE(picture.save("pictures/confirm-tip.png"));
    // The glass is drawn: the middle of the card is not clear.
    EXPECT_GT(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 200);
    tip.cancel();
}

}  // namespace
}  // namespace verdany
