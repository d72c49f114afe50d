#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QObject>

#include "desktop/lifetime.h"
#include "gifts/gift_credential.h"
#include "gifts/gift_endpoint.h"
#include "gifts/gift_http.h"
#include "gifts/gift_unpack.h"
#include "gifts/gift_wire.h"
#include "panels/guide_bubble.h"
#include "store/plant_state.h"
#include "store/reference_date.h"

namespace verdany {

class AsidePlants;
class Desk;
class PanelStage;
class Plant;
class PlantRemoval;
class PlantStore;
class SerialQueue;
class Settings;

// The client of the gift service: it sends a plant as a package, finds the gifts waiting for the user and
// picks them up one after the other, confirms each pick-up, closes the plants that were given away from
// another copy of the store, signs the user in, and shows its notes one at a time in a bubble of its own.
// One instance, owned by the application; all of it runs on the main thread except the steps placed on
// a request's completion thread, the work queue or the history queue, which hand back to the main
// thread and do nothing once the client is gone.
class VerdanyGifts {
public:
    struct Services {
        Settings& settings;
        const PlantStore& store;
        SerialQueue& work;
        SerialQueue& history;
        Desk& desk;
        PlantRemoval& removal;
        AsidePlants& aside;
        PanelStage* stage;
        // Where the account credential is kept.
        GiftCredential credential;
        std::function<bool()> plantsLoaded;
        // A desktop plant's stored summary as it stands now.
        std::function<PlantState(const Plant&)> stateNow;
        // The plant of that uid rises and fades off the desktop, then leaves it with its folder.
        std::function<void(const std::string& uid)> flyAway;
        // The open garden's shelf of plants set aside shows the store anew.
        std::function<void()> reloadShelf;
        std::function<void()> saveIndex;
        // The width in points of the screen the plants live on.
        std::function<double()> screenWidth;
        // Brings the application in front of the others.
        std::function<void()> activate;
        // "it" or "en", as the service writes its mails.
        std::function<std::string()> language;
        // Draws a desktop plant as a square PNG of that many pixels; work queue. None when it cannot.
        std::function<std::optional<std::string>(const std::shared_ptr<Plant>&, int px)> picture;
        std::function<double()> clock = referenceNow;
    };

    explicit VerdanyGifts(Services services);
    ~VerdanyGifts();
    VerdanyGifts(const VerdanyGifts&) = delete;
    VerdanyGifts& operator=(const VerdanyGifts&) = delete;

    // At launch, once the plants are loaded: the copies check, and the pending check every 6 hours.
    void start();
    // Asks for the gifts waiting for the user and picks them up. With a code (from a link) it also tells
    // the user when no waiting gift has it, or when the service cannot be reached. Nothing while a check
    // runs or before the plants are loaded; a code given then is dropped.
    void checkPending(const std::optional<std::string>& code = std::nullopt);
    // A gift link: the application comes to the front and a check runs, with the code when it is one.
    void openLink(const std::string& code);
    // Saves, packs and uploads a desktop plant to `email` with `message`, both trimmed and checked.
    // `done` runs once on the main thread, with none when the service took the plant (which then flies
    // away) and else the localized text to show; it never runs when a send of the plant is under way.
    void send(const std::shared_ptr<Plant>& plant, const std::string& email, const std::string& message,
              std::function<void(std::optional<std::string>)> done);
    // Asks which of the user's plants now live in another garden, in batches of the most the service
    // takes, and closes them.
    void checkCopies();
    // Takes those plants off the desktop, moves their folders into the store's "chiuse" and tells the
    // user.
    void close(const std::vector<std::string>& uids);
    // Queues a note for the gift bubble; notes show one at a time, in order.
    void note(const std::string& title, const std::string& text);

    // Whether an account credential is kept.
    bool signedIn() const { return services_.credential.read().has_value(); }
    // Asks the service to mail a sign-in link to the user's own address; `done` runs on the main thread
    // with none once the mail is out, else the localized text to show.
    void signIn(const std::string& email, std::function<void(std::optional<std::string>)> done);
    // The sign-in link's token: exchanged for the credential, which is kept and never shown or logged.
    void openAccountLink(const std::string& token);
    // Runs on the main thread each time a sign-in link's credential has been kept.
    std::function<void()> onSignedIn;

    // The header form of a text: its UTF-8 bytes in standard Base64 without line breaks, with "+" written
    // as "-" and "/" as "_"; the trailing "=" signs stay, as the service decodes them.
    static std::string b64url(std::string_view text);

    // The most ids one copies request carries.
    static constexpr size_t copiesBatch = 500;

    bool checking() const { return checking_; }
    const std::set<std::string>& sending() const { return sending_; }
    GuideBubble& bubble() { return bubble_; }
    size_t notesWaiting() const { return notes_.size(); }

private:
    std::optional<GiftEndpoint> endpoint() const;
    std::optional<std::string> key() const { return services_.credential.read(); }
    // A request with the credential's header, its answer handed to `done` on the main thread while the
    // client lives; `onCompletion` runs first on the completion thread.
    void request(GiftRequest request, const std::string& key, std::function<void(GiftAnswer&)> onCompletion,
                 std::function<void(GiftAnswer)> done);

    void take(std::vector<Gift> gifts, const std::string& key);
    void confirm(const std::string& code, const std::string& key);
    void install(const Gift& gift, const Unpacked& unpacked, const std::string& key);
    // A gift whose plant is already in the store is kept beside the closed plants before it is
    // confirmed; false when it stayed where it was.
    bool keepDuplicate(const Unpacked& unpacked);
    void upload(const std::filesystem::path& zip, const std::string& uid, const std::string& name,
                const std::string& species, const std::string& email, const std::string& message,
                const std::string& key, std::function<void(std::optional<std::string>)> done);
    void finishSend(const std::string& uid, std::optional<std::filesystem::path> zip, const std::string& name,
                    const std::string& species, const std::string& email, const std::string& message,
                    std::function<void(std::optional<std::string>)> done);
    void checkCopies(std::vector<std::string> ids, size_t from, const std::string& key);
    void showNext();

    Services services_;
    GiftHttp http_;
    bool checking_ = false;
    std::set<std::string> sending_;
    std::deque<std::pair<std::string, std::string>> notes_;
    GuideBubble bubble_;
    QObject timerOwner_;
    bool timerStarted_ = false;
    Lifetime lifetime_;
};

// Where a plant folder goes in the store's "chiuse": `<uid>`, or `<uid>-<seconds since 1970>` when
// that name is taken.
std::filesystem::path closedFolder(const std::filesystem::path& store, const std::string& uid,
                                   int64_t seconds);

// A gift code as the log shows it: its first six characters and an ellipsis.
std::string giftCodeShort(const std::string& code);

// The gift picture: the first of 800, 560 and 400 pixels whose PNG was drawn and holds at most 1000000
// bytes; none when no size qualifies.
std::optional<std::string> giftPicture(const std::function<std::optional<std::string>(int px)>& draw);

}  // namespace verdany
