/*
 * Passes start requests from one copy of the program to another over a local socket. The sending
 * side fits, encodes and forwards a request, then blocks until a receipt comes or its time runs
 * out. The listening side is driven by Qt events: `accept` admits connections up to a cap, `serve`
 * gathers bytes until a message is complete, decodes it, answers and hands it to the callback.
 * `held_` and `silent_` track the open connections, while `watch` reopens a server that stopped
 * listening.
 */
#include "platform/instance_channel.h"

#include <chrono>
#include <cstdlib>

#include <QByteArray>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include "base/c_format.h"
#include "base/log.h"

namespace verdany {
namespace {

// A message is the header line, one prefixed line for each link, and the closing line. The
// receiver answers with the receipt. Both ends compare these bytes exactly, so changing one breaks
// the exchange with a copy that still uses the old text.
constexpr std::string_view kHeader = "verdany-avvio 1\n";
constexpr std::string_view kLinkPrefix = "link ";
constexpr std::string_view kEnd = "fine\n";
constexpr std::string_view kReceipt = "ricevuto\n";
// Marks a connection already counted off when it was dropped.
constexpr const char* kDropped = "verdanyDropped";

// Refuses control characters, newline among them, because a newline inside a link would break the
// line-based message. The unsigned type matters: bytes of 0x80 and above, as in UTF-8 text, pass,
// where a signed char would make them negative and refuse them.
bool plainText(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// An empty path means there is no usable folder: the variable is unset, empty, relative or does
// not name a directory. `socketFor` then falls back to a place beside the lock file.
std::filesystem::path runtimeFolder() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    std::error_code error;
    if (!path.is_absolute() || !std::filesystem::is_directory(path, error)) return {};
    return path;
}

// Whether `buffer` holds a whole message: its last line closes it.
bool complete(const std::string& buffer) {
    return buffer.size() > kHeader.size() && buffer.ends_with(kEnd) &&
           buffer[buffer.size() - kEnd.size() - 1] == '\n';
}

}  // namespace

FittedRequest fitStartRequest(const StartRequest& request) {
    FittedRequest fitted;
    // Starts with the fixed 21 bytes, 16 of header and 5 of closing line, so the sum matches what
    // `encodeStartRequest` will produce. A link of 20 bytes adds 26: the prefix of 5, the link and
    // its newline.
    size_t bytes = kHeader.size() + kEnd.size();
    for (const std::string& link : request.links) {
        std::string reason;
        if (link.empty()) {
            reason = "link vuoto";
        } else if (link.size() > StartRequestLimits::maxLinkBytes) {
            reason = cFormat("oltre %lld byte", static_cast<long long>(StartRequestLimits::maxLinkBytes));
        } else if (!plainText(link)) {
            reason = "caratteri di controllo";
        } else if (fitted.request.links.size() == StartRequestLimits::maxLinks) {
            reason = cFormat("oltre %lld link", static_cast<long long>(StartRequestLimits::maxLinks));
        } else if (bytes + kLinkPrefix.size() + link.size() + 1 > StartRequestLimits::maxBytes) {
            reason = cFormat("la richiesta passerebbe i %lld byte",
                             static_cast<long long>(StartRequestLimits::maxBytes));
        }
        if (!reason.empty()) {
            fitted.refused.push_back({link, std::move(reason)});
            // A refused link costs no bytes and does not end the loop, so a shorter link after one
            // that was too much for the total can still fit.
            continue;
        }
        bytes += kLinkPrefix.size() + link.size() + 1;
        fitted.request.links.push_back(link);
    }
    return fitted;
}

// Checks nothing itself: links must have passed `fitStartRequest`, or the receiver may reject the
// whole message.
std::string encodeStartRequest(const StartRequest& request) {
    std::string message(kHeader);
    for (const std::string& link : request.links) {
        message += kLinkPrefix;
        message += link;
        message += '\n';
    }
    message += kEnd;
    return message;
}

// All or nothing: one bad line refuses the whole message. The limits on links repeat those of
// `fitStartRequest`, as the sender's word is not taken for them.
std::optional<StartRequest> decodeStartRequest(std::string_view message) {
    if (message.size() > StartRequestLimits::maxBytes || !message.starts_with(kHeader)) return std::nullopt;
    message.remove_prefix(kHeader.size());
    StartRequest request;
    while (!message.empty()) {
        const size_t end = message.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = message.substr(0, end);
        message.remove_prefix(end + 1);
        // The line was cut before its newline, so it is compared with the closing text less its
        // last byte. Anything after the closing line makes the message invalid.
        if (line == kEnd.substr(0, kEnd.size() - 1)) {
            if (!message.empty()) return std::nullopt;
            return request;
        }
        if (!line.starts_with(kLinkPrefix)) return std::nullopt;
        const std::string_view link = line.substr(kLinkPrefix.size());
        if (link.empty() || link.size() > StartRequestLimits::maxLinkBytes || !plainText(link) ||
            request.links.size() == StartRequestLimits::maxLinks) {
            return std::nullopt;
        }
        request.links.emplace_back(link);
    }
    // The lines ran out before a closing line came, so the message was cut short.
    return std::nullopt;
}

InstanceChannel::InstanceChannel() = default;

InstanceChannel::~InstanceChannel() = default;

// Every copy must arrive at the same name from the same lock file, so the path is made absolute
// and normalised before hashing: `/a/b/../lock` and `/a/lock` agree. The name is 8 characters of
// prefix and 16 hex digits, which keeps it short whatever the lock path's length, as socket paths
// have a small system limit.
std::filesystem::path InstanceChannel::socketFor(const std::filesystem::path& lockFile) {
    const std::filesystem::path folder = runtimeFolder();
    if (folder.empty()) return lockFile.parent_path() / (lockFile.filename().string() + ".socket");
    const std::string absolute = std::filesystem::absolute(lockFile).lexically_normal().string();
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(absolute), QCryptographicHash::Sha256);
    return folder / ("verdany-" + digest.toHex().left(16).toStdString());
}

// The callback, path and options are stored before the server opens, since `open` and `accept`
// read them. On failure the server is discarded and no watch timer starts, so there is no retry;
// `problem_` keeps the reason.
bool InstanceChannel::listen(const std::filesystem::path& socket, std::function<void(StartRequest)> received,
                             const ChannelOptions& options) {
    received_ = std::move(received);
    socket_ = socket;
    options_ = options;
    server_ = std::make_unique<QLocalServer>();
    // Restricts the socket to the user who runs this process; it has to be set before listening
    // begins.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    if (!open()) {
        server_.reset();
        return false;
    }
    watch_ = std::make_unique<QTimer>();
    QObject::connect(watch_.get(), &QTimer::timeout, watch_.get(), [this] { watch(); });
    watch_->start(options_.watchMs);
    return true;
}

bool InstanceChannel::open() {
    problem_.clear();
    const QString name = QString::fromStdString(socket_.string());
    // Only the holder of the instance lock gets here, so a socket at this place is a dead copy's, or
    // this copy's own from before its server stopped.
    QLocalServer::removeServer(name);
    if (server_->listen(name)) return true;
    problem_ = server_->errorString().toStdString();
    return false;
}

bool InstanceChannel::listening() const {
    return server_ && server_->isListening();
}

void InstanceChannel::watch() {
    if (!server_ || server_->isListening()) return;
    // Read before `open`, because another attempt to listen can replace the server's error text.
    const std::string why = server_->errorString().toStdString();
    if (open()) {
        log("canale per le altre copie chiuso (" + why + "): di nuovo in ascolto su " + socket_.string());
        reopenLogged_ = false;
    } else if (!reopenLogged_) {
        // Logged once for each outage: the flag holds back repeats on later ticks until a
        // reopening succeeds.
        log("canale per le altre copie chiuso (" + why + ") e non riaperto (" + problem_ + "): riprovo");
        reopenLogged_ = true;
    }
}

void InstanceChannel::accept() {
    // Takes all waiting connections, since one signal may stand for several.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (held_ >= options_.maxConnections) {
            // Each connection holds a file descriptor: past the cap the oldest silent one gives its own
            // back, or else the new one does.
            if (turnedAway_++ == 0)
                log(cFormat("canale per le altre copie: più di %lld connessioni insieme, chiudo le mute",
                            static_cast<long long>(options_.maxConnections)));
            while (!silent_.empty() && silent_.front().isNull()) silent_.pop_front();
            // No silent connection is left to give up, so the newcomer is closed. It never reached
            // `serve`, so it was not counted in `held_` and must not be counted off.
            if (silent_.empty()) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            drop(silent_.front());
            silent_.pop_front();
        }
        serve(socket);
    }
}

// May be called twice for one socket, by the idle timer and the cap for instance; the property
// makes the second call do nothing. It is set before `abort`, which can emit signals, and tells
// the `destroyed` handler in `serve` not to lower `held_` again.
void InstanceChannel::drop(QLocalSocket* socket) {
    if (socket->property(kDropped).toBool()) return;
    // Counted off at once: its descriptor is closed now, the object goes later.
    socket->setProperty(kDropped, true);
    --held_;
    socket->abort();
    socket->deleteLater();
}

void InstanceChannel::serve(QLocalSocket* socket) {
    ++held_;
    silent_.emplace_back(socket);
    // Counts off connections that ended without `drop`, such as those closed after a receipt. The
    // dynamic property can still be read here because it belongs to the QObject part, which is the
    // last to go.
    QObject::connect(socket, &QObject::destroyed, server_.get(), [this](QObject* gone) {
        if (!gone->property(kDropped).toBool()) --held_;
        // The tally of connections over the cap is logged only once all are gone, so a burst gives
        // two lines and not one for each connection.
        if (held_ == 0 && turnedAway_ > 0) {
            log(cFormat("canale per le altre copie: %lld connessioni chiuse subito",
                        static_cast<long long>(turnedAway_)));
            turnedAway_ = 0;
        }
        // A server whose accept failed for want of descriptors can listen again once they are back.
        watch();
    });
    struct Incoming {
        std::string bytes;
        bool heard = false;
    };
    // Shared by the idle timer and the read handler, and freed when the last of the two lambdas
    // goes.
    auto incoming = std::make_shared<Incoming>();
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Ends a connection that has sent nothing at all. The socket is the timer's context, so the
    // timer does nothing once the socket is gone.
    QTimer::singleShot(options_.idleMs, socket, [this, socket, incoming] {
        if (!incoming->heard) drop(socket);
    });
    // Applies even to a peer that has been heard, so one sending a byte now and then cannot keep
    // its place for good.
    QTimer::singleShot(options_.deadlineMs, socket, [this, socket] { drop(socket); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, incoming] {
        const QByteArray bytes = socket->readAll();
        // Once heard, a connection can no longer be picked by `accept` to make room for a new one.
        if (!incoming->heard) std::erase(silent_, QPointer<QLocalSocket>(socket));
        incoming->heard = true;
        std::string& buffer = incoming->bytes;
        buffer.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        // Checked before looking for the end, so a peer that never closes its message cannot make
        // the buffer grow without bound.
        if (buffer.size() > StartRequestLimits::maxBytes) {
            socket->abort();
            return;
        }
        // One read may bring only part of a message. The test wants a newline before the closing
        // line as well, so a link line such as `link confine` is not taken for the end.
        if (!complete(buffer)) return;
        std::optional<StartRequest> request = decodeStartRequest(buffer);
        // The decoded request holds its own copies of the links. Emptying the buffer keeps later
        // bytes from being joined to a message already handled.
        buffer.clear();
        if (!request) {
            socket->abort();
            return;
        }
        // The receipt goes out before the callback runs, so the other copy does not wait for the
        // work. It says that the request was understood, not that it was carried out.
        // `disconnectFromServer` lets pending bytes leave before closing, where `abort` would
        // discard them.
        socket->write(kReceipt.data(), static_cast<qint64>(kReceipt.size()));
        socket->flush();
        socket->disconnectFromServer();
        if (received_) received_(std::move(*request));
    });
}

// Returns an empty string on success and otherwise a text saying what went wrong. It needs no
// event loop, but blocks the calling thread for up to about `timeoutMs`.
std::string InstanceChannel::forward(const std::filesystem::path& socket, const StartRequest& request,
                                     const ForwardOptions& options) {
    // One deadline covers connecting, writing and reading together: if connecting takes 300 ms out
    // of 1000, 700 are left for the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    auto remainingMs = [&deadline] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Held at zero because Qt's wait functions take -1 as no time limit, so a deadline just
        // passed could otherwise block forever.
        return static_cast<int>(std::max<int64_t>(0, left.count()));
    };
    QLocalSocket client;
    client.connectToServer(QString::fromStdString(socket.string()));
    if (!client.waitForConnected(remainingMs())) return client.errorString().toStdString();
    const std::string message = encodeStartRequest(request);
    client.write(message.data(), static_cast<qint64>(message.size()));
    std::string reply;
    while (reply.find('\n') == std::string::npos) {
        if (client.bytesToWrite() > 0) client.waitForBytesWritten(remainingMs());
        if (remainingMs() == 0 || !client.waitForReadyRead(remainingMs())) {
            // Tells a peer that closed without a word, as for a refused message, from one that
            // stayed silent or sent only part of its answer.
            return reply.empty() && client.state() != QLocalSocket::ConnectedState
                       ? "la copia aperta ha chiuso senza rispondere"
                       : "nessuna risposta dalla copia aperta";
        }
        const QByteArray bytes = client.readAll();
        reply.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        // A reply longer than the 9 bytes of the receipt can no longer match, so there is no point
        // in waiting for its newline.
        if (reply.size() > kReceipt.size()) break;
    }
    return reply == kReceipt ? std::string() : "risposta inattesa dalla copia aperta";
}

}  // namespace verdany
