/*
 * Runs the gift client against a real local service, from signing in through sending, collecting
 * and confirming a gift to closing the giver's copy. The tests follow both roles in a single store
 * by signing in first as the giver and then as the recipient, so they must move or delete folders
 * where two separate gardens would not collide. Results are read from the log, the bubble, the
 * files on disk and the fixture's counters. The remaining tests cover refusals, failed connections
 * and the handling of the credential.
 */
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

#include "gifts/client_fixture.h"

namespace verdany {
namespace {

TEST_F(GiftClientTest, WithoutGiftsACheckEndsAtOnceAndACodeIsNotFound) {
    signInAs("anna@example.com");
    // A check without a code is one the user did not ask for, so finding nothing shows no bubble.
    // With a code someone is waiting for a particular gift, and the same empty result has to be
    // explained.
    const std::string quiet = checkAndWait();
    EXPECT_EQ(quiet.find("regali da ritirare"), std::string::npos) << quiet;
    EXPECT_FALSE(gifts->bubble().shown());
    checkAndWait("abcdefghjkmn");
    EXPECT_NE(bubbleText(*gifts).find("Regalo non trovato"), std::string::npos) << bubbleText(*gifts);
}

TEST_F(GiftClientTest, ALinkWithoutAProperCodeChecksWithoutOne) {
    signInAs("anna@example.com");
    // One code is too short, one holds a dot and one is empty. Each is dropped and an ordinary
    // check runs in its place, which stays silent as no gift is waiting.
    for (const std::string code : {"abcdefghj", "abcde.fghjk", ""}) {
        logged([&] {
            gifts->openLink(code);
            EXPECT_TRUE(test::processEventsUntil([&] { return !gifts->checking(); }, 120));
        });
    }
    // The application comes to the front for each link, even when its code is unusable.
    EXPECT_EQ(activations, 3);
    EXPECT_FALSE(gifts->bubble().shown()) << "neither note can appear";
}

TEST_F(GiftClientTest, AWrongCredentialIsAFailedCheck) {
    // The file can be written and read like a real credential, so the refusal comes from the
    // service as a 401 and not from the client finding itself signed out.
    ASSERT_TRUE(GiftCredential(dir_ / "config" / "credenziale").write(std::string(43, 'x')));
    const std::string out = checkAndWait("abcdefghjkmn");
    EXPECT_NE(out.find("regali: controllo non riuscito (401)"), std::string::npos) << out;
    EXPECT_NE(bubbleText(*gifts).find("Regalo non controllato"), std::string::npos) << bubbleText(*gifts);
    EXPECT_EQ(out.find(std::string(43, 'x')), std::string::npos) << "the credential is never logged";
}

TEST_F(GiftClientTest, NoServiceAtAllIsAFailedCheck) {
    signInAs("anna@example.com");
    // Nothing is expected to listen on port 1, so no HTTP answer arrives and the log shows status
    // 0 followed by the connection error.
    settings.set(giftServiceSetting, "https://127.0.0.1:1/");
    const std::string out = checkAndWait();
    EXPECT_NE(out.find("regali: controllo non riuscito (0, "), std::string::npos) << out;
    // Plain http also ends with status 0, but the text names the service address as the cause,
    // which sets a bad setting apart from a service that is down.
    settings.set(giftServiceSetting, "http://192.0.2.1/");
    const std::string plain = checkAndWait();
    EXPECT_NE(plain.find("regali: controllo non riuscito (0, indirizzo del servizio"), std::string::npos)
        << plain;
}

// Follows one plant through the whole exchange: send, fly-away, removal from the giver's side,
// collection, and a last check that finds nothing. The snapshot bytes are kept from the send so
// that the arrival can be compared with them.
TEST_F(GiftClientTest, ASentPlantFliesAndTheRecipientTakesItWithItsHistory) {
    const std::string anna = signInAs("anna@example.com");
    std::shared_ptr<Plant> plant = deskPlant("k3m9tq2xza", 4, "Fico");
    int completions = 0;
    gifts->send(plant, "bruno@example.com", "Tanti auguri", [&](std::optional<std::string> text) {
        ++completions;
        EXPECT_FALSE(text) << *text;
    });
    // A second send while the first is under way does nothing, and calls nothing.
    gifts->send(plant, "bruno@example.com", "Tanti auguri",
                [&](std::optional<std::string>) { ++completions; });
    ASSERT_TRUE(test::processEventsUntil([&] { return completions > 0; }, 120));
    EXPECT_EQ(flown, std::vector<std::string>{"k3m9tq2xza"});
    // The plant is no longer marked as being sent once the completion has run, so another send
    // would not be ignored on that account.
    EXPECT_TRUE(gifts->sending().empty());
    const std::string sentSnapshot = test::fileBytes(store.dir / "k3m9tq2xza" / "attuale.json.z");
    ASSERT_FALSE(sentSnapshot.empty()) << "the send recorded the plant before packing it";
    EXPECT_EQ(std::filesystem::directory_iterator(store.dir)->path().filename(), "k3m9tq2xza")
        << "the package's temporary folder is gone";
    // The plant leaves as the fly-away would take it; Bruno then picks it up in this same store.
    removal->remove(*plant);
    settle();
    work.drain();
    historyQueue().drain();
    // Without this the recipient's check would find the plant already in the store and keep the
    // gift under "chiuse" instead of installing it.
    std::filesystem::remove_all(store.dir / "k3m9tq2xza");
    signInAs("bruno@example.com");
    const std::string out = checkAndWait();
    EXPECT_NE(out.find("regali da ritirare: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("regalo regalo: pianta k3m9tq2xza (Fico) messa da parte"), std::string::npos) << out;
    ASSERT_TRUE(test::processEventsUntil([&] { return !gifts->checking(); }));
    // The recorded snapshot must arrive byte for byte. What changes on arrival is the state read
    // below.
    EXPECT_EQ(test::fileBytes(store.dir / "k3m9tq2xza" / "attuale.json.z"), sentSnapshot);
    const std::optional<PlantState> state = store.readState("k3m9tq2xza");
    ASSERT_TRUE(state);
    // The plant receives a fresh number from the recipient's desktop, the latest one handed out,
    // since the giver's number could belong to another plant there.
    EXPECT_EQ(state->number, desk.nextID() - 1);
    EXPECT_EQ(state->name, "Fico");
    EXPECT_EQ(state->gift, true);
    EXPECT_FALSE(state->onDesktop);
    // 1000 is the fixture's fixed clock, so the plant counts as set aside from the moment it
    // arrived. The creation time of 10 is still the giver's.
    EXPECT_EQ(state->asideSince, 1000);
    EXPECT_EQ(state->created, 10);
    EXPECT_EQ(indexSaves, 1) << "a plant that does not load stays set aside";
    const std::string note = bubbleText(*gifts);
    EXPECT_NE(note.find("Fico è arrivata con tutta la sua storia."), std::string::npos) << note;
    EXPECT_NE(note.find("«Tanti auguri»"), std::string::npos) << note;
    // The confirmation went: the service offers it no more.
    const std::string again = checkAndWait();
    EXPECT_EQ(again.find("regali da ritirare"), std::string::npos) << again;
    // The giver's credential must not appear in the recipient's log either.
    EXPECT_EQ(again.find(anna), std::string::npos);
}

// Covers the collision that the previous test avoids by deleting the folder. The uid can have only
// one folder in the store, so the newcomer goes to "chiuse" and the plant already there is left
// untouched until the giver's own check closes it.
TEST_F(GiftClientTest, AGiftAlreadyInTheStoreIsKeptAsideAndTheGiversCopyCloses) {
    signInAs("anna@example.com");
    std::shared_ptr<Plant> plant = deskPlant("k3m9tq2xza", 4, "Fico");
    ASSERT_EQ(sendAndWait(plant, "bruno@example.com", ""), std::nullopt);
    work.drain();
    historyQueue().drain();
    // Bruno picks it up in this store, which still holds Anna's plant: the gift is kept, never thrown away.
    signInAs("bruno@example.com");
    const std::string out = checkAndWait();
    EXPECT_NE(out.find("già presente, non la installo di nuovo; tenuta in chiuse/k3m9tq2xza"),
              std::string::npos)
        << out;
    EXPECT_TRUE(std::filesystem::exists(store.dir / "chiuse" / "k3m9tq2xza" / "attuale.json.z"));
    // The gift is confirmed although it was not installed. It has been received and kept, and the
    // confirmation is what lets the giver's later check learn that the plant lives elsewhere.
    EXPECT_NE(out.find("ritiro confermato al servizio 200"), std::string::npos) << out;
    // Anna's copies check now finds the plant in another garden: it leaves her desktop and its folder
    // goes to "chiuse" under a name of its own, as the first one is taken.
    signInAs("anna@example.com");
    const std::string closed = logged([&] {
        // The wait ends when the plant has left the desktop, but its folder is moved by queued
        // work, so both queues are drained before the log and the disk are read.
        gifts->checkCopies();
        EXPECT_TRUE(test::processEventsUntil([&] { return desk.plants().empty(); }, 120));
        work.drain();
        historyQueue().drain();
    });
    // The trailing dash matters: "chiuse/k3m9tq2xza" already holds the gift, so the folder of the
    // giver needs a suffix to avoid overwriting it.
    EXPECT_NE(closed.find("pianta k3m9tq2xza (Fico) chiusa: regalata, vive in un altro giardino; cartella in "
                          "chiuse/k3m9tq2xza-"),
              std::string::npos)
        << closed;
    EXPECT_FALSE(std::filesystem::exists(store.dir / "k3m9tq2xza"));
    // The closed mark is on the history that the plant object still holds, so code keeping a
    // pointer to the plant can tell that its folder is no longer in use.
    EXPECT_TRUE(plant->history->closed);
    EXPECT_EQ(shelfReloads, 1);
}

TEST_F(GiftClientTest, TheCopiesCheckGoesOnPastTheFirst500) {
    signInAs("anna@example.com");
    // 501 ids: the plant given away sorts last, so only a second batch can find it.
    for (int i = 0; i < 500; ++i) {
        PlantState filler;
        // The ids run from a100000000 to a100000499, all ten characters long and all sorting
        // before the plant's row of z.
        filler.id = "a" + std::to_string(100000000 + i);
        filler.species = "prunus";
        store.createFolder(filler.id);
        store.writeState(filler);
    }
    std::shared_ptr<Plant> plant = deskPlant("zzzzzzzzzz", 4, "Ultima");
    ASSERT_EQ(sendAndWait(plant, "bruno@example.com", ""), std::nullopt);
    work.drain();
    historyQueue().drain();
    // With the plant off the desktop, the copies check has to find it through its folder in the
    // store.
    removal->remove(*plant);
    // The giver's folder steps aside so that the recipient's check can install the gift normally.
    // Otherwise the gift would land in "chiuse/zzzzzzzzzz", the very path whose appearance is
    // awaited below, and the wait would end before the copies check had done anything.
    std::filesystem::rename(store.dir / "zzzzzzzzzz", dir_ / "da-parte");
    signInAs("bruno@example.com");
    checkAndWait();
    // The recipient's installed copy goes and the giver's original returns, which restores the
    // store to what the giver would have after sending.
    std::filesystem::remove_all(store.dir / "zzzzzzzzzz");
    std::filesystem::rename(dir_ / "da-parte", store.dir / "zzzzzzzzzz");
    signInAs("anna@example.com");
    const std::string closed = logged([&] {
        gifts->checkCopies();
        EXPECT_TRUE(test::processEventsUntil(
            [&] { return std::filesystem::exists(store.dir / "chiuse" / "zzzzzzzzzz"); }, 120));
        // The move's log line follows the move on the history queue.
        historyQueue().drain();
    });
    EXPECT_NE(closed.find("pianta zzzzzzzzzz"), std::string::npos) << closed;
}

TEST_F(GiftClientTest, RefusalsOfTheServiceReachTheUser) {
    signInAs("anna@example.com");
    std::shared_ptr<Plant> plant = deskPlant("k3m9tq2xza", 4, "Fico");
    // The returned text is what the user would read. The address has no dot after the @, and the
    // second message names a web site; each gets its own explanation.
    EXPECT_EQ(sendAndWait(plant, "bruno@example", ""), "Questo indirizzo email non sembra giusto.");
    EXPECT_EQ(sendAndWait(plant, "bruno@example.com", "vai su esempio.it"), messageRule);
    EXPECT_TRUE(flown.empty());
    EXPECT_TRUE(std::filesystem::exists(store.dir / "k3m9tq2xza")) << "the plant stays";
    // Nothing of the packages is left behind.
    std::vector<std::string> left;
    for (const auto& item : std::filesystem::directory_iterator(store.dir))
        left.push_back(item.path().filename());
    // Comparing the whole listing, not just looking for the plant, also catches a temporary
    // package folder left by a refused send.
    EXPECT_EQ(left, std::vector<std::string>{"k3m9tq2xza"});
}

TEST_F(GiftClientTest, UploadsPastTheCapAreRefusedByTheServiceWhileTheyStream) {
    const std::string credential = signInAs("anna@example.com");
    const std::filesystem::path big = dir_ / "grande.zip";
    {
        // The inner scope closes the stream, so the file is complete on disk before the upload
        // reads it. It holds 64 blocks of 1,048,576 bytes and one more byte, 67,108,865 in all,
        // the smallest size past 64 MiB.
        std::ofstream out(big, std::ios::binary);
        const std::string block(1 << 20, 'z');
        for (int i = 0; i < 64; ++i) out << block;
        out << 'z';
    }
    const std::optional<GiftEndpoint> endpoint =
        giftEndpoint(settings.get(giftServiceSetting), settings.get(giftAuthoritySetting));
    ASSERT_TRUE(endpoint);
    // Stays false throughout, so nothing here asks the transfer to end early.
    std::atomic<bool> stop = false;
    // Goes straight to GiftHttp with an existing file, as the normal send would pack a plant's
    // folder. The call returns the answer itself, so no event loop is needed.
    const GiftAnswer answer = GiftHttp::perform(*endpoint,
                                                {.method = GiftRequest::Method::post,
                                                 .path = "api/gift/send",
                                                 .headers = {{"Authorization", "Verdany " + credential},
                                                             {"X-Verdany-Pianta", "k3m9tq2xza"},
                                                             {"X-Verdany-A", "bruno@example.com"},
                                                             {"X-Verdany-Nome", "RmljbyA="},
                                                             {"X-Verdany-Specie", "prunus"},
                                                             {"X-Verdany-Lingua", "it"},
                                                             {"Content-Type", "application/zip"}},
                                                 .upload = big,
                                                 .timeout = 300},
                                                stop);
    // The service answers before the whole body has been sent, and the client must still pick up
    // that answer. A status of 0 would mean it saw only a broken connection.
    EXPECT_EQ(answer.status, 413) << answer.error;
    // A header that would end its line is never sent.
    const GiftAnswer forged = GiftHttp::perform(
        *endpoint, {.path = "api/gift/pending", .headers = {{"X-Verdany-A", "a@b.it\r\nX-Altro: 1"}}}, stop);
    // The line break in the value would start a second header on the wire. Status 0 together with
    // this error shows that the request was rejected locally, with no answer from the service.
    EXPECT_EQ(forged.status, 0);
    EXPECT_NE(forged.error.find("intestazione non ammessa"), std::string::npos);
}

// Signs in the way a user does: ask for a mail, take the token from the link in it, and open that
// link. All of it runs inside logged() so that the text can be searched for the credential
// afterwards.
TEST_F(GiftClientTest, TheAccountLinkKeepsTheCredentialForTheUserAlone) {
    ASSERT_FALSE(gifts->signedIn());
    bool asked = false;
    const std::string out = logged([&] {
        gifts->signIn("anna@example.com", [&](std::optional<std::string> problem) {
            asked = true;
            EXPECT_FALSE(problem) << *problem;
        });
        EXPECT_TRUE(test::processEventsUntil([&] { return asked; }, 120));
        const std::vector<std::string> mails = spoolMails(config.spool);
        ASSERT_FALSE(mails.empty());
        const std::optional<std::string> token = linkValue(mails.back(), "verdany://account?t=");
        ASSERT_TRUE(token);
        gifts->openAccountLink(*token);
        EXPECT_TRUE(test::processEventsUntil([&] { return gifts->signedIn(); }, 120));
        // Being signed in is not the end, as a check may be running by then. Waiting for it keeps
        // its messages inside the captured log.
        EXPECT_TRUE(test::processEventsUntil([&] { return !gifts->checking(); }, 120));
    });
    const std::filesystem::path file = dir_ / "config" / "credenziale";
    // The mask leaves out the special bits and compares the rest exactly: the owner may read and
    // write, and nobody else has any permission.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string credential = *GiftCredential(file).read();
    EXPECT_EQ(out.find(credential), std::string::npos) << "the credential is never logged";
    // The settings do keep an entry about the service, but the credential lives only in its own
    // file and must not be found in the settings file.
    EXPECT_EQ(settings.object("giftService").has_value(), true);
    EXPECT_EQ(test::fileBytes(settings.file()).find(credential), std::string::npos);
    // A file others may read is not taken for the credential.
    std::filesystem::permissions(file, std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    // Nothing but the file's permissions changed since signedIn() was true, so the answer must
    // come from the file at each call and not from a remembered value.
    EXPECT_FALSE(gifts->signedIn());
}

}  // namespace
}  // namespace verdany
