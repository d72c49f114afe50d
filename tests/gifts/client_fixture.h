/*
 * Provides the shared setup for the gift client tests, along with helpers that turn its
 * asynchronous calls into plain ones. A test signs in as an address, puts a plant on the desktop,
 * then sends or checks, and each helper runs the event loop until the client reports that it is
 * done. Giver and recipient share one store, one desktop and one credential file, so a test
 * changes roles by signing in again. Effects that would reach the rest of the application are
 * recorded in counters and lists.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/confirm_fakes.h"
#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "desktop/light_fixture.h"
#include "desktop/plant_removal.h"
#include "gift/testing/running_server.h"
#include "gift/testing/spool_reader.h"
#include "gift/testing/test_certificates.h"
#include "gifts/gift_http.h"
#include "gifts/test_plant.h"
#include "gifts/verdany_gifts.h"
#include "palette/aside_plants.h"
#include "panels/panel_stage.h"
#include "store/plant_store.h"

namespace verdany {

// Desktop life over a store, the gift service running on loopback over TLS, and the client between them
// with the stand-ins the application would hand it.
class GiftClientTest : public test::DesktopTest {
public:
    // The order matters: the certificates go into the service's configuration, the server starts
    // from that configuration, and only a running server has the port that the settings and the
    // client need. The removal and aside objects come before the gifts object, which is built from
    // them.
    void SetUp() override {
        test::DesktopTest::SetUp();
        std::filesystem::create_directories(store.dir);
        certificates = makeTestCertificates(dir_ / "tls");
        config = testConfig(dir_ / "servizio", certificates);
        server = std::make_unique<RunningServer>(config);
        settings.set(giftServiceSetting, "https://127.0.0.1:" + std::to_string(server->port()) + "/");
        settings.set(giftAuthoritySetting, certificates.authority.string());
        // This client speaks to the service directly and is used for signing in. The gifts object
        // makes its own connections from the two settings above.
        client = serviceClient(server->port(), certificates.authority);
        light = test::quietLight(*this);
        removal =
            std::make_unique<PlantRemoval>(PlantRemoval::Services{.desk = desk,
                                                                  .store = store,
                                                                  .flowers = *flowers,
                                                                  .windows = *windows,
                                                                  .garden = garden,
                                                                  .light = *light,
                                                                  .work = work,
                                                                  .confirm = confirm,
                                                                  .saveIndex = [] {},
                                                                  .pointer = [] { return QPoint(); },
                                                                  .held = [](int64_t) { return false; }});
        aside = std::make_unique<AsidePlants>(
            AsidePlants::Services{.desk = desk, .store = store, .work = work, .history = historyQueue()});
        // The answers are fixed so that tests can compare exact values: plants count as loaded,
        // the language is Italian and the clock stands at 1000, which later shows up as the time a
        // gift was set aside. Flying away only notes the uid, so a sent plant stays on the desktop
        // until the test removes it.
        gifts = std::make_unique<VerdanyGifts>(
            VerdanyGifts::Services{.settings = settings,
                                   .store = store,
                                   .work = work,
                                   .history = historyQueue(),
                                   .desk = desk,
                                   .removal = *removal,
                                   .aside = *aside,
                                   .stage = &stage,
                                   .credential = GiftCredential(dir_ / "config" / "credenziale"),
                                   .plantsLoaded = [] { return true; },
                                   .stateNow = [this](const Plant& plant) { return stateOf(plant); },
                                   .flyAway = [this](const std::string& uid) { flown.push_back(uid); },
                                   .reloadShelf = [this] { ++shelfReloads; },
                                   .saveIndex = [this] { ++indexSaves; },
                                   .screenWidth = [] { return 1441.0; },
                                   .activate = [this] { ++activations; },
                                   .language = [] { return std::string("it"); },
                                   .picture = nullptr,
                                   .clock = [] { return 1000.0; }});
    }
    // Outstanding work is finished before anything is destroyed, because its callbacks may still
    // use these objects. They are then released in the reverse order of their making, the gifts
    // object first, as it was given the others.
    void TearDown() override {
        settle();
        work.drain();
        historyQueue().drain();
        gifts.reset();
        aside.reset();
        removal.reset();
        light.reset();
        test::DesktopTest::TearDown();
    }

    // Builds the state that the gifts object records when it asks for a plant as it is now. The
    // fixed creation time of 10 lets a test see that it survives the journey to the recipient,
    // while the number is local to a desktop and is replaced on arrival.
    PlantState stateOf(const Plant& plant) {
        PlantState state;
        state.id = plant.uid;
        state.number = plant.id;
        state.name = plant.customName;
        state.species = plant.info().speciesID;
        state.cycle = plant.growth.model.cycle;
        state.days = plant.growth.model.days;
        state.pot = "plastica-piccolo";
        state.created = 10;
        return state;
    }

    // A plant on the desktop whose folder is in the store.
    std::shared_ptr<Plant> deskPlant(const std::string& uid, int64_t number, const std::string& name) {
        std::shared_ptr<Plant> plant = test::plantIn(store.dir / uid, number);
        plant->customName = name;
        // This is a copy, so the species takes effect only once it is set back on the plant.
        // stateOf reads it from there.
        PlantInfo info = plant->info();
        info.speciesID = "prunus";
        plant->setInfo(info);
        desk.add(plant);
        return plant;
    }

    // Writes the credential to the same path that the gifts object was given, so a later call with
    // another address replaces the signed-in user for everything that follows. A failed sign-in is
    // recorded as a test failure but does not stop the caller.
    std::string signInAs(const std::string& address) {
        const std::string credential = signIn(*client, config.spool, address);
        EXPECT_FALSE(credential.empty());
        EXPECT_TRUE(GiftCredential(dir_ / "config" / "credenziale").write(credential));
        return credential;
    }

    // Sends and waits for the completion: its text, none when the service took the plant.
    std::optional<std::string> sendAndWait(const std::shared_ptr<Plant>& plant, const std::string& to,
                                           const std::string& message) {
        // A separate flag is needed because an empty text already means success. After a timeout
        // the result is empty as well, and only the failed expectation below tells the two apart.
        bool done = false;
        std::optional<std::string> text;
        gifts->send(plant, to, message, [&](std::optional<std::string> outcome) {
            done = true;
            text = std::move(outcome);
        });
        EXPECT_TRUE(test::processEventsUntil([&] { return done; }, 120));
        return text;
    }

    // Runs a check and waits until it is over; returns what it logged.
    std::string checkAndWait(const std::optional<std::string>& code = std::nullopt) {
        return logged([&] {
            // The end of the check does not mean that its effects have landed. The work queue is
            // drained first, then the history queue, and the last wait has a condition that is
            // never true, so it simply runs the event loop for 0.2 to deliver what the queues
            // posted back.
            gifts->checkPending(code);
            EXPECT_TRUE(test::processEventsUntil([&] { return !gifts->checking(); }, 120));
            work.drain();
            historyQueue().drain();
            test::processEventsUntil([] { return false; }, 0.2);
        });
    }

    // Built from dir_ during construction, so the base class must have set that path by then. The
    // folder itself is created in SetUp.
    PlantStore store{dir_ / "piante"};
    TestCertificates certificates;
    GiftConfig config;
    // Declared before the client, so that at destruction the client goes first and the server it
    // talks to outlives it.
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<httplib::SSLClient> client;
    test::WaitingConfirm confirm;
    PanelStage stage;
    std::unique_ptr<DesktopLight> light;
    std::unique_ptr<PlantRemoval> removal;
    std::unique_ptr<AsidePlants> aside;
    std::unique_ptr<VerdanyGifts> gifts;
    // Uids in the order their fly-away was asked for. An empty list after a send means the plant
    // was refused and stays.
    std::vector<std::string> flown;
    int shelfReloads = 0;
    int indexSaves = 0;
    int activations = 0;
};

// What the gift bubble shows now, title and text.
inline std::string bubbleText(VerdanyGifts& gifts) {
    // A hidden bubble gives an empty string, so a test that searches for a phrase fails normally
    // instead of reading a label that is not there.
    if (!gifts.bubble().shown() || !gifts.bubble().label()) return "";
    return gifts.bubble().label()->plainText().toStdString();
}

}  // namespace verdany
