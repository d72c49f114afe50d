/*
 * Asks the service in batches which of this computer's plants now live elsewhere, and puts those
 * away. The ids come from the desk and the store; each answer is handled before the next batch is
 * sent, and a failed one ends the round. A closed plant leaves the desk at once, while its folder
 * is moved to "chiuse" in a queued job. The user then gets one message for the plants of a batch.
 */
#include <algorithm>
#include <chrono>

#include "base/log.h"
#include "base/log_text.h"
#include "desktop/desk.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/plant_removal.h"
#include "gifts/verdany_gifts.h"
#include "palette/aside_plants.h"
#include "platform/localization.h"
#include "platform/serial_queue.h"
#include "store/file_io.h"
#include "store/plant_store.h"

namespace verdany {

// Picks the folder's new place. When "chiuse" already holds one for the uid, the seconds are
// appended, so uid X at second 1700000000 becomes "X-1700000000" and the earlier folder is kept.
std::filesystem::path closedFolder(const std::filesystem::path& store, const std::string& uid,
                                   int64_t seconds) {
    const std::filesystem::path plain = store / "chiuse" / uid;
    if (!file_io::exists(plain)) return plain;
    return store / "chiuse" / (uid + "-" + std::to_string(seconds));
}

void VerdanyGifts::checkCopies() {
    std::vector<std::string> ids;
    for (const std::shared_ptr<Plant>& plant : services_.desk.plants()) ids.push_back(plant->uid);
    for (const PlantState& state : services_.store.allStates(false)) ids.push_back(state.id);
    // A plant can be both on the desk and in the store, so duplicates are dropped. The sorted
    // order is also needed later, for the binary search in each batch.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const std::optional<std::string> credential = key();
    if (ids.empty() || !credential) return;
    checkCopies(std::move(ids), 0, *credential);
}

// Sends the ids from `from` up to `to` and calls itself from the answer for the rest. The batch is
// a copy, since `ids` moves into the callback, which needs both.
void VerdanyGifts::checkCopies(std::vector<std::string> ids, size_t from, const std::string& key) {
    const size_t to = std::min(ids.size(), from + copiesBatch);
    std::vector<std::string> batch(ids.begin() + static_cast<ptrdiff_t>(from),
                                   ids.begin() + static_cast<ptrdiff_t>(to));
    GiftRequest request{.method = GiftRequest::Method::post,
                        .path = "api/plants/check",
                        .headers = {{"Content-Type", "application/json"}},
                        .body = copiesBody(batch)};
    this->request(std::move(request), key, nullptr,
                  [this, ids = std::move(ids), batch, to, key](GiftAnswer answer) mutable {
                      std::optional<std::vector<std::string>> closed;
                      // A body is decoded only from a complete answer with status 200. Anything
                      // else leaves `closed` empty, which differs from a decoded list without
                      // entries: that one lets the round go on.
                      if (answer.status == 200 && answer.complete()) closed = decodeClosed(answer.body);
                      if (!closed) {
                          log("copie: controllo non riuscito (" + std::to_string(answer.status) +
                              (answer.error.empty() ? "" : ", " + escapeControls(answer.error)) + ")");
                          return;
                      }
                      std::vector<std::string> sent;
                      for (const std::string& uid : *closed) {
                          // Only ids that were asked about in this batch count, so an answer
                          // naming another plant cannot close it.
                          if (std::binary_search(batch.begin(), batch.end(), uid)) sent.push_back(uid);
                      }
                      close(sent);
                      if (to < ids.size()) checkCopies(std::move(ids), to, key);
                  });
}

void VerdanyGifts::close(const std::vector<std::string>& uids) {
    if (uids.empty()) return;
    std::vector<std::string> names;
    for (const std::string& uid : uids) {
        // The uid becomes part of a folder path below, so one that is not a plant id is passed
        // over.
        if (!PlantStore::isID(uid)) continue;
        std::string name;
        std::shared_ptr<PlantHistory> recorder;
        const auto& plants = services_.desk.plants();
        const auto onDesk = std::find_if(plants.begin(), plants.end(),
                                         [&uid](const auto& plant) { return plant->uid == uid; });
        if (onDesk != plants.end()) {
            // Holds the plant itself, because removing it may change the list that `onDesk` points
            // into.
            const std::shared_ptr<Plant> plant = *onDesk;
            name = plant->shownName();
            recorder = plant->history;
            services_.removal.remove(*plant);
        } else {
            const PlantStore::StateFile file = services_.store.readStateFile(uid);
            // Without a readable state there is neither a name to show nor a folder to treat as a
            // plant's, so the uid is skipped.
            if (file.kind != PlantStore::StateFile::Kind::ok || !file.state) continue;
            name = AsidePlants::shownName(*file.state);
        }
        names.push_back(localizedFormat("«%@»", {name}));
        const std::filesystem::path store = services_.store.dir;
        SerialQueue& history = services_.history;
        // The job goes through `work` and from there onto `history`, where the folder is moved.
        // The captures are copies because the loop's variables are gone by then.
        services_.work.async([&history, store, uid, name, recorder] {
            history.async([store, uid, name, recorder] {
                // Marks the history as closed before its folder moves away from under it.
                if (recorder) recorder->closed = true;
                std::error_code error;
                std::filesystem::create_directories(store / "chiuse", error);
                const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count();
                const std::filesystem::path target = closedFolder(store, uid, seconds);
                // Tried only when "chiuse" could be made. On an error the folder is reported in
                // the log as not moved.
                if (!error) error = file_io::moveNoReplace(store / uid, target);
                if (error) {
                    log("pianta " + uid + " chiusa, cartella non spostata: " + error.message());
                    return;
                }
                log("pianta " + uid + " (" + escapeControls(name) +
                    ") chiusa: regalata, vive in un altro giardino; cartella in chiuse/" +
                    target.filename().string());
            });
        });
    }
    // When each uid was skipped, neither the shelf nor the user hears of it.
    if (names.empty()) return;
    if (services_.reloadShelf) services_.reloadShelf();
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    if (names.size() == 1) {
        note(localized("Una pianta è in un altro giardino"),
             joined + localized(" è stata regalata e ora vive in un altro giardino: su questo computer non "
                                "si apre più."));
    } else {
        note(localized("Alcune piante sono in altri giardini"),
             joined +
                 localized(
                     " sono state regalate e ora vivono in altri giardini: su questo computer non si aprono "
                     "più."));
    }
}

}  // namespace verdany
