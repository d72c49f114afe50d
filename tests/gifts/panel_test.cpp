/*
 * Drives the gift panel through its two forms, sign-in and gift, over the client and service of
 * GiftClientTest. The panel reaches the outside through callbacks that the fixture replaces with
 * counters and a flag, so closing and reopening are observed, not performed. A test sets
 * giftPlant, builds the form with makeBody, fills the fields and taps. Field problems show at
 * once, while network results arrive through the event loop and have to be waited for.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "gifts/client_fixture.h"
#include "gifts/gift_panel.h"

namespace verdany {
namespace {

// The gift panel's form over the client and the service, as the utility panel shows it.
class GiftPanelTest : public GiftClientTest {
protected:
    void SetUp() override {
        // The base comes first because it provides the gifts and desk that the panel is given.
        GiftClientTest::SetUp();
        panel = std::make_unique<GiftPanel>(GiftPanel::Services{.gifts = *gifts,
                                                                .desk = desk,
                                                                .close = [this] { ++closes; },
                                                                .open = [this] { return panelOpen; },
                                                                .reopen = [this] { ++reopens; }});
        // Passes the client's sign-in on to the panel, which decides whether to ask for a
        // reopening.
        gifts->onSignedIn = [this] { panel->signedIn(); };
    }
    void TearDown() override {
        // The order is the reverse of SetUp: the form goes before the panel that made it, and the
        // panel before the client it refers to.
        body.reset();
        panel.reset();
        GiftClientTest::TearDown();
    }
    void makeBody() {
        // The new form is built before reset deletes the old one. Widget pointers taken from an
        // earlier form are invalid afterwards, so they have to be fetched again from the panel.
        body.reset(panel->giftBody());
        body->show();
    }
    std::string status() { return panel->giftStatus()->plainText().toStdString(); }

    std::unique_ptr<GiftPanel> panel;
    std::unique_ptr<QWidget> body;
    int closes = 0;
    int reopens = 0;
    bool panelOpen = true;
};

TEST_F(GiftPanelTest, WithoutAnAccountTheFormAsksForTheUsersOwnAddress) {
    makeBody();
    // The sign-in form has no message field, and the accessor says so with null.
    EXPECT_EQ(panel->giftText(), nullptr);
    EXPECT_EQ(panel->giftButton()->text().toStdString(), "Mandami il link");
    panel->giftEmail()->setText("anna@example.com");
    panel->signInTapped();
    // The button is disabled as soon as the request starts and enabled again when the answer is
    // in, which is what the next line waits for.
    EXPECT_FALSE(panel->giftButton()->isEnabled());
    ASSERT_TRUE(test::processEventsUntil([&] { return panel->giftButton()->isEnabled(); }, 120));
    EXPECT_EQ(status(), "Controlla la posta e apri il link che ti abbiamo mandato.");
    EXPECT_EQ(spoolMails(config.spool).size(), 1u);
}

TEST_F(GiftPanelTest, TheSignInLinkTurnsTheOpenSignInFormIntoTheGiftForm) {
    deskPlant("k3m9tq2xza", 4, "Fico");
    panel->giftPlant = 4;
    makeBody();
    ASSERT_TRUE(panel->showsSignIn());
    panel->giftEmail()->setText("anna@example.com");
    panel->signInTapped();
    ASSERT_TRUE(test::processEventsUntil([&] { return panel->giftButton()->isEnabled(); }, 120));
    // The token is taken from the newest mail, as the user would do by opening its link.
    const std::optional<std::string> token =
        linkValue(spoolMails(config.spool).back(), "verdany://account?t=");
    ASSERT_TRUE(token);
    gifts->openAccountLink(*token);
    // The chain runs from openAccountLink through onSignedIn and signedIn to the reopen callback.
    ASSERT_TRUE(test::processEventsUntil([&] { return reopens > 0; }, 120));
    EXPECT_TRUE(gifts->signedIn());
    EXPECT_EQ(reopens, 1);
    // The reopen callback just counts, so the test builds the form anew itself.
    makeBody();
    EXPECT_FALSE(panel->showsSignIn()) << "the panel opened anew shows the gift form";
    EXPECT_EQ(panel->giftButton()->text().toStdString(), "Regala");
    // A sign-in heard while the gift form, or another panel, shows opens nothing.
    panel->signedIn();
    panelOpen = false;
    panel->signedIn();
    // Neither of the two further calls added to the count of one.
    EXPECT_EQ(reopens, 1);
}

TEST_F(GiftPanelTest, TheCounterCountsTheTrimmedScalars) {
    signInAs("anna@example.com");
    makeBody();
    EXPECT_EQ(panel->giftCount()->plainText().toStdString(), "0/300");
    panel->giftText()->setPlainText("  è ciao \n ");
    // Trimming leaves "è ciao", which is 6 scalars but 7 bytes in UTF-8.
    EXPECT_EQ(panel->giftCount()->plainText().toStdString(), "6/300") << "blanks at the ends are not counted";
    // The counter does not stop at the limit, so the user sees how far over the text is.
    EXPECT_EQ(GiftPanel::counterText(std::string(301, 'a')), "301/300");
}

TEST_F(GiftPanelTest, TheFormStacksEveryViewAtItsOwnHeightWithTheCounterAtTheTrailingEdge) {
    signInAs("anna@example.com");
    deskPlant("k3m9tq2xza", 4, "Fico");
    panel->giftPlant = 4;
    makeBody();
    // The warning, the explanation, the address, the message row, the message, the status, the buttons.
    std::vector<QWidget*> views;
    for (QObject* child : body->children()) {
        // The body's children may include objects that are not widgets, such as a layout; the cast
        // gives null for those.
        if (auto* view = qobject_cast<QWidget*>(child)) views.push_back(view);
    }
    ASSERT_EQ(views.size(), 7u);
    for (size_t i = 1; i < views.size(); ++i) {
        EXPECT_GT(views[i]->height(), 0) << "view " << i;
        // QRect's bottom() is the last row inside the view, hence the 1; the 10 is the gap. A view
        // at y 0 with height 20 has bottom 19, and the next one starts at 30.
        EXPECT_EQ(views[i]->y(), views[i - 1]->geometry().bottom() + 1 + 10) << "view " << i;
    }
    EXPECT_EQ(panel->giftText()->height(), 96);
    // No gap follows the last view.
    EXPECT_EQ(body->height(), views.back()->geometry().bottom() + 1);
    RichLabel* counter = panel->giftCount();
    ASSERT_EQ(counter->parentWidget(), views[3]);
    const QSize fitting = counter->fittingSize().toSize();
    EXPECT_GE(counter->width(), fitting.width());
    EXPECT_GE(counter->height(), fitting.height());
    // right() is likewise the last column inside, so adding 1 gives the edge of the row.
    EXPECT_EQ(counter->geometry().right() + 1, views[3]->width());
    const int narrow = counter->width();
    // The counter goes from "0/300" to "120/300", so it has to grow and still end at the row's
    // edge.
    panel->giftText()->setPlainText(QString(120, 'a'));
    EXPECT_GT(counter->width(), narrow) << "three digits take more room than one";
    EXPECT_EQ(counter->geometry().right() + 1, views[3]->width());
}

TEST_F(GiftPanelTest, AFieldProblemShowsAndTheFormStaysOpen) {
    signInAs("anna@example.com");
    deskPlant("k3m9tq2xza", 4, "Fico");
    panel->giftPlant = 4;
    makeBody();
    // The blanks could be trimmed away, but the domain has no dot, so the address is refused
    // either way.
    panel->giftEmail()->setText("  anna@esempio ");
    // Return in the address field gives the plant, as "Regala" does.
    QTest::keyClick(panel->giftEmail(), Qt::Key_Return);
    EXPECT_EQ(status(), "Scrivi l'email di chi riceve la pianta.");
    panel->giftEmail()->setText("bruno@example.com");
    // The address is now good, so the site name in the message is what gets refused.
    panel->giftText()->setPlainText("vai su esempio.it");
    panel->giftTapped();
    EXPECT_EQ(status(), messageRule);
    EXPECT_TRUE(panel->giftButton()->isEnabled());
    EXPECT_TRUE(panel->giftCancel()->isEnabled());
    EXPECT_EQ(closes, 0);
    // Nothing was handed to the client, which is why the buttons are still usable.
    EXPECT_TRUE(gifts->sending().empty());
}

TEST_F(GiftPanelTest, APlantNoLongerOnTheDesktopClosesThePanel) {
    signInAs("anna@example.com");
    // No plant was put on the desktop under 9. The panel closes within the tap, so no events have
    // to be processed.
    panel->giftPlant = 9;
    makeBody();
    panel->giftEmail()->setText("bruno@example.com");
    panel->giftTapped();
    EXPECT_EQ(closes, 1);
}

TEST_F(GiftPanelTest, AnAcceptedSendClosesThePanel) {
    signInAs("anna@example.com");
    deskPlant("k3m9tq2xza", 4, "Fico");
    panel->giftPlant = 4;
    makeBody();
    panel->giftEmail()->setText("bruno@example.com");
    panel->giftText()->setPlainText("Auguri!");
    panel->giftTapped();
    // Checked before any event is processed, so this is the state while the send is under way.
    EXPECT_EQ(status(), "Invio della pianta…");
    EXPECT_FALSE(panel->giftButton()->isEnabled());
    EXPECT_FALSE(panel->giftCancel()->isEnabled());
    ASSERT_TRUE(test::processEventsUntil([&] { return closes > 0; }, 120));
    EXPECT_EQ(flown, std::vector<std::string>{"k3m9tq2xza"});
}

TEST_F(GiftPanelTest, ASendThatEndsWhileAnotherPanelShowsChangesNothing) {
    signInAs("anna@example.com");
    deskPlant("k3m9tq2xza", 4, "Fico");
    panel->giftPlant = 4;
    makeBody();
    panel->giftEmail()->setText("bruno@example.com");
    panel->giftTapped();
    // Makes sure the send is really under way; otherwise the wait below would end at once and
    // prove nothing.
    ASSERT_FALSE(gifts->sending().empty());
    // Another panel opens while the plant travels.
    panelOpen = false;
    ASSERT_TRUE(test::processEventsUntil([&] { return gifts->sending().empty(); }, 120));
    // The condition is never true, so events run for the full 0.3, giving a late answer time to
    // reach the panel.
    test::processEventsUntil([] { return false; }, 0.3);
    EXPECT_EQ(status(), "Invio della pianta…");
    EXPECT_FALSE(panel->giftButton()->isEnabled());
    EXPECT_EQ(closes, 0);
}

}  // namespace
}  // namespace verdany
