/*
 * Asks the gift service for waiting gifts, downloads and unpacks them in turn, exchanges a mailed
 * link for a credential and tells the user how it went. The calls here go through `request`, which
 * adds the credential and brings the answer back to the main thread, so `checking_` and `notes_`
 * need no lock. A check runs from `checkPending` into `take`, which calls itself after each gift
 * until the list is empty; `checking_` stays true all that time and keeps a second check out.
 */
#include "gifts/verdany_gifts.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/log.h"
#include "base/log_text.h"
#include "gifts/gift_temp_folder.h"
#include "platform/localization.h"
#include "platform/main_thread.h"
#include "platform/repeating_timer.h"
#include "platform/settings.h"
#include "store/plant_store.h"

namespace verdany {

// The cut comes before the escaping, so a control character among the first six bytes may make the
// result longer. `abcdefgh` gives `abcdef…`; a shorter code is kept whole and still gets the
// ellipsis.
std::string giftCodeShort(const std::string& code) {
    return escapeControls(code.substr(0, 6)) + "…";
}

// `bubble_` reads the stage from `services_`, not from the moved-from parameter; this works
// because the class declares `services_` first.
VerdanyGifts::VerdanyGifts(Services services) : services_(std::move(services)), bubble_(services_.stage) {}

// The requests still running end before the rest goes, so no completion meets a half-destroyed client.
VerdanyGifts::~VerdanyGifts() = default;

std::optional<GiftEndpoint> VerdanyGifts::endpoint() const {
    return giftEndpoint(services_.settings.get(giftServiceSetting),
                        services_.settings.get(giftAuthoritySetting));
}

void VerdanyGifts::request(GiftRequest request, const std::string& key,
                           std::function<void(GiftAnswer&)> onCompletion,
                           std::function<void(GiftAnswer)> done) {
    const std::optional<GiftEndpoint> where = endpoint();
    const std::weak_ptr<const void> alive = lifetime_.token();
    auto handBack = [alive, onCompletion = std::move(onCompletion),
                     done = std::move(done)](GiftAnswer answer) {
        // The token is not checked here: this step runs even when the client is gone, so an
        // `onCompletion` must work from its own copies and not touch the client.
        if (onCompletion) onCompletion(answer);
        onMainThread([alive, done, answer = std::move(answer)]() mutable {
            // Tested when the job runs, not when it is queued, because the client may be destroyed
            // in between.
            if (alive.lock() && done) done(std::move(answer));
        });
    };
    if (!where) {
        // No service to ask: the request fails as one without an answer does, on the same path.
        GiftAnswer none{.error = "indirizzo del servizio non impostato o non ammesso"};
        handBack(std::move(none));
        return;
    }
    // The two sign-in requests pass an empty key and go out without this header.
    if (!key.empty()) request.headers.insert(request.headers.begin(), {"Authorization", "Verdany " + key});
    http_.request(*where, std::move(request), std::move(handBack));
}

void VerdanyGifts::start() {
    checkCopies();
    // A later call repeats the copies check but must not start a second timer. The period of 21600
    // seconds is 6 hours.
    if (timerStarted_) return;
    timerStarted_ = true;
    startRepeatingTimer(&timerOwner_, 21600, 600, [this] { checkPending(); });
}

void VerdanyGifts::checkPending(const std::optional<std::string>& code) {
    if (!services_.plantsLoaded() || checking_) return;
    const std::optional<std::string> credential = key();
    if (!credential) {
        log("regali: nessun account, controllo saltato");
        return;
    }
    // Set before the request leaves, and cleared by a failed answer below or by `take` at the end
    // of the list. A new way out of this chain has to clear it too, or no further check would run.
    checking_ = true;
    request({.method = GiftRequest::Method::get, .path = "api/gift/pending"}, *credential, nullptr,
            [this, code, credential = *credential](GiftAnswer answer) {
                std::optional<std::vector<Gift>> gifts;
                // A body that does not decode counts as a failure, so the log line below can show
                // status 200.
                if (answer.status == 200 && answer.complete()) gifts = decodePending(answer.body);
                if (!gifts) {
                    checking_ = false;
                    log("regali: controllo non riuscito (" + std::to_string(answer.status) +
                        (answer.error.empty() ? "" : ", " + escapeControls(answer.error)) + ")");
                    // A check started by the timer fails with just a log line; the user is told
                    // when a link's code started it.
                    if (code) {
                        note(
                            localized("Regalo non controllato"),
                            localized("Non riesco a raggiungere Verdany: controlla la connessione. La pianta "
                                      "arriverà da sola al prossimo avvio."));
                    }
                    return;
                }
                if (!gifts->empty()) log("regali da ritirare: " + std::to_string(gifts->size()));
                // An empty list also counts as not found. Whether or not this note is shown, all
                // the waiting gifts go on to `take`, not just the linked one.
                if (code && std::none_of(gifts->begin(), gifts->end(),
                                         [&code](const Gift& gift) { return gift.codice == *code; })) {
                    note(localized("Regalo non trovato"),
                         localized("Questo regalo non è da ritirare con il tuo account: forse è già stato "
                                   "ritirato, o è per un'altra email."));
                }
                take(std::move(*gifts), credential);
            });
}

void VerdanyGifts::openLink(const std::string& code) {
    if (services_.activate) services_.activate();
    // A link with an unacceptable code still starts an ordinary check, without the code and so
    // without its notes.
    checkPending(giftCodeAccepted(code) ? std::optional<std::string>(code) : std::nullopt);
}

// Works off the list from the front. Codes become part of the request path, so gifts at the front
// whose code is not accepted are dropped first. With [bad, A, B], bad goes, A is requested and [B]
// waits in the callback; the answer leads to `take([B])`, and that one to `take([])`, which ends
// the check.
void VerdanyGifts::take(std::vector<Gift> gifts, const std::string& key) {
    while (!gifts.empty() && !giftCodeAccepted(gifts.front().codice)) gifts.erase(gifts.begin());
    if (gifts.empty()) {
        checking_ = false;
        return;
    }
    const Gift gift = gifts.front();
    gifts.erase(gifts.begin());
    const std::optional<std::filesystem::path> tmp = giftTempFolder(services_.store.dir);
    if (!tmp) {
        log("regalo " + giftCodeShort(gift.codice) + ": non ritirato (0, cartella temporanea non creata)");
        take(std::move(gifts), key);
        return;
    }
    const std::filesystem::path file = *tmp / "regalo.zip";
    // Shared by the two callbacks: the completion thread writes it, the main thread reads it. The
    // hand-back is queued after the write, so no lock is needed.
    auto unpacked = std::make_shared<std::optional<Unpacked>>();
    // A copy, because the completion step may outlive the client and must not read `services_`.
    const std::filesystem::path near = services_.store.dir;
    request(
        {.method = GiftRequest::Method::get,
         .path = "api/gift/" + gift.codice + "/plant",
         .downloadTo = file},
        key,
        // The download is unpacked on the completion thread, and its file goes before the hand-back.
        [unpacked, file, tmp = *tmp, near](GiftAnswer& answer) {
            if (answer.status == 200 && answer.complete()) *unpacked = unpack(file, near);
            removeGiftTempFolder(tmp);
        },
        [this, gift, gifts = std::move(gifts), key, unpacked](GiftAnswer answer) mutable {
            if (*unpacked) {
                install(gift, **unpacked, key);
            } else {
                log("regalo " + giftCodeShort(gift.codice) + ": non ritirato (" +
                    std::to_string(answer.status) +
                    (answer.error.empty() ? "" : ", " + escapeControls(answer.error)) + ")");
            }
            // The next download starts once this gift is dealt with, whether it worked or not; a
            // failed one is not tried again in this run.
            take(std::move(gifts), key);
        });
}

void VerdanyGifts::confirm(const std::string& code, const std::string& key) {
    request({.method = GiftRequest::Method::post, .path = "api/gift/" + code + "/taken"}, key, nullptr,
            [code](GiftAnswer answer) {
                log("regalo " + giftCodeShort(code) + ": ritiro confermato al servizio " +
                    std::to_string(answer.status) +
                    (answer.error.empty() ? "" : ", " + escapeControls(answer.error)));
            });
}

// Of three notes in a row the first shows at once and two wait; each press of the button brings up
// the next, and the last press hides the bubble.
void VerdanyGifts::note(const std::string& title, const std::string& text) {
    notes_.emplace_back(title, text);
    if (!bubble_.shown()) showNext();
}

void VerdanyGifts::showNext() {
    if (notes_.empty()) {
        bubble_.hide();
        return;
    }
    // Copied out before the pop destroys the entry. The note on show is no longer in `notes_`, so
    // `notesWaiting` does not count it.
    const auto [title, text] = notes_.front();
    notes_.pop_front();
    bubble_.show(title, text, {{.title = localized("Bene"), .action = [this] { showNext(); }}},
                 GuideBubble::Place::screen(0.55), {.compact = true});
}

void VerdanyGifts::signIn(const std::string& email, std::function<void(std::optional<std::string>)> done) {
    const nlohmann::json body = {{"email", email},
                                 {"lingua", services_.language ? services_.language() : "it"}};
    request(
        {.method = GiftRequest::Method::post,
         .path = "api/account/signin",
         .headers = {{"Content-Type", "application/json"}},
         .body = body.dump()},
        {}, nullptr, [done = std::move(done)](GiftAnswer answer) {
            log("regali: accesso chiesto, risposta " + std::to_string(answer.status) +
                (answer.error.empty() ? "" : ", " + escapeControls(answer.error)));
            // A 200 whose answer is not complete falls through to the connection text at the end,
            // as does a status not named here. `done` is called without a check, so the caller has
            // to pass one.
            if (answer.status == 200 && answer.complete()) return done(std::nullopt);
            if (answer.status == 400) return done(localized("Questo indirizzo email non sembra giusto."));
            if (answer.status == 429)
                return done(localized("Troppe richieste di accesso per questa email: riprova più tardi."));
            done(localized("Non riesco a raggiungere Verdany: controlla la connessione e riprova."));
        });
}

void VerdanyGifts::openAccountLink(const std::string& token) {
    if (services_.activate) services_.activate();
    if (!giftCodeAccepted(token)) {
        log("regali: link di accesso senza un codice valido");
        return;
    }
    const nlohmann::json body = {{"token", token}};
    request({.method = GiftRequest::Method::post,
             .path = "api/account/token",
             .headers = {{"Content-Type", "application/json"}},
             .body = body.dump()},
            {}, nullptr, [this](GiftAnswer answer) {
                std::optional<std::string> credential;
                if (answer.status == 200 && answer.complete()) {
                    // With `false` a malformed body gives a discarded value instead of an
                    // exception, and `is_object` then turns it away.
                    const nlohmann::json json = nlohmann::json::parse(answer.body, nullptr, false);
                    if (json.is_object() && json.contains("credenziale") && json["credenziale"].is_string())
                        credential = json["credenziale"].get<std::string>();
                }
                // The credential rides in a header: a value with anything but its alphabet is refused.
                if (credential && !giftCodeAccepted(*credential)) credential.reset();
                // A credential that could not be stored counts as a failed sign-in, with the same
                // note as a refused link.
                if (!credential || !services_.credential.write(*credential)) {
                    log("regali: accesso non riuscito (" + std::to_string(answer.status) +
                        (answer.error.empty() ? "" : ", " + escapeControls(answer.error)) + ")");
                    note(localized("Accesso non riuscito"),
                         localized(
                             "Il link di accesso non vale più: chiedine un altro dal pannello del regalo."));
                    return;
                }
                log("regali: accesso fatto, credenziale conservata");
                note(localized("Accesso fatto"), localized("Ora puoi regalare piante e riceverle."));
                if (onSignedIn) onSignedIn();
                // Has to follow the write, since the check reads the kept credential itself.
                checkPending();
            });
}

}  // namespace verdany
