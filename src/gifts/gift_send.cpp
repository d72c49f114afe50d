/*
 * Packs a plant and uploads it as a gift. `send` gathers the plant's data, lets the work queue
 * draw and the history queue write and zip, then returns to the main thread, where `finishSend`
 * checks the package and the account and `upload` posts it. The plant's uid stays in `sending_`
 * from the start until an outcome is known, which keeps a second send of the same plant from
 * starting. The package sits in a temporary folder that the step ending the send must remove.
 */
#include <system_error>

#include "base/log.h"
#include "base/log_text.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/stored_thumbnail.h"
#include "gifts/gift_temp_folder.h"
#include "gifts/gift_zip.h"
#include "gifts/verdany_gifts.h"
#include "platform/localization.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "store/plant_store.h"

namespace verdany {

// Tries the sizes from large to small and takes the first picture of at most 1000000 bytes. If 800
// px gives 1200000 bytes and 560 px gives 700000, the second is returned and 400 px is not drawn.
// A failed drawing also moves on to the next size; none at all gives no picture.
std::optional<std::string> giftPicture(const std::function<std::optional<std::string>(int px)>& draw) {
    for (const int px : {800, 560, 400}) {
        std::optional<std::string> png = draw(px);
        if (png && png->size() <= 1000000) return png;
    }
    return std::nullopt;
}

void VerdanyGifts::send(const std::shared_ptr<Plant>& plant, const std::string& email,
                        const std::string& message, std::function<void(std::optional<std::string>)> done) {
    // Step by step: the record, the pictures and the package on the queues in the order that makes the
    // package hold the record just appended, then the upload.
    if (!sending_.insert(plant->uid).second) return;
    const std::string name = plant->shownName();
    log("regalo di " + escapeControls(name) + " (" + plant->uid + "): salvo e preparo il pacchetto");
    PlantState state = services_.stateNow(*plant);
    const std::optional<PotKind> pot = thumbnailPot(*plant);
    const std::string species = plant->info().speciesID;
    SerialQueue& work = services_.work;
    SerialQueue& history = services_.history;
    const PlantStore& store = services_.store;
    const auto picture = services_.picture;
    const std::weak_ptr<const void> alive = lifetime_.token();
    // The end of the queued work. The token is tested before `this` is used: if the object is
    // gone, nobody is told and only the package's folder is cleared away.
    auto finish = [this, alive, uid = plant->uid, name, species, email, message,
                   done = std::move(done)](std::optional<std::filesystem::path> zip) mutable {
        if (!alive.lock()) {
            if (zip) removeGiftTempFolder(zip->parent_path());
            return;
        }
        finishSend(uid, std::move(zip), name, species, email, message, std::move(done));
    };
    // The queues and the store are captured by reference, not reached through `this`, so they must
    // still exist when the queued steps run, even if this object does not.
    work.async([&work, &history, &store, plant, state = std::move(state), pot, picture,
                finish = std::move(finish)]() mutable {
        recordHistory(work, plant, HistoryKind::saved);
        std::optional<QByteArray> thumbnail = storedThumbnail(*plant, pot);
        std::optional<std::string> image;
        // Without a picture function, or with no picture small enough, the package is still made,
        // just without an image.
        if (picture) image = giftPicture([&](int px) { return picture(plant, px); });
        history.async([&store, state = std::move(state), thumbnail = std::move(thumbnail),
                       image = std::move(image), finish = std::move(finish)]() mutable {
            // Thumbnail and state are written before the folder is zipped, so the package carries
            // the plant as it is now. If the store has no folder for it, `zip` stays empty and
            // `finishSend` reports the failure.
            if (thumbnail) writeThumbnail(store, state.id, *thumbnail);
            store.writeState(state);
            std::optional<std::filesystem::path> zip;
            if (const std::optional<std::filesystem::path> folder = store.folder(state.id))
                zip = makeZip(*folder, state.id, image);
            // `finish` touches `sending_` and calls `done`, which updates the panel, so it has to
            // run on the main thread.
            onMainThread(
                [finish = std::move(finish), zip = std::move(zip)]() mutable { finish(std::move(zip)); });
        });
    });
}

void VerdanyGifts::finishSend(const std::string& uid, std::optional<std::filesystem::path> zip,
                              const std::string& name, const std::string& species, const std::string& email,
                              const std::string& message,
                              std::function<void(std::optional<std::string>)> done) {
    if (!zip) {
        // Here and in the refusals below, the uid is released before `done` runs, so that a new
        // try is accepted as soon as the user sees the error.
        sending_.erase(uid);
        done(localized(
            "La pianta non si riesce a preparare per il regalo. Riprova; se succede di nuovo, scrivi al "
            "supporto di Verdany."));
        return;
    }
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(*zip, error);
    // Checked before anything is uploaded: a package of exactly 67108864 bytes (64 × 1024 × 1024)
    // passes, one byte more does not.
    if (error || size > static_cast<uintmax_t>(GiftHttp::downloadCap)) {
        removeGiftTempFolder(zip->parent_path());
        sending_.erase(uid);
        done(localized("La pianta è troppo grande per essere regalata (più di 64 MB)."));
        return;
    }
    const std::optional<std::string> credential = key();
    if (!credential) {
        removeGiftTempFolder(zip->parent_path());
        sending_.erase(uid);
        done(localized("Prima di regalare una pianta, accedi con la tua email."));
        return;
    }
    upload(*zip, uid, name, species, email, message, *credential, std::move(done));
}

void VerdanyGifts::upload(const std::filesystem::path& zip, const std::string& uid, const std::string& name,
                          const std::string& species, const std::string& email, const std::string& message,
                          const std::string& key, std::function<void(std::optional<std::string>)> done) {
    // Five minutes instead of the usual 60 seconds. The body streams from the zip, so its folder
    // has to stay until the request has ended.
    GiftRequest request{
        .method = GiftRequest::Method::post, .path = "api/gift/send", .upload = zip, .timeout = 300};
    request.headers = {{"X-Verdany-Pianta", uid}, {"X-Verdany-A", email}};
    // A message may hold line feeds and letters outside ASCII, which a header value cannot carry
    // as they are. An empty message sends no header.
    if (!message.empty()) request.headers.emplace_back("X-Verdany-Messaggio", b64url(message));
    request.headers.emplace_back("X-Verdany-Nome", b64url(name));
    request.headers.emplace_back("X-Verdany-Specie", species);
    request.headers.emplace_back("X-Verdany-Lingua", services_.language ? services_.language() : "it");
    request.headers.emplace_back("Content-Type", "application/zip");
    // Shared by the two callbacks: the first stores the decoded refusal, the second reads it, so
    // they must run in that order. The first does not use `this`, so removing the folder does not
    // depend on this object.
    auto refusal = std::make_shared<std::optional<std::string>>();
    this->request(
        std::move(request), key,
        [zip, refusal](GiftAnswer& answer) {
            removeGiftTempFolder(zip.parent_path());
            *refusal = decodeRefusal(answer.body);
        },
        [this, uid, refusal, done = std::move(done)](GiftAnswer answer) {
            log("regalo di " + uid + ": risposta " + std::to_string(answer.status) +
                (*refusal ? " (" + escapeControls(**refusal) + ")" : "") +
                (answer.error.empty() ? "" : ", " + escapeControls(answer.error)));
            // A status the service sent decides, even when the connection broke after it.
            const std::optional<std::string> outcome = sendOutcome(answer.status, *refusal);
            sending_.erase(uid);
            // No outcome means success, and only then does the plant fly away; on a refusal it
            // stays and `done` gets the localized reason.
            if (!outcome && services_.flyAway) services_.flyAway(uid);
            done(outcome ? std::optional<std::string>(localized(*outcome)) : std::nullopt);
        });
}

}  // namespace verdany
