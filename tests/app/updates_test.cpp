/*
 * Drives Updates through its public calls and the buttons of its banner, then reads what came out:
 * log lines, messages told, and the settings that hold a postponed offer. The fixture owns the
 * clock, the guide flag and the settings, and each Updates gets them through makeUpdates(), so a
 * test steers time by changing a number. Two Updates made in one test share the settings, which is
 * how a relaunch is played.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/update_banner.h"
#include "app/updates.h"
#include "base/log.h"
#include "platform/settings.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

class UpdatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    // The sink holds a pointer to this fixture, so it must go before the fixture does.
    void TearDown() override { setLogSink({}); }

    // The callbacks read t and guide when called, so a test can change them after the object is
    // made. An untouched banner counts as ignored after 60 ms of real time, whatever t says.
    Updates makeUpdates() {
        return Updates({.settings = settings,
                        .clock = [this] { return t; },
                        .tell = [this](const std::string& title,
                                       const std::string& text) { told.emplace_back(title, text); },
                        .guideRunning = [this] { return guide; },
                        .bannerTiming = {.slideMs = 1, .hideAfterMs = 60, .fadeMs = 1}});
    }
    // Matches the whole line, punctuation included.
    bool logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    test::TempDir dir_;
    Settings settings{dir_ / "impostazioni.json"};
    double t = 1000;
    bool guide = false;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> told;
};

TEST_F(UpdatesTest, OnLinuxUpdatesAreOffAndTheMenuCheckSaysSo) {
    Updates updates = makeUpdates();
    updates.start();
    EXPECT_TRUE(logged("aggiornamenti: spenti (su Linux Verdany si aggiorna con il gestore dei pacchetti)"));
    updates.checkNow();
    EXPECT_TRUE(logged("aggiornamenti: controllo chiesto dal menu"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, "Aggiornamenti non disponibili");
    EXPECT_EQ(told[0].second, "Su Linux Verdany si aggiorna con il gestore dei pacchetti del sistema.");
    EXPECT_FALSE(updates.readyVersion());
    EXPECT_FALSE(updates.canInstall());
    // Nothing to install: restarting does nothing.
    updates.restartNow();
    // One line from start() and one from checkNow(); restartNow() added none.
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(UpdatesTest, AReadyUpdateIsOfferedAtOnceAndPuttingItOffHoldsForThatVersionOnly) {
    Updates updates = makeUpdates();
    int menuRebuilds = 0;
    updates.onReadyChanged = [&] { ++menuRebuilds; };
    updates.ready("1.3", [] {});
    EXPECT_TRUE(logged("aggiornamenti: Verdany 1.3 scaricata, pronta da installare"));
    EXPECT_EQ(menuRebuilds, 1);
    EXPECT_EQ(updates.readyVersion(), "1.3");
    ASSERT_TRUE(updates.banner().visible());
    EXPECT_EQ(updates.banner().textLabel().text().toStdString(),
              "È arrivata Verdany 1.3. Basta riavviare: pochi secondi, e le piante ripartono da dove sono.");

    updates.banner().laterButton().click();
    EXPECT_TRUE(logged("aggiornamenti: più tardi (l'avviso torna fra 3 giorni)"));
    // Three days are 259200 seconds, so the offer sleeps until 260200 on the test's clock.
    EXPECT_EQ(settings.get(Updates::bannerAfterSetting), 1000 + 259200);
    EXPECT_EQ(settings.get(Updates::bannerVersionSetting), "1.3");
    EXPECT_FALSE(updates.banner().visible());

    // The same version announced again, after a relaunch, keeps waiting.
    Updates relaunched = makeUpdates();
    // Still far below 260200, so only the version can decide whether a banner shows.
    t = 2000;
    relaunched.ready("1.3", [] {});
    EXPECT_FALSE(relaunched.banner().visible());
    // A newer one is shown at once.
    relaunched.ready("1.4", [] {});
    EXPECT_TRUE(relaunched.banner().visible());
    // Showing the newer version also clears the wait stored for 1.3.
    EXPECT_EQ(settings.get(Updates::bannerAfterSetting), 0);
}

TEST_F(UpdatesTest, AnIgnoredBannerComesBackTheNextDayAndTheMenuCheckShowsItAtOnce) {
    Updates updates = makeUpdates();
    updates.ready("2.0", [] {});
    ASSERT_TRUE(updates.banner().visible());
    // Nobody clicks: the event loop has to run for the 60 ms wait to end.
    ASSERT_TRUE(test::processEventsUntil([&] { return !updates.banner().visible(); }));
    EXPECT_TRUE(logged("aggiornamenti: avviso lasciato andare (torna domani)"));
    // One day is 86400 seconds, so the banner is due again at 87400.
    EXPECT_EQ(settings.get(Updates::bannerAfterSetting), 1000 + 86400);
    EXPECT_EQ(settings.get(Updates::bannerVersionSetting), "2.0");

    // At 1060 the offer is still asleep, so it is the menu check that brings it back.
    t += 60;
    updates.checkNow();
    EXPECT_TRUE(updates.banner().visible());
    EXPECT_EQ(settings.get(Updates::bannerAfterSetting), 0);
    // The banner is the whole answer to the menu check; no message is told beside it.
    EXPECT_TRUE(told.empty());
}

TEST_F(UpdatesTest, TheFirstRunGuideHoldsTheBannerBack) {
    guide = true;
    Updates updates = makeUpdates();
    // The update is kept though no banner shows, and the check below can offer it once the guide
    // is over.
    updates.ready("1.5", [] {});
    EXPECT_FALSE(updates.banner().visible());
    guide = false;
    updates.checkNow();
    EXPECT_TRUE(updates.banner().visible());
}

TEST_F(UpdatesTest, RestartingInstallsTheLatestReadyUpdateOnce) {
    Updates updates = makeUpdates();
    std::vector<std::string> installed;
    updates.ready("1.3", [&] { installed.push_back("1.3"); });
    // The second call replaces both the version and the install action of the first, so 1.3 is
    // never installed.
    updates.ready("1.4", [&] { installed.push_back("1.4"); });
    updates.banner().restartButton().click();
    EXPECT_EQ(installed, std::vector<std::string>{"1.4"});
    EXPECT_TRUE(logged("aggiornamenti: installo 1.4 e riavvio"));
    EXPECT_FALSE(updates.canInstall());
    EXPECT_FALSE(updates.banner().visible());
    // The install action was used up by the click, so a second restart leaves the count at one.
    updates.restartNow();
    EXPECT_EQ(installed.size(), 1u);
}

}  // namespace
}  // namespace verdany
