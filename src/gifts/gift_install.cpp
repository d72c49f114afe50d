/*
 * Turns a gift already unpacked in a temporary folder into a plant of this garden. `install` gives
 * it a local number and a new state, moves its folder into the store, tries to put it on the
 * desktop, confirms the gift and ends with a note to the user. A plant whose id the store already
 * has goes through `keepDuplicate` instead. On both ways `confirm` comes after the files have
 * reached their place, so a failed move leaves the gift unconfirmed.
 */
#include <chrono>
#include <cmath>

#include <QString>

#include "base/log.h"
#include "base/log_text.h"
#include "desktop/desk.h"
#include "gifts/gift_temp_folder.h"
#include "gifts/verdany_gifts.h"
#include "palette/aside_plants.h"
#include "platform/localization.h"
#include "store/file_io.h"
#include "store/plant_store.h"

namespace verdany {
namespace {

// The first `count` Unicode scalars of a UTF-8 text.
std::string firstScalars(const std::string& text, size_t count) {
    // UTF-8 continuation bytes have 10 as their top bits, so a byte without them starts a scalar
    // and the cut falls between two scalars. With "èa" and a count of 1, both bytes of "è" are
    // passed and the loop breaks at offset 2. A shorter text comes back whole.
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<uint8_t>(text[at]) & 0xc0) != 0x80 && seen++ == count) break;
    }
    return text.substr(0, at);
}

std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

int64_t secondsSince1970() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool VerdanyGifts::keepDuplicate(const Unpacked& unpacked) {
    const std::filesystem::path store = services_.store.dir;
    std::error_code error;
    std::filesystem::create_directories(store / "chiuse", error);
    const std::filesystem::path target = closedFolder(store, unpacked.id, secondsSince1970());
    // Tried only when the folder "chiuse" could be made; either error ends in the same log line
    // and in false, on which `install` does not confirm.
    if (!error) error = file_io::moveNoReplace(unpacked.folder, target);
    if (error) {
        log("regalo: pianta " + unpacked.id + " già presente, non tenuta da parte (" + error.message() + ")");
        return false;
    }
    log("regalo: pianta " + unpacked.id + " già presente, non la installo di nuovo; tenuta in chiuse/" +
        target.filename().string());
    return true;
}

void VerdanyGifts::install(const Gift& gift, const Unpacked& unpacked, const std::string& key) {
    // The stages of planting a received plant, in order; the temporary folder goes on every path.
    struct Cleanup {
        std::filesystem::path tmp;
        ~Cleanup() { removeGiftTempFolder(tmp); }
    } cleanup{unpacked.tmp};
    const PlantStore& store = services_.store;

    // Already here: kept beside the closed plants, then confirmed, so the service stops offering it.
    if (file_io::exists(store.dir / unpacked.id)) {
        if (keepDuplicate(unpacked)) confirm(gift.codice, key);
        return;
    }

    // Its state, with a number of this garden, written into the extracted folder before the folder moves
    // into the store, so the store never holds the sender's state.
    const int64_t number = services_.desk.takeID();
    PlantState state;
    state.id = unpacked.id;
    state.number = number;
    if (unpacked.name) {
        // Cut before the check, so that the name compared is the one the plant would bear. A taken
        // name is dropped and the plant goes in without it.
        const std::string name = firstScalars(*unpacked.name, 40);
        if (!services_.aside.nameTaken(name, number)) state.name = name;
    }
    state.species = unpacked.species;
    state.cycle = unpacked.cycle;
    state.days = unpacked.days;
    state.pot = unpacked.pot;
    state.potless = unpacked.potless;
    // Set aside until `takeOut` succeeds, so a plant that does not load is already stored with the
    // right state.
    state.onDesktop = false;
    const double now = services_.clock();
    state.created = unpacked.created.value_or(now);
    state.asideSince = now;
    // A "regalo" is marked as a gift; any other kind, such as a "ritorno", keeps the mark it came
    // with.
    state.gift = gift.tipo == "regalo" ? std::optional<bool>(true) : unpacked.gift;
    // A store rooted at the extracted folder's parent, so this write does not touch the garden's
    // own store.
    PlantStore(unpacked.folder.parent_path()).writeState(state);
    if (const std::error_code error = file_io::moveNoReplace(unpacked.folder, store.dir / unpacked.id)) {
        log("regalo: pianta " + unpacked.id + " non spostata (" + error.message() + ")");
        return;
    }

    // Onto the desktop, or among the plants set aside when it does not load.
    const double x = std::round(services_.screenWidth() / 2);
    const bool onDesktop = services_.aside.takeOut(state, Point{x, 170}, std::nullopt);
    if (!onDesktop) {
        services_.saveIndex();
        if (services_.reloadShelf) services_.reloadShelf();
    }
    const std::string shown = AsidePlants::shownName(state);
    log("regalo " + escapeControls(gift.tipo) + ": pianta " + unpacked.id + " (" + escapeControls(shown) +
        ") " + (onDesktop ? "sulla Scrivania" : "messa da parte"));
    // Whether the plant stands on the desktop or was set aside, the store has it by now.
    confirm(gift.codice, key);

    // The note.
    const std::string closing =
        onDesktop ? localized("È sulla tua Scrivania.")
                  : localized("È tra le piante messe da parte, nello scaffale «Le tue piante».");
    if (gift.tipo == "ritorno") {
        note(localized("La tua pianta è tornata"),
             localizedFormat("Nessuno ha ritirato %@ in 10 giorni: è di nuovo tua. ", {shown}) + closing);
        return;
    }
    const std::string from = gift.da ? firstScalars(*gift.da, 254) : localized("un amico");
    std::string text = localizedFormat("%@ è arrivata con tutta la sua storia.", {shown});
    // Cut first and trimmed after, so white space left at the cut goes too; a message of white
    // space alone gets no quotation.
    const std::string message = trimmed(firstScalars(gift.messaggio.value_or(""), 300));
    if (!message.empty()) text += "\n\n«" + message + "»";
    note(localizedFormat("Hai ricevuto una pianta in regalo da %@", {from}), text + "\n\n" + closing);
}

}  // namespace verdany
