/*
 * Exercises the gift service from outside, through real requests, and checks the statuses, bodies
 * and files that result. Each test signs in the accounts it needs, sends gifts built from
 * SendRequest's valid defaults, and moves now_ where the outcome depends on time. The tests with
 * tables change one thing per row and name the row on failure. Refusals go through refusedWith(),
 * which checks the status together with the "errore" text.
 */
#include <functional>

#include "gift/b64url.h"
#include "gift/testing/spool_reader.h"
#include "gift/wire_rules.h"
#include "wire_fixture.h"

namespace verdany {
namespace {

using GiftWireTest = WireTest;

TEST_F(GiftWireTest, AGiftGoesFromSendToPickUpAsTheClientDecodesIt) {
    const std::string anna = account("anna@example.com");
    const std::string bruno = account("bruno@example.com");
    SendRequest request;
    // The capitals differ from Bruno's account address on purpose: the gift must still reach his
    // account, while the mail further down must keep the spelling typed here.
    request.to = "Bruno@Example.com";
    request.message = b64url("Curala bene!\nCiao");
    const auto sent = send(anna, request);
    ASSERT_TRUE(sent && sent->status == 200);
    const std::string code = nlohmann::json::parse(sent->body).at("codice");
    EXPECT_TRUE(isGiftCode(code));

    const auto gifts = pending(bruno);
    ASSERT_EQ(gifts.size(), 1u);
    // The client decodes an answer whose values are all texts, so a number or a null under any key
    // would fail here.
    for (const auto& [key, value] : gifts[0].items()) EXPECT_TRUE(value.is_string()) << key;
    EXPECT_EQ(gifts[0].at("codice"), code);
    EXPECT_EQ(gifts[0].at("tipo"), "regalo");
    EXPECT_EQ(gifts[0].at("da"), "anna@example.com");
    EXPECT_EQ(gifts[0].at("messaggio"), "Curala bene!\nCiao");
    EXPECT_EQ(gifts[0].at("nome"), "Ficus");
    EXPECT_EQ(gifts[0].at("specie"), "ficus");
    EXPECT_TRUE(pending(anna).empty());

    // The recipient's mail carries the gift link, with the address as the sender typed it.
    const auto mails = spoolMails(spool());
    ASSERT_FALSE(mails.empty());
    // back() relies on the gift's mail being listed last, after the mails of the two sign-ins
    // above.
    EXPECT_NE(mails.back().find("To: <Bruno@Example.com>"), std::string::npos);
    EXPECT_EQ(linkValue(mails.back(), "verdany://gift?c="), code);

    // Only the recipient gets the package, byte for byte.
    EXPECT_TRUE(refusedWith(get(anna, "/api/gift/" + code + "/plant"), 404, "altro"));
    const auto package = get(bruno, "/api/gift/" + code + "/plant");
    ASSERT_TRUE(package && package->status == 200);
    EXPECT_EQ(package->body, request.body);
    EXPECT_EQ(package->get_header_value("Content-Type"), "application/zip");

    const auto taken = post(bruno, "/api/gift/" + code + "/taken");
    ASSERT_TRUE(taken && taken->status == 200);
    EXPECT_EQ(taken->body, "{}");
    // The second confirmation must also answer 200, so a client that lost the first answer can
    // simply repeat the request.
    const auto again = post(bruno, "/api/gift/" + code + "/taken");
    EXPECT_TRUE(again && again->status == 200) << "a repeated confirmation is harmless";
    EXPECT_TRUE(pending(bruno).empty());
    EXPECT_TRUE(refusedWith(get(bruno, "/api/gift/" + code + "/plant"), 404, "altro"));
    EXPECT_FALSE(std::filesystem::exists(data() / "pacchetti" / (code + ".zip")));

    // The plant now lives with Bruno: Anna's other copies close it, Bruno's do not.
    EXPECT_EQ(closed(anna, {"aaaa", request.plant}), std::vector<std::string>{request.plant});
    EXPECT_TRUE(closed(bruno, {request.plant}).empty());
}

TEST_F(GiftWireTest, RefusedSendsNameWhatTheClientShows) {
    const std::string anna = account("anna@example.com");
    struct Row {
        const char* name;
        std::function<void(SendRequest&)> spoil;
        int status;
        const char* errore;
    };
    // Each row spoils one field of a send that is otherwise valid, so the refusal can be put down
    // to that field. Most message rows go through b64url() first, so that they are refused for
    // their content; one skips it to be refused for its form.
    const Row rows[] = {
        {"no address", [](SendRequest& r) { r.to.reset(); }, 400, "email"},
        {"an address without a dot", [](SendRequest& r) { r.to = "bruno@example"; }, 400, "email"},
        {"an address with a blank", [](SendRequest& r) { r.to = "bru no@example.com"; }, 400, "email"},
        {"a message with a site", [](SendRequest& r) { r.message = b64url("vai su verdany.it"); }, 400,
         "messaggio"},
        {"a message of 301 characters", [](SendRequest& r) { r.message = b64url(std::string(301, 'a')); },
         400, "messaggio"},
        {"a message of seven lines", [](SendRequest& r) { r.message = b64url("1\n2\n3\n4\n5\n6\n7"); }, 400,
         "messaggio"},
        {"a message not in header form", [](SendRequest& r) { r.message = "non è base64"; }, 400,
         "messaggio"},
        {"a plant id with capitals", [](SendRequest& r) { r.plant = "K3M9"; }, 400, "altro"},
        {"a plant id that looks like SQL", [](SendRequest& r) { r.plant = "a'or'1'='1"; }, 400, "altro"},
        {"a plant id too long", [](SendRequest& r) { r.plant = std::string(65, 'a'); }, 400, "altro"},
        {"a name not in header form", [](SendRequest& r) { r.name = "?"; }, 400, "altro"},
        {"no species", [](SendRequest& r) { r.species.reset(); }, 400, "altro"},
        {"a species with a path", [](SendRequest& r) { r.species = "../ficus"; }, 400, "altro"},
        {"another content type", [](SendRequest& r) { r.contentType = "text/plain"; }, 400, "altro"},
        {"an empty body", [](SendRequest& r) { r.body.clear(); }, 400, "altro"},
    };
    for (const Row& row : rows) {
        SendRequest request;
        row.spoil(request);
        EXPECT_TRUE(refusedWith(send(anna, request), row.status, row.errore)) << row.name;
    }
    // Bruno's account is made only now, after the refused sends. Those that kept the default
    // address were meant for him, so a gift stored by mistake would be listed here.
    EXPECT_TRUE(pending(account("bruno@example.com")).empty()) << "no refused send left a gift";
}

TEST_F(GiftWireTest, EveryGiftRequestWantsAValidCredential) {
    const std::string anna = account("anna@example.com");
    // These 43 characters have the shape isSecretText() accepts, so this credential can be refused
    // only because no account has it.
    const std::string unknown(43, 'A');
    const char* const headers[] = {nullptr, "Bearer x", "Verdany ", "Verdany short", "verdany "};
    struct Row {
        const char* name;
        std::function<httplib::Result(const httplib::Headers&)> request;
    };
    // The send row carries none of the gift headers and still expects 401, not 400: the credential
    // is judged before the rest of the request. The code in the paths has 11 valid characters, so
    // its shape is no reason for a refusal either.
    const Row rows[] = {
        {"pending", [&](const auto& h) { return client_->Get("/api/gift/pending", h); }},
        {"send", [&](const auto& h) { return client_->Post("/api/gift/send", h, "PK", "application/zip"); }},
        {"download", [&](const auto& h) { return client_->Get("/api/gift/abcdefghijk/plant", h); }},
        {"taken",
         [&](const auto& h) { return client_->Post("/api/gift/abcdefghijk/taken", h, "", "text/plain"); }},
        {"copies",
         [&](const auto& h) {
             return client_->Post("/api/plants/check", h, R"({"piante":["a"]})", "application/json");
         }},
    };
    for (const Row& row : rows) {
        for (const char* header : headers) {
            httplib::Headers given;
            if (header) given.emplace("Authorization", header);
            const auto result = row.request(given);
            EXPECT_TRUE(refusedWith(result, 401, "altro"))
                << row.name << " with " << (header ? header : "none");
        }
        EXPECT_TRUE(refusedWith(row.request(authorization(unknown)), 401, "altro")) << row.name << " unknown";
        // The credential itself is valid here, so the test fails if the header is split loosely at
        // blanks.
        EXPECT_TRUE(refusedWith(row.request({{"Authorization", "Verdany  " + anna}}), 401, "altro"))
            << row.name << " with two blanks";
        // Dropping the first character leaves 42 of the 43, so a comparison of only the end of the
        // credential would be caught.
        EXPECT_TRUE(refusedWith(row.request({{"Authorization", "Verdany " + anna.substr(1)}}), 401, "altro"))
            << row.name << " cut short";
    }
}

TEST_F(GiftWireTest, APlantWithAGiftWaitingOrOfAnotherAccountIsAConflict) {
    const std::string anna = account("anna@example.com");
    const std::string bruno = account("bruno@example.com");
    SendRequest plant;
    ASSERT_EQ(send(anna, plant)->status, 200);
    // Both repeated sends use the default plant id of the first one, so they collide with it
    // whoever sends them.
    EXPECT_TRUE(refusedWith(send(anna, plant), 409, "altro")) << "a gift of it is waiting";
    EXPECT_TRUE(refusedWith(send(bruno, plant), 409, "altro")) << "it is Anna's";

    // A copies check teaches the service whose plants are whose.
    EXPECT_TRUE(closed(bruno, {"brunoplant"}).empty());
    SendRequest his;
    his.plant = "brunoplant";
    EXPECT_TRUE(refusedWith(send(anna, his), 409, "altro")) << "it is Bruno's";
    his.to = "anna@example.com";
    EXPECT_EQ(send(bruno, his)->status, 200);
}

TEST_F(GiftWireTest, TheFifthSendInADayIsRefusedUntilTheDayIsOver) {
    const std::string anna = account("anna@example.com");
    for (int i = 0; i < 4; ++i) {
        SendRequest request;
        // Every send uses a plant of its own; a repeated id would be refused with 409 and hide the
        // daily limit.
        request.plant = "plant" + std::to_string(i);
        ASSERT_EQ(send(anna, request)->status, 200) << i;
        now_ += 60;
    }
    SendRequest fifth;
    fifth.plant = "plant4";
    EXPECT_TRUE(refusedWith(send(anna, fifth), 429, "altro"));
    // The sends happened at 0, 60, 120 and 180 seconds and the clock stands at 240. Adding 86400 -
    // 240 - 1 brings it to 86399, one second before the first send is a day old.
    now_ += 86400 - 4 * 60 - 1;
    EXPECT_TRUE(refusedWith(send(anna, fifth), 429, "altro")) << "the first send is a second short of a day";
    now_ += 1;
    // At 86400 only the first send has left the window, which is enough for one more. The two
    // refused attempts must not have counted, or the limit would still be reached.
    EXPECT_EQ(send(anna, fifth)->status, 200);
}

TEST_F(GiftWireTest, AGiftNobodyPicksUpReturnsToItsSenderAfterTenDays) {
    const std::string anna = account("anna@example.com");
    const std::string bruno = account("bruno@example.com");
    SendRequest request;
    request.message = b64url("Per te");
    const auto sent = send(anna, request);
    const std::string code = nlohmann::json::parse(sent->body).at("codice");

    // Ten days are 864000 seconds. At 863999 the gift is still Bruno's, and the single second
    // added below hands it back to Anna.
    now_ += 10 * 86400 - 1;
    ASSERT_EQ(pending(bruno).size(), 1u);
    EXPECT_TRUE(pending(anna).empty());

    now_ += 1;
    EXPECT_TRUE(pending(bruno).empty());
    EXPECT_TRUE(refusedWith(get(bruno, "/api/gift/" + code + "/plant"), 404, "altro"));
    EXPECT_TRUE(refusedWith(post(bruno, "/api/gift/" + code + "/taken"), 404, "altro"));
    const auto back = pending(anna);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].at("codice"), code);
    EXPECT_EQ(back[0].at("tipo"), "ritorno");
    // A returned gift has no sender to show, so the key is absent, not empty.
    EXPECT_FALSE(back[0].contains("da"));
    EXPECT_EQ(get(anna, "/api/gift/" + code + "/plant")->body, request.body);
    EXPECT_EQ(post(anna, "/api/gift/" + code + "/taken")->status, 200);
    EXPECT_TRUE(pending(anna).empty());

    // A plant that came back was never given away: no copy closes it, and its owner may send it again.
    EXPECT_TRUE(closed(anna, {request.plant}).empty());
    EXPECT_TRUE(closed(bruno, {request.plant}).empty());
    // This would answer 409 if the returned gift still counted as waiting, so it also proves that
    // Anna's confirmation closed it.
    EXPECT_EQ(send(anna, request)->status, 200);
}

TEST_F(GiftWireTest, TheCopiesCheckTakesOnlyAListOfPlantIds) {
    const std::string anna = account("anna@example.com");
    std::vector<std::string> many;
    // The ids run from "0p" to "500p", all different and valid, so the list of 501 can be refused
    // only for its length. The 500-id row leaves out the last one.
    for (int i = 0; i < 501; ++i) many.push_back(std::to_string(i) + "p");
    struct Row {
        const char* name;
        std::string body;
        int status;
    };
    const Row rows[] = {
        {"500 ids", nlohmann::json{{"piante", std::vector<std::string>(many.begin(), many.end() - 1)}}.dump(),
         200},
        {"no ids", R"({"piante":[]})", 200},
        {"501 ids", nlohmann::json{{"piante", many}}.dump(), 400},
        {"a number among the ids", R"({"piante":["abc",1]})", 400},
        {"a list that is a text", R"({"piante":"abc"})", 400},
        {"no list", R"({"plants":["abc"]})", 400},
        {"an id that looks like SQL", R"({"piante":["abc'); DROP TABLE plants;--"]})", 400},
        {"not JSON", "piante=abc", 400},
        {"nested deep", std::string(100, '[') + std::string(100, ']'), 400},
    };
    for (const Row& row : rows) {
        const auto result = post(anna, "/api/plants/check", row.body);
        ASSERT_TRUE(result) << row.name;
        EXPECT_EQ(result->status, row.status) << row.name;
        // An accepted list answers with a body of another form, so only the refusals are checked
        // for "errore".
        if (row.status != 200) {
            EXPECT_TRUE(refusedWith(result, row.status, "altro")) << row.name;
        }
    }
}

TEST_F(GiftWireTest, ABadCodeNeverReachesTheStore) {
    const std::string anna = account("anna@example.com");
    struct Row {
        const char* name;
        std::string code;
        int status;
    };
    // The rows with 400 break isGiftCode(): "short" has 5 characters where 10 are needed, 65 is
    // one too many, and the others contain a dot, a quote or a blank. The paths upward must get
    // the same 404 as a well-formed code that no gift has.
    const Row rows[] = {
        {"too short", "short", 400},
        {"a file name", "abcdefghij.zip", 400},
        {"SQL", "abc'%20OR%201=1--x", 400},
        {"too long", std::string(65, 'a'), 400},
        {"a path upward, encoded", "..%2F..%2Fregali.sqlite", 404},
        {"a path upward", "../../x", 404},
        {"well formed, unknown", "abcdefghijk", 404},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(refusedWith(get(anna, "/api/gift/" + row.code + "/plant"), row.status, "altro"))
            << row.name;
        EXPECT_TRUE(refusedWith(post(anna, "/api/gift/" + row.code + "/taken"), row.status, "altro"))
            << row.name;
    }
}

}  // namespace
}  // namespace verdany
