#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace verdany {

// What a second start of the program was asked to do: the links it was given, none for a plain start.
struct StartRequest {
    std::vector<std::string> links;

    friend bool operator==(const StartRequest&, const StartRequest&) = default;
};

// Limits on what one request may carry, so that whatever connects cannot make the running copy hold
// more than this.
struct StartRequestLimits {
    static constexpr size_t maxBytes = 64 * 1024;
    static constexpr size_t maxLinks = 64;
    static constexpr size_t maxLinkBytes = 4096;
};

// The part of a request that keeps within the limits, for the start that sends it: the links that
// travel, in their order, and each link left out with the reason, so that the start can say what was
// refused instead of having the whole request dropped by the running copy.
struct FittedRequest {
    struct Refused {
        std::string link;
        std::string reason;
    };
    StartRequest request;
    std::vector<Refused> refused;
};
FittedRequest fitStartRequest(const StartRequest& request);

// The request as it travels: a first line naming the format, a line per link, a closing line.
std::string encodeStartRequest(const StartRequest& request);
// The request of a whole message; none for a message that is not one, is incomplete, breaks a limit or
// carries a link with control characters.
std::optional<StartRequest> decodeStartRequest(std::string_view message);

// How many connections the listening copy holds at once and how long it gives each. A connection
// beyond the cap takes the place of the oldest one that has sent nothing yet (a copy starting sends at
// once), or is closed at once when all of them are sending; one that sends nothing is dropped early. So
// a flood of idle connections can neither use up the process's file descriptors nor keep a start out.
struct ChannelOptions {
    int maxConnections = 16;
    int idleMs = 2000;      // without a first byte
    int deadlineMs = 5000;  // without a whole request
    // How often the copy checks that it still listens; Qt closes a server whose accept fails. Seldom:
    // every check wakes an idle process, and descriptors run out only in a process that is failing.
    int watchMs = 30000;
};

struct ForwardOptions {
    // How long the second start waits for the running copy, which answers only between its own stages.
    int timeoutMs = 10000;
};

// The local socket through which a second start hands its request to the copy that holds the
// instance lock, so that a link clicked while Verdany runs reaches the running copy. Only the lock's
// holder listens, so there is never a second server to race with. Main thread.
class InstanceChannel {
public:
    InstanceChannel();
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Where the socket of the copy holding `lockFile` lives: in the user's runtime folder when there
    // is one, named after the lock file, else beside the lock file.
    static std::filesystem::path socketFor(const std::filesystem::path& lockFile);

    // Listens at `socket`, replacing a socket that a copy before left behind, and calls `received` on
    // the main thread with every request that arrives whole. The socket is open to this user only.
    // False, with `problem` set, when it cannot listen. A server that stops listening later (its accept
    // failed) is logged and listens again, so that later starts still reach this copy.
    bool listen(const std::filesystem::path& socket, std::function<void(StartRequest)> received,
                const ChannelOptions& options = {});
    bool listening() const;
    // The connections held now, waiting for their requests.
    int connections() const { return held_; }
    const std::string& problem() const { return problem_; }

    // Hands `request` to the copy listening at `socket` and waits for its receipt. Blocks the calling
    // thread; for a process that is about to quit. An empty text on success, else what went wrong.
    static std::string forward(const std::filesystem::path& socket, const StartRequest& request,
                               const ForwardOptions& options = {});

private:
    bool open();
    void accept();
    void serve(QLocalSocket* socket);
    // Closes a held connection at once.
    void drop(QLocalSocket* socket);
    // Listens again when the server stopped.
    void watch();

    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QTimer> watch_;
    std::filesystem::path socket_;
    std::function<void(StartRequest)> received_;
    ChannelOptions options_;
    std::string problem_;
    int held_ = 0;
    // The connections held that have sent nothing yet, oldest first; some may be gone already.
    std::deque<QPointer<QLocalSocket>> silent_;
    // Connections closed to keep within the cap; logged once the flood is over.
    int64_t turnedAway_ = 0;
    bool reopenLogged_ = false;
};

}  // namespace verdany
