/*
 * Runs each request on a thread of its own with a blocking libcurl transfer, and hands the answer
 * to `done` on that thread. `perform` sets up the transfer, and the callbacks feed the upload,
 * collect the answer up to a limit and watch the stop flag, all through one Transfer. Finished
 * threads are joined when the next request comes, the others in the destructor. Failures come back
 * as text in the answer's error.
 */
#include "gifts/gift_http.h"

#include <curl/curl.h>

#include <cstdio>

namespace verdany {
namespace {

// What the callbacks share with `perform` for one transfer. It owns nothing: the files and the
// body belong to `perform` and outlive the transfer. The two flags keep the reason for a failed
// write, which curl reports with one general code.
struct Transfer {
    const std::atomic<bool>* stop = nullptr;
    std::FILE* upload = nullptr;
    std::FILE* download = nullptr;
    std::string* body = nullptr;
    int64_t cap = 0;
    int64_t received = 0;
    bool overCap = false;
    bool writeFailed = false;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* data) {
    auto* transfer = static_cast<Transfer*>(data);
    const size_t got = std::fread(buffer, 1, size * count, transfer->upload);
    // fread gives 0 both at the end and on an error. Returning 0 would tell curl that the upload
    // is complete, so an error has to abort instead.
    if (got == 0 && std::ferror(transfer->upload)) return CURL_READFUNC_ABORT;
    return got;
}

// Takes a piece of the answer into the file or the body. Returning less than `length` makes curl
// end the transfer.
size_t writeAnswer(char* bytes, size_t size, size_t count, void* data) {
    auto* transfer = static_cast<Transfer*>(data);
    const size_t length = size * count;
    // Compares with the room left: with a cap of 100 and 90 received, a piece of 10 still fits and
    // one of 11 is refused whole.
    if (static_cast<int64_t>(length) > transfer->cap - transfer->received) {
        transfer->overCap = true;
        return 0;
    }
    transfer->received += static_cast<int64_t>(length);
    if (transfer->download) {
        if (std::fwrite(bytes, 1, length, transfer->download) != length) {
            transfer->writeFailed = true;
            return 0;
        }
    } else {
        transfer->body->append(bytes, length);
    }
    return length;
}

int progress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A value other than 0 makes curl abort, which is how a running transfer learns of the
    // destructor.
    return static_cast<Transfer*>(data)->stop->load() ? 1 : 0;
}

// A header line for curl; none when the name or the value holds a control character, which could end
// the line and forge another header.
std::optional<std::string> headerLine(const std::string& name, const std::string& value) {
    for (const char c : name + value) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    }
    return name + ": " + value;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

GiftHttp::GiftHttp() {
    // Once, on the thread that makes the client, before any request thread runs.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

GiftHttp::~GiftHttp() {
    // Set before the joins, so that running transfers break off instead of lasting until their
    // timeout. The list is taken out under the lock, and the joins wait without holding it.
    stop_ = true;
    std::list<std::unique_ptr<Running>> running;
    {
        std::lock_guard guard(mutex_);
        running.swap(running_);
    }
    for (const std::unique_ptr<Running>& each : running) each->thread.join();
}

// Joins the threads that have marked themselves finished. They do that as their last step, so the
// join hardly waits.
void GiftHttp::reap() {
    std::lock_guard guard(mutex_);
    for (auto it = running_.begin(); it != running_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
}

void GiftHttp::request(const GiftEndpoint& endpoint, GiftRequest request,
                       std::function<void(GiftAnswer)> done) {
    // Takes the mutex itself, so it must come before the lock below.
    reap();
    auto running = std::make_unique<Running>();
    // The Running object stays at the same address when its unique_ptr moves into the list, so the
    // thread can keep this pointer.
    Running* self = running.get();
    std::lock_guard guard(mutex_);
    running->thread =
        std::thread([this, self, endpoint, request = std::move(request), done = std::move(done)] {
            GiftAnswer answer = perform(endpoint, request, stop_);
            if (done) done(std::move(answer));
            // Set after `done` has returned, because from here on another request may join this
            // thread and destroy the object.
            self->finished = true;
        });
    running_.push_back(std::move(running));
}

GiftAnswer GiftHttp::perform(const GiftEndpoint& endpoint, const GiftRequest& request,
                             const std::atomic<bool>& stop) {
    GiftAnswer answer;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        answer.error = "libcurl non si avvia";
        return answer;
    }
    CURL* c = curl.get();
    // The cap depends on where the answer goes: a download to a file has its own limit, an answer
    // kept in memory another.
    Transfer transfer{
        .stop = &stop, .body = &answer.body, .cap = request.downloadTo ? downloadCap : answerCap};

    std::unique_ptr<curl_slist, ListDeleter> headers;
    const auto addHeader = [&headers](const std::string& line) {
        curl_slist* added = curl_slist_append(headers.get(), line.c_str());
        // curl returns the head of the list, usually the pointer already held. It is released
        // first, as a plain reset would free the list it is about to hold. On failure curl returns
        // null and the old list stays.
        if (added) {
            (void)headers.release();
            headers.reset(added);
        }
        return added != nullptr;
    };
    for (const auto& [name, value] : request.headers) {
        const std::optional<std::string> line = headerLine(name, value);
        if (!line || !addHeader(*line)) {
            answer.error = "intestazione non ammessa: " + name;
            return answer;
        }
    }
    // No "Expect: 100-continue": the body goes at once, and a refusal is read from the answer.
    addHeader("Expect:");

    const char* protocols = endpoint.plain ? "http" : "https";
    const std::string url = endpoint.url(request.path);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Limits curl to the endpoint's own scheme.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    // A redirect is not followed but returned as the answer with its status, so the request's
    // headers are not sent on to another place.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    // Keeps curl from using signals for timeouts, which does not work with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Seconds to milliseconds: 1.5 becomes 1500.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout * 1000));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    // Plain HTTP goes to this computer itself, so a proxy from the environment is bypassed for all
    // hosts.
    if (endpoint.plain) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    if (!endpoint.authority.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, endpoint.authority.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // Lets curl refuse an answer by its announced length; writeAnswer counts what really arrives,
    // for answers that announce none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.cap));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeAnswer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // curl calls the progress function only with this turned off.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    char errors[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);

    std::unique_ptr<std::FILE, FileCloser> upload;
    if (request.method == GiftRequest::Method::post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        if (request.upload) {
            std::error_code error;
            // The length is given to curl before sending, so the body needs no chunked encoding.
            const uintmax_t size = std::filesystem::file_size(*request.upload, error);
            upload.reset(error ? nullptr : std::fopen(request.upload->c_str(), "rb"));
            if (!upload) {
                answer.error = "pacchetto non leggibile";
                return answer;
            }
            transfer.upload = upload.get();
            curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
            curl_easy_setopt(c, CURLOPT_READDATA, &transfer);
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
        } else {
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            // curl keeps the pointer without copying; `request` outlives the transfer. With the
            // size set above, the body may contain zero bytes.
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
        }
    }
    std::unique_ptr<std::FILE, FileCloser> download;
    if (request.downloadTo) {
        // "x" makes opening fail when the file exists, so an existing file is never overwritten.
        download.reset(std::fopen(request.downloadTo->c_str(), "wbx"));
        if (!download) {
            answer.error = "file del regalo non creato";
            return answer;
        }
        transfer.download = download.get();
    }

    const CURLcode result = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    answer.status = status;
    // The last bytes may still be in the stdio buffer, so a full disk can show only here.
    if (download && std::fflush(download.get()) != 0) transfer.writeFailed = true;
    // The transfer's own reasons come before curl's text, which would only speak of a failed
    // write. The status stays set beside an error, and is 0 when no response came.
    if (transfer.overCap || result == CURLE_FILESIZE_EXCEEDED) {
        answer.error = "risposta oltre il limite";
    } else if (transfer.writeFailed) {
        answer.error = "file del regalo non scritto";
    } else if (result != CURLE_OK) {
        answer.error = errors[0] ? std::string(errors) : std::string(curl_easy_strerror(result));
    }
    return answer;
}

}  // namespace verdany
