#include "store/plant_store.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <random>
#include <system_error>

#include "base/atomic_file.h"
#include "base/log.h"
#include "core/json_coding.h"
#include "store/file_io.h"
#include "store/history_file.h"
#include "store/history_writer.h"
#include "store/json_text.h"
#include "store/reference_date.h"

namespace verdany {

namespace fs = std::filesystem;
using nlohmann::json;
using Status = file_io::ReadResult::Status;

namespace {

// The index and the states are a few kilobytes; anything this large is damage, not data.
constexpr size_t kMaxJSONFile = 16 * 1024 * 1024;
// A state holds a name and a few numbers, and the shelf of plants set aside reads every state on the
// main thread, so a larger file is refused before it is read.
constexpr size_t kMaxStateFile = 1024 * 1024;

constexpr char kIDAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
constexpr uint64_t kIDAlphabetSize = sizeof kIDAlphabet - 1;

std::optional<json> tryParse(const std::string& bytes) {
    try {
        return json_text::parse(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The "version" of an index or state file, read before the whole file so that a file of another
// format is recognised even when it does not decode. `decoded` is false for text that is no object or
// whose version is no integer.
struct Version {
    bool decoded = false;
    std::optional<int64_t> version;
};

Version probeVersion(const std::optional<json>& tree) {
    if (!tree || !tree->is_object()) return {};
    try {
        Version v{true, std::nullopt};
        json_coding::Object(*tree, "").optional("version", v.version);
        return v;
    } catch (const std::exception&) {
        return {};
    }
}

template <class T>
std::optional<T> tryDecode(const std::optional<json>& tree) {
    if (!tree) return std::nullopt;
    try {
        return T::decode(*tree);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string localStamp(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// When the file system records a folder's creation, that time in seconds since the reference date.
std::optional<double> birthTime(const fs::path& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &info) != 0) return std::nullopt;
    if (!(info.stx_mask & STATX_BTIME)) return std::nullopt;
    const double unix = static_cast<double>(info.stx_btime.tv_sec) + info.stx_btime.tv_nsec * 1e-9;
    return unix - referenceDateUnixSeconds;
}

uint64_t secureRandom() {
    uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t filled = 0;
    while (filled < sizeof value) {
        const ssize_t n = ::getrandom(bytes + filled, sizeof value - filled, 0);
        if (n > 0) {
            filled += static_cast<size_t>(n);
        } else if (errno != EINTR) {
            // Without the system call, the library's device reads the same kernel source.
            static std::random_device device;
            return (static_cast<uint64_t>(device()) << 32) ^ device();
        }
    }
    return value;
}

// A uniform index below `n`: the high word of r × n, redrawn when the low word falls in the few values
// that would favour some indices.
__extension__ using Wide = unsigned __int128;

uint64_t uniformBelow(uint64_t n) {
    const uint64_t threshold = (0 - n) % n;  // 2^64 mod n
    for (;;) {
        const Wide product = static_cast<Wide>(secureRandom()) * n;
        if (static_cast<uint64_t>(product) >= threshold) return static_cast<uint64_t>(product >> 64);
    }
}

std::string text(int64_t value) {
    return std::to_string(value);
}

}  // namespace

std::optional<fs::path> PlantStore::folder(std::string_view id) const {
    if (!isID(id)) return std::nullopt;
    return dir / std::string(id);
}

std::optional<fs::path> PlantStore::stateURL(std::string_view id) const {
    auto f = folder(id);
    if (!f) return std::nullopt;
    return *f / "pianta.json";
}

std::optional<fs::path> PlantStore::thumbnailURL(std::string_view id) const {
    auto f = folder(id);
    if (!f) return std::nullopt;
    return *f / "miniatura.png";
}

bool PlantStore::isID(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

bool PlantStore::setAside(const fs::path& url) const {
    // A link is moved as a link, under a name that says so, never read or renamed as the file it names.
    if (file_io::isLink(url)) return file_io::setAsideLink(url);
    const std::string name = url.filename().string();
    const std::string asideName = url.stem().string() + "-rovinato-" + localStamp("%Y%m%d-%H%M%S") + ".json";
    // Never onto an existing name: an earlier copy set aside in the same second must survive.
    if (std::error_code error = file_io::moveNoReplace(url, url.parent_path() / asideName)) {
        log(name + " rovinato, non spostato: " + error.message());
        return false;
    }
    log(name + " rovinato: spostato in " + asideName);
    return true;
}

PlantStore::IndexRead PlantStore::readIndex() const {
    const file_io::ReadResult file = file_io::readFile(indexURL(), kMaxJSONFile);
    if (file.status == Status::missing || file.status == Status::unreadable) return {};
    const std::optional<json> tree = file.ok() ? tryParse(file.bytes) : std::nullopt;

    const Version version = probeVersion(tree);
    if (version.decoded && (!version.version || *version.version <= 1)) {
        // An older index is kept aside rather than overwritten by the empty one the caller starts from.
        setAside(indexURL());
        return {std::nullopt, true};
    }

    std::optional<PlantIndex> index = tryDecode<PlantIndex>(tree);
    if (!index) {
        setAside(indexURL());
        const file_io::ReadResult previous = file_io::readFile(previousIndexURL(), kMaxJSONFile);
        if (previous.ok()) {
            if (auto restored = tryDecode<PlantIndex>(tryParse(previous.bytes))) {
                log("indice ripreso dalla copia precedente (indice.prec.json)");
                return {std::move(restored), false};
            }
        }
        return {};
    }

    if (index->version >= 3) {
        const std::string copyName = "indice-v" + text(index->version) + ".json";
        if (!file_io::exists(dir / copyName)) (void)writeFileAtomically(dir / copyName, file.bytes);
        log("indice di una versione più nuova (" + text(index->version) + "): copia in " + copyName);
    }
    return {std::move(index), false};
}

std::error_code PlantStore::writeIndex(const PlantIndex& index) const {
    std::string bytes;
    try {
        bytes = index.encode();
    } catch (const std::exception&) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    const file_io::ReadResult present = file_io::readFile(indexURL(), kMaxJSONFile);
    if (present.status != Status::missing && !(present.ok() && present.bytes == bytes)) {
        const std::optional<json> tree = present.ok() ? tryParse(present.bytes) : std::nullopt;
        const Version version = probeVersion(tree);
        const bool readable = version.decoded && version.version && *version.version >= PlantIndex::current &&
                              tryDecode<PlantIndex>(tree).has_value();
        if (readable) {
            // The copy before is a spare; the index itself is what counts.
            (void)writeFileAtomically(previousIndexURL(), present.bytes);
        } else if (!setAside(indexURL())) {
            // A damaged or older index that could not be moved is kept rather than replaced.
            return std::make_error_code(std::errc::file_exists);
        }
    }
    return writeFileAtomically(indexURL(), bytes);
}

PlantStore::StateFile PlantStore::readStateFile(std::string_view id) const {
    const auto url = stateURL(id);
    if (!url) return {};
    // A plant folder that is a link holds nothing of this store.
    if (file_io::isLink(*folder(id))) return {StateFile::Kind::damaged};
    const file_io::ReadResult file = file_io::readFile(*url, kMaxStateFile);
    if (file.status == Status::missing) return {};
    // A file that exists but cannot be read counts as damaged, so that repair moves it aside instead of
    // writing a rebuilt state over it.
    if (!file.ok()) return {StateFile::Kind::damaged};
    const std::optional<json> tree = tryParse(file.bytes);
    const Version version = probeVersion(tree);
    if (version.decoded && version.version && *version.version > PlantState::current)
        return {StateFile::Kind::newer, std::nullopt, *version.version};
    std::optional<PlantState> state = tryDecode<PlantState>(tree);
    if (!state || state->id != id) return {StateFile::Kind::damaged};
    return {StateFile::Kind::ok, std::move(state)};
}

std::optional<PlantState> PlantStore::readState(std::string_view id) const {
    StateFile file = readStateFile(id);
    if (file.kind != StateFile::Kind::ok) return std::nullopt;
    return std::move(file.state);
}

std::error_code PlantStore::writeState(const PlantState& state) const {
    const auto url = stateURL(state.id);
    if (!url) return std::make_error_code(std::errc::invalid_argument);
    if (file_io::isLink(*folder(state.id)))
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    std::string bytes;
    try {
        bytes = state.encode();
    } catch (const std::exception&) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return writeFileAtomically(*url, bytes);
}

std::vector<PlantState> PlantStore::allStates(bool repair) const {
    struct Entry {
        std::string name;
        bool isDirectory;
        bool isLink;
    };
    std::vector<Entry> entries;
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error) return {};
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code typeError;
        // A link is not a plant folder, even when it points at one.
        const fs::file_type type = it->symlink_status(typeError).type();
        entries.push_back({it->path().filename().string(), type == fs::file_type::directory && !typeError,
                           type == fs::file_type::symlink && !typeError});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });

    std::vector<PlantState> states;
    for (const Entry& entry : entries) {
        if (repair && entry.isLink && isID(entry.name)) {
            file_io::setAsideLink(dir / entry.name);
            continue;
        }
        if (!entry.isDirectory || !isID(entry.name)) continue;
        StateFile file = readStateFile(entry.name);
        switch (file.kind) {
            case StateFile::Kind::ok:
                states.push_back(std::move(*file.state));
                break;
            case StateFile::Kind::newer:
                if (repair)
                    log("pianta " + entry.name + ": file di stato di una versione più nuova (" +
                        text(file.version) + "), lasciata com'è");
                break;
            case StateFile::Kind::damaged:
                // A damaged file that stays in place is never written over by a rebuilt state.
                if (repair && setAside(*stateURL(entry.name))) {
                    if (auto rebuilt = rebuildState(entry.name)) states.push_back(std::move(*rebuilt));
                }
                break;
            case StateFile::Kind::missing:
                if (repair) {
                    if (auto rebuilt = rebuildState(entry.name)) states.push_back(std::move(*rebuilt));
                }
                break;
        }
    }
    return states;
}

std::optional<PlantState> PlantStore::rebuildState(std::string_view id) const {
    const auto plantFolder = folder(id);
    if (!plantFolder) return std::nullopt;
    if (!file_io::exists(HistoryFile::currentURL(*plantFolder)) &&
        !file_io::exists(HistoryFile::dir(*plantFolder)))
        return std::nullopt;
    const std::string name(id);
    HistoryWriter writer(*plantFolder);
    std::optional<HistoryRecord> record =
        writer.latest([&](const std::string& problem) { log("pianta " + name + ": " + problem); });
    if (!record) {
        log("pianta " + name + ": file di stato mancante e nessuno stato leggibile");
        return std::nullopt;
    }
    PlantState state;
    state.id = name;
    state.number = 0;
    state.species = record->model.species.id;
    state.cycle = record->cycle;
    state.days = record->model.days;
    state.pot = record->pot;
    state.potless = record->model.potless;
    state.onDesktop = true;
    state.created = birthTime(*plantFolder).value_or(record->date);
    writeState(state);
    log("pianta " + name + ": file di stato rifatto dall'ultimo stato (passo " + text(state.cycle) +
        ", giorno " + text(*state.days / 2) + ")");
    return state;
}

std::string PlantStore::newID() const {
    for (;;) {
        std::string id(10, ' ');
        for (char& c : id) c = kIDAlphabet[uniformBelow(kIDAlphabetSize)];
        if (!file_io::exists(dir / id)) return id;
    }
}

void PlantStore::createFolder(std::string_view id) const {
    const auto f = folder(id);
    if (!f) return;
    std::error_code ignored;
    fs::create_directories(HistoryFile::dir(*f), ignored);
}

void PlantStore::deleteFolder(std::string_view id) const {
    // An empty or foreign name would otherwise reach the store folder itself or outside it.
    const auto f = folder(id);
    if (!f) return;
    std::error_code ignored;
    fs::remove_all(*f, ignored);
}

std::vector<fs::path> PlantStore::removeStaleTemporaries(
    std::chrono::system_clock::time_point olderThan) const {
    std::vector<fs::path> folders{dir};
    std::error_code error;
    fs::directory_iterator it(dir, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (!isID(name) || it->symlink_status(typeError).type() != fs::file_type::directory) continue;
        folders.push_back(it->path());
        const fs::path history = HistoryFile::dir(it->path());
        if (fs::symlink_status(history, typeError).type() == fs::file_type::directory)
            folders.push_back(history);
    }
    std::vector<fs::path> removed;
    for (const fs::path& folder : folders)
        for (const std::string& name : verdany::removeStaleTemporaries(folder, olderThan))
            removed.push_back(folder / name);
    if (!removed.empty())
        log(text(static_cast<int64_t>(removed.size())) +
            " file temporanei di scritture interrotte rimossi dalla cartella delle piante");
    return removed;
}

}  // namespace verdany
