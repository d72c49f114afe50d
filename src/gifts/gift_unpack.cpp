/*
 * Takes a zip through a fixed chain of stages that ends in one plant folder on disk and a filled
 * Unpacked. The unpack function tests the zip's size, makes the temporary folder and runs the
 * stages on a single PackageCheck, whose entries_ and result_ carry data from stage to stage. The
 * first five stages build and examine the entry list without writing, extract opens the zip again
 * and writes, and the last four look at the files on disk. Later stages rely on what earlier ones
 * established, so the order must stay. The first reason returned ends the chain and deletes the
 * folder.
 */
#include "gifts/gift_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/log.h"
#include "base/log_text.h"
#include "gifts/gift_temp_folder.h"
#include "gifts/zip_directory.h"
#include "store/history_writer.h"
#include "store/plant_store.h"

namespace verdany {
namespace {

// archive_read_free also closes the file the reader has open, so dropping a Reader on an early
// return is enough.
struct ReaderDeleter {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<struct archive, ReaderDeleter>;

// A descriptor closed when it goes.
class Fd {
public:
    // A negative number means no descriptor: ok() is false and the destructor closes nothing. A
    // failed open can therefore be wrapped directly and tested afterwards.
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    // The source is left with -1, so only one object closes the descriptor.
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // Swapping hands the old descriptor to the source. When that is a temporary, as in folders(),
    // it is closed at the end of the statement.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// The zip reader over the archive's central directory, the listing every zip tool trusts; both passes
// read the same one, so what was checked is what is extracted.
Reader openZip(const std::filesystem::path& zip) {
    Reader reader(archive_read_new());
    if (archive_read_support_format_zip_seekable(reader.get()) != ARCHIVE_OK ||
        archive_read_open_filename(reader.get(), zip.c_str(), 64 * 1024) != ARCHIVE_OK) {
        return nullptr;
    }
    return reader;
}

// The entry's name as UTF-8; none when the archive gives none.
std::optional<std::string> entryName(archive_entry* entry) {
    // The UTF-8 form is null when the name cannot be converted; the raw form is then used, and
    // checkNames still compares it with the stored bytes.
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name) name = archive_entry_pathname(entry);
    if (!name) return std::nullopt;
    return std::string(name);
}

// The parts of an entry's name, a folder's one trailing "/" dropped; none for a name that could leave
// the extraction folder or mean two things: absolute, with a backslash, or with an empty, "." or ".."
// part.
std::optional<std::vector<std::string>> nameParts(std::string name) {
    // Only one slash is dropped: "id/a/" gives "id" and "a", while "id/a//" still ends in a slash,
    // so its last part is empty and the name is refused. A lone "/" becomes empty and is refused
    // too.
    if (name.ends_with('/')) name.pop_back();
    if (name.empty() || name.starts_with('/') || name.find('\\') != std::string::npos) return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        parts.push_back(std::move(part));
        // The last part has no slash after it, so the loop must end after storing that part, not
        // before.
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Shortens a name for the log: "id/a/b/" gives "b", and a name without a slash comes back whole.
std::string lastPart(const std::string& name) {
    std::string_view view(name);
    if (view.ends_with('/')) view.remove_suffix(1);
    const size_t slash = view.rfind('/');
    return std::string(slash == std::string_view::npos ? view : view.substr(slash + 1));
}

// Rebuilds a name without its trailing slash, so that "id/a" and "id/a/" become the same key in
// the duplicate test.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
    return out;
}

// One entry as seen by two readers, the zip library and readZipDirectory, kept side by side so
// that the stages can refuse a package on which they disagree.
struct ListedEntry {
    std::string name;  // as the zip library gives it
    ZipDirectoryEntry stored;
    mode_t type = 0;  // as the zip library reads it
    bool hardLink = false;
    int64_t size = 0;  // as declared; 0 when the archive declares none
};

// The file type the entry's stored Unix mode declares; 0 when it declares none.
mode_t storedType(const ListedEntry& entry) {
    // The mask keeps the type bits and drops the permissions: 0100644 becomes 0100000, which is
    // S_IFREG.
    return entry.stored.unixMode ? (*entry.stored.unixMode & S_IFMT) : 0;
}

// The stages of checking and unpacking one package, in order; each gives the reason of a refusal, or
// nothing when the package passes it.
class PackageCheck {
public:
    // extracted_ is built from the member tmp_, because the parameter has already been moved from.
    // Members are initialized in declaration order, so tmp_ must stay declared before extracted_.
    PackageCheck(std::filesystem::path zip, std::filesystem::path tmp, const GiftPackageLimits& limits)
        : zip_(std::move(zip)), tmp_(std::move(tmp)), extracted_(tmp_ / "estratta"), limits_(limits) {}

    using Stage = std::optional<std::string> (PackageCheck::*)();
    // Complete only once readPlant has passed; before that, some or all fields still hold their
    // defaults.
    Unpacked& result() { return result_; }

    // Fills entries_ by walking the library's headers in step with the directory records from
    // readZipDirectory. The two must have the same number of entries, as they are paired by
    // position alone.
    std::optional<std::string> list() {
        std::optional<std::vector<ZipDirectoryEntry>> stored =
            readZipDirectory(zip_, static_cast<size_t>(limits_.entries));
        if (!stored) return "zip non leggibile";
        if (static_cast<int64_t>(stored->size()) > limits_.entries) return "troppe voci nello zip";
        Reader reader = openZip(zip_);
        if (!reader) return "zip non leggibile";
        archive_entry* entry = nullptr;
        while (true) {
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF) break;
            // Failed and fatal statuses lie below ARCHIVE_WARN; a mere warning still delivers a
            // usable header and goes on.
            if (status < ARCHIVE_WARN) return "zip non leggibile";
            std::optional<std::string> name = entryName(entry);
            // The count is tested before the push, since entries_.size() is also the index of the
            // next stored record and must stay within the list.
            if (!name || entries_.size() >= stored->size()) return "zip non leggibile";
            entries_.push_back({.name = std::move(*name),
                                .stored = std::move((*stored)[entries_.size()]),
                                .type = archive_entry_filetype(entry),
                                .hardLink = archive_entry_hardlink(entry) != nullptr,
                                .size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0});
        }
        return entries_.size() == stored->size() ? std::nullopt
                                                 : std::optional<std::string>("zip non leggibile");
    }

    // Works on the stored names, which are compared with the library's only afterwards. Once this
    // passes, nameParts succeeds for each entry's name, which extract depends on.
    std::optional<std::string> checkNames() {
        std::set<std::string> seen;
        for (const ListedEntry& entry : entries_) {
            const std::string& stored = entry.stored.name;
            // A NUL byte would cut the name short wherever it is handled as a C string, so such a
            // name is refused before it is split.
            const std::optional<std::vector<std::string>> parts =
                stored.find('\0') == std::string::npos ? nameParts(stored) : std::nullopt;
            if (!parts || !seen.insert(joined(*parts)).second) return "percorso non ammesso nello zip";
        }
        // The library must read the names as they are stored, or what is extracted is not what was checked.
        for (const ListedEntry& entry : entries_) {
            if (entry.name != entry.stored.name) return "zip non leggibile";
        }
        return std::nullopt;
    }

    std::optional<std::string> checkLinks() {
        for (const ListedEntry& entry : entries_) {
            // Either reading is enough to refuse, because the library's type and the stored mode
            // may differ.
            if (entry.type == AE_IFLNK || storedType(entry) == S_IFLNK) return "link simbolico nello zip";
        }
        return std::nullopt;
    }

    // Here the library must report a regular file or a folder, while a stored type of 0 is
    // accepted, as a zip need not record a Unix mode. Symbolic links have already been refused
    // with their own reason.
    std::optional<std::string> checkTypes() {
        for (const ListedEntry& entry : entries_) {
            const mode_t stored = storedType(entry);
            if (entry.hardLink || (entry.type != AE_IFREG && entry.type != AE_IFDIR) ||
                (stored != 0 && stored != S_IFREG && stored != S_IFDIR))
                return "link o file speciale: " + escapeControls(lastPart(entry.name));
        }
        return std::nullopt;
    }

    std::optional<std::string> checkSizes() {
        int64_t sum = 0;
        for (const ListedEntry& entry : entries_) {
            // Comparing with the remaining room avoids overflowing the sum. With a cap of
            // 629145600 and 629145000 already counted, a size of 600 fits exactly and 601 is
            // refused.
            if (entry.size < 0 || entry.size > limits_.extractedBytes - sum) return "più di 600 MB estratti";
            sum += entry.size;
        }
        return std::nullopt;
    }

    std::optional<std::string> extract() {
        // mkdir fails if the folder exists, so extraction starts in an empty folder that this call
        // has made.
        if (mkdir(extracted_.c_str(), 0700) != 0) return "estrazione non riuscita";
        Fd root(open(extracted_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Reader reader = openZip(zip_);
        if (!root.ok() || !reader) return "estrazione non riuscita";
        archive_entry* entry = nullptr;
        size_t index = 0;
        int64_t written = 0;
        while (true) {
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF) break;
            // The second reading must meet the very entries the first one checked.
            const std::optional<std::string> name = status < ARCHIVE_WARN ? std::nullopt : entryName(entry);
            // Index is tested first because the comparisons after it read entries_[index].
            if (!name || index >= entries_.size() || *name != entries_[index].name ||
                archive_entry_filetype(entry) != entries_[index].type) {
                return "estrazione non riuscita";
            }
            ++index;
            // Dereferencing is sound because this name equals one that checkNames has already
            // split.
            const std::vector<std::string> parts = *nameParts(*name);
            const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
            // A folder entry needs all its parts made, a file only those before its name: both
            // "id/a/" and "id/a/f" ask for depth 2. A file at the top asks for depth 0 and gets a
            // copy of the root descriptor.
            Fd parent = folders(root, parts, folder ? parts.size() : parts.size() - 1);
            if (!parent.ok()) return "estrazione non riuscita";
            if (folder) continue;
            Fd file(openat(parent.get(), parts.back().c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (!file.ok()) return "estrazione non riuscita";
            // The same counter goes into each call, so the cap covers the whole package and not a
            // single file.
            if (std::optional<std::string> refused = copyData(reader.get(), file.get(), written))
                return refused;
        }
        // Catches a second reading that ends early, with fewer entries than were listed.
        return index == entries_.size() ? std::nullopt
                                        : std::optional<std::string>("estrazione non riuscita");
    }

    // The folder of the first `depth` parts under `root`, made where missing; never through a link.
    static Fd folders(const Fd& root, const std::vector<std::string>& parts, size_t depth) {
        // Starts from a duplicate, because current is closed at each step and root must stay open
        // for the next entries.
        Fd current(dup(root.get()));
        for (size_t i = 0; i < depth && current.ok(); ++i) {
            // EEXIST is expected when an earlier entry made the folder. If the existing name is a
            // file or a link, the openat below fails and the caller gets a descriptor that is not
            // ok.
            if (mkdirat(current.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST) return Fd();
            current =
                Fd(openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        return current;
    }

    // The member's bytes into `fd`, counted against the cap as they come, whatever the header declared.
    std::optional<std::string> copyData(struct archive* reader, int fd, int64_t& written) {
        std::vector<char> buffer(64 * 1024);
        while (true) {
            const la_ssize_t got = archive_read_data(reader, buffer.data(), buffer.size());
            if (got == 0) return std::nullopt;
            if (got < 0) return "estrazione non riuscita";
            // Tested before writing, so the bytes on disk never go over the cap.
            if (got > limits_.extractedBytes - written) return "più di 600 MB estratti";
            written += got;
            // One write may take only part of the buffer, so the loop resumes at the first byte
            // not yet written.
            for (la_ssize_t done = 0; done < got;) {
                const ssize_t put = write(fd, buffer.data() + done, static_cast<size_t>(got - done));
                if (put <= 0) return "estrazione non riuscita";
                done += put;
            }
        }
    }

    // Requires exactly one name at the top that is a plant id, with "regalo.png" as the sole
    // permitted companion. If the folder cannot be opened the list is empty, and the package is
    // refused.
    std::optional<std::string> checkContent() {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(extracted_, error))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> plants;
        for (const std::string& name : names) {
            if (name != "regalo.png") plants.push_back(name);
        }
        if (plants.size() == 1 && PlantStore::isID(plants[0])) {
            result_.id = plants[0];
            return std::nullopt;
        }
        // Shows at most five sorted names, escaped because they come from the archive: top names
        // "b", "a" and "regalo.png" are logged as ["a", "b", "regalo.png"].
        std::string listing = "[";
        for (size_t i = 0; i < names.size() && i < 5; ++i)
            listing += (i ? ", \"" : "\"") + escapeControls(names[i]) + "\"";
        return "contenuto non ammesso: " + listing + "]";
    }

    // Measures types and sizes again from the extracted files instead of the headers. It starts at
    // the extraction folder, so the image counts towards the cap too.
    std::optional<std::string> walk() {
        std::error_code error;
        std::filesystem::recursive_directory_iterator items(extracted_, error);
        if (error) return "cartella non leggibile";
        int64_t sum = 0;
        for (const auto end = std::filesystem::recursive_directory_iterator(); items != end;
             items.increment(error)) {
            if (error) return "cartella non leggibile";
            // symlink_status describes the link itself; following it would report the target's
            // type and hide the link.
            const std::filesystem::file_status status = items->symlink_status(error);
            const std::string name = escapeControls(items->path().filename().string());
            if (error || std::filesystem::is_symlink(status)) return "link o file speciale: " + name;
            if (std::filesystem::is_directory(status)) continue;
            if (!std::filesystem::is_regular_file(status)) return "link o file speciale: " + name;
            const uintmax_t size = items->file_size(error);
            if (!error) sum += static_cast<int64_t>(size);
            if (sum > limits_.extractedBytes) return "più di 600 MB estratti";
        }
        return std::nullopt;
    }

    // A plain file named like a plant id passes checkContent and is stopped here. This stage also
    // sets result_.folder, which readPlant opens.
    std::optional<std::string> checkFolder() {
        result_.folder = extracted_ / result_.id;
        std::error_code error;
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(result_.folder, error)))
            return result_.id + " non è una cartella";
        return std::nullopt;
    }

    // Fills the result from two sources. The latest history record is required, and one with a
    // format number above currentFormat is refused; the state file is optional.
    std::optional<std::string> readPlant() {
        HistoryWriter history(result_.folder);
        const std::string& id = result_.id;
        const std::optional<HistoryRecord> record = history.latest(
            [&id](const std::string& problem) { log("regalo " + id + ": " + escapeControls(problem)); });
        if (!record || record->format > HistoryRecord::currentFormat)
            return "pianta " + id + " non leggibile";
        result_.tmp = tmp_;
        result_.species = record->model.species.id;
        result_.cycle = record->cycle;
        result_.days = record->model.days;
        result_.pot = record->pot;
        result_.potless = record->model.potless;
        // The extraction folder has the plant's folder directly inside it, so it can be opened as
        // a store of its own. If the state does not read, name, created and gift stay without a
        // value and the plant still passes.
        const PlantStore::StateFile state = PlantStore(extracted_).readStateFile(id);
        if (state.kind == PlantStore::StateFile::Kind::ok && state.state) {
            result_.name = state.state->name;
            result_.created = state.state->created;
            result_.gift = state.state->gift;
        }
        return std::nullopt;
    }

private:
    const std::filesystem::path zip_;
    const std::filesystem::path tmp_;
    const std::filesystem::path extracted_;
    const GiftPackageLimits limits_;
    std::vector<ListedEntry> entries_;
    Unpacked result_;
};

}  // namespace

std::optional<Unpacked> unpack(const std::filesystem::path& zip, const std::filesystem::path& near,
                               const GiftPackageLimits& limits) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(zip, error);
    // A zip of exactly the limit is accepted. This runs before the temporary folder exists, so
    // there is nothing to delete on return.
    if (error || size > static_cast<uintmax_t>(limits.zipBytes)) return std::nullopt;
    const std::optional<std::filesystem::path> tmp = giftTempFolder(near);
    if (!tmp) return std::nullopt;
    PackageCheck check(zip, *tmp, limits);
    static constexpr PackageCheck::Stage stages[] = {&PackageCheck::list,         &PackageCheck::checkNames,
                                                     &PackageCheck::checkLinks,   &PackageCheck::checkTypes,
                                                     &PackageCheck::checkSizes,   &PackageCheck::extract,
                                                     &PackageCheck::checkContent, &PackageCheck::walk,
                                                     &PackageCheck::checkFolder,  &PackageCheck::readPlant};
    // A stage passes by returning no value. Reordering the table would break stages that use
    // entries_, result_.id or the extracted files before they are ready.
    for (const PackageCheck::Stage stage : stages) {
        if (const std::optional<std::string> reason = (check.*stage)()) {
            log("regalo rifiutato: " + *reason);
            removeGiftTempFolder(*tmp);
            return std::nullopt;
        }
    }
    // The move avoids copying the result out of check. On success the temporary folder stays on
    // disk, its path in result.tmp.
    return std::move(check.result());
}

}  // namespace verdany
