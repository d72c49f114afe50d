/*
 * Checks that a packed plant comes out of its zip unchanged, and that damaged, oversized or
 * malicious zips are refused without a trace. The fixture fills a sending store with one plant and
 * makes an empty receiving folder; zipOf packs that plant and unpack opens the package in the
 * receiver. Bad archives are built member by member with writeRawZip, or with libarchive when
 * there are very many entries. A refusal shows as an empty result and, for most causes, as a log
 * line, so a LogLines has to be alive before the unpack call whose reason is read. Folder listings
 * then show that nothing stayed behind.
 */
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log.h"
#include "gifts/gift_unpack.h"
#include "gifts/gift_zip.h"
#include "gifts/raw_zip.h"
#include "gifts/test_plant.h"
#include "gifts/verdany_gifts.h"
#include "store/plant_store.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

using test::RawMember;

// The log lines written while it lives.
class LogLines {
public:
    // The sink holds a pointer to this object, so the destructor has to take it out again. The
    // lock lets a line arrive on one thread while a test reads on another.
    LogLines() {
        setLogSink([this](const std::string& line) {
            std::lock_guard guard(lock_);
            lines_.push_back(line);
        });
    }
    ~LogLines() { setLogSink(nullptr); }
    // Returns a copy made under the lock, so the caller can go through it while further lines come
    // in.
    std::vector<std::string> all() const {
        std::lock_guard guard(lock_);
        return lines_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// Lists files and folders at any depth, as paths relative to the folder, which must exist or the
// iterator throws. Directory iteration has no fixed order, so the result is sorted to let two
// listings of equal content compare equal.
std::vector<std::string> names(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        out.push_back(std::filesystem::relative(item.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(B64url, KeepsTheTrailingSignsAndReplacesTheTwoUnsafeOnes) {
    // Four bytes 0x3F give the six-bit groups 15, 51, 60, 63, then 15, 48 and two padding signs.
    // Group 63 is a slash in plain base64 and becomes an underscore here.
    EXPECT_EQ(VerdanyGifts::b64url("????"), "Pz8_Pw==");
    EXPECT_EQ(VerdanyGifts::b64url("?"
                                   "?>"),
              "Pz8-");
    EXPECT_EQ(VerdanyGifts::b64url(""), "");
    // The è takes two bytes in UTF-8, so the text has 12 bytes and fills 16 characters without
    // padding.
    EXPECT_EQ(VerdanyGifts::b64url("Ciao, è mia"), "Q2lhbywgw6ggbWlh");
}

// A store with one plant, its package, and a second store that receives it.
class GiftPackageTest : public ::testing::Test {
protected:
    // Runs after the members are built, so sender already exists when its folder is made. The
    // returned state is kept for comparison with what the package delivers.
    void SetUp() override {
        std::filesystem::create_directories(senderDir);
        std::filesystem::create_directories(receiverDir);
        state = test::writeTestPlant(sender, id, "Fico");
    }
    // An empty image packs the plant without a picture. The check does not stop the test, since a
    // fatal assertion cannot be used in a function that returns a value; a failed packing
    // therefore yields an empty path instead of reading an empty optional.
    std::filesystem::path zipOf(const std::optional<std::string>& image) {
        const std::optional<std::filesystem::path> zip = makeZip(*sender.folder(id), id, image);
        EXPECT_TRUE(zip);
        return zip.value_or("");
    }
    // The receiving store holds nothing but what it held before: no temporary folder stayed.
    void expectReceiverUntouched() { EXPECT_TRUE(names(receiverDir).empty()) << names(receiverDir).front(); }

    // Members are built in this order and destroyed in reverse. The two paths and the store need
    // root first, and root has to outlive them.
    test::TempDir root;
    std::filesystem::path senderDir = root / "mittente";
    std::filesystem::path receiverDir = root / "destinatario";
    PlantStore sender{senderDir};
    std::string id = "abcdefghjk";
    PlantState state;
};

TEST_F(GiftPackageTest, APackageUnpacksToTheSameFilesAndTheNewestRecord) {
    const std::filesystem::path zip = zipOf(std::string("\x89PNG picture"));
    const std::optional<Unpacked> unpacked = unpack(zip, receiverDir);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->id, id);
    // The zip is extracted one level below the temporary folder, which itself lies directly in the
    // receiving store. The picture sits beside the plant's folder, not in it.
    EXPECT_EQ(unpacked->folder, unpacked->tmp / "estratta" / id);
    EXPECT_EQ(unpacked->tmp.parent_path(), receiverDir);
    EXPECT_EQ(unpacked->name, "Fico");
    EXPECT_EQ(unpacked->cycle, 3);
    EXPECT_EQ(unpacked->days, 6);
    EXPECT_EQ(unpacked->species, state.species);
    EXPECT_EQ(unpacked->pot, "plastica-piccolo");
    EXPECT_EQ(unpacked->potless, false);
    EXPECT_EQ(unpacked->created, 500);
    EXPECT_EQ(unpacked->gift, true);
    EXPECT_EQ(test::fileBytes(unpacked->tmp / "estratta" / "regalo.png"), "\x89PNG picture");
    const std::vector<std::string> sent = names(*sender.folder(id));
    // Comparing the listings first, fatally, means the loop below reads files known to exist on
    // both sides.
    ASSERT_EQ(names(unpacked->folder), sent);
    for (const std::string& name : sent) {
        // The listing also holds folders, which have no bytes to compare.
        if (!std::filesystem::is_regular_file(*sender.folder(id) / name)) continue;
        EXPECT_EQ(test::fileBytes(unpacked->folder / name), test::fileBytes(*sender.folder(id) / name))
            << name;
    }
}

TEST_F(GiftPackageTest, WithoutPictureOrReadableStateThePlantStillArrives) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // zipOf reads the file.
    std::ofstream(*sender.stateURL(id), std::ios::trunc) << "{ rovinato";
    const std::optional<Unpacked> unpacked = unpack(zipOf(std::nullopt), receiverDir);
    ASSERT_TRUE(unpacked);
    EXPECT_FALSE(unpacked->name);
    EXPECT_FALSE(unpacked->created);
    EXPECT_FALSE(unpacked->gift);
    // The cycle survives the broken state file, so it cannot depend on it, while name, created and
    // gift are missing without it.
    EXPECT_EQ(unpacked->cycle, 3);
}

TEST_F(GiftPackageTest, TheZipSizeCapHoldsToTheByte) {
    const std::filesystem::path zip = zipOf(std::nullopt);
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(zip));
    // Opened before both calls, because the refusal for zip size is expected to be silent, unlike
    // the others tested here.
    LogLines lines;
    EXPECT_TRUE(unpack(zip, receiverDir, {.zipBytes = size}));
    // One byte less than the file's size is enough to refuse it, so the limit itself is still
    // allowed.
    EXPECT_FALSE(unpack(zip, root / "altro", {.zipBytes = size - 1}));
    EXPECT_TRUE(lines.all().empty());
    // The default is 64 times 1024 times 1024 bytes.
    EXPECT_EQ(GiftPackageLimits().zipBytes, 67108864);
}

TEST_F(GiftPackageTest, TheExtractedSizeCapHoldsToTheByte) {
    const std::filesystem::path zip = zipOf(std::string(1000, 'p'));
    int64_t total = 0;
    // The expected total is the sum of the regular files' bytes, with folders counting nothing.
    // The 1000 bytes of the picture are added after the loop because it lies outside the plant's
    // folder.
    for (const auto& item : std::filesystem::recursive_directory_iterator(*sender.folder(id))) {
        if (item.is_regular_file()) total += static_cast<int64_t>(item.file_size());
    }
    total += 1000;
    EXPECT_TRUE(unpack(zip, receiverDir, {.extractedBytes = total}));
    // Starts after the accepted package, so the list compared below can hold just the refusal.
    LogLines lines;
    // The accepted package left its temporary folder in the receiver, so the refusal gets a fresh
    // folder that can be checked for emptiness.
    std::filesystem::create_directories(root / "altro");
    EXPECT_FALSE(unpack(zip, root / "altro", {.extractedBytes = total - 1}));
    // The text names 600 MB whatever limit the caller passed; here the limit was total - 1.
    EXPECT_EQ(lines.all(), std::vector<std::string>{"regalo rifiutato: più di 600 MB estratti"});
    EXPECT_TRUE(names(root / "altro").empty());
    EXPECT_EQ(GiftPackageLimits().extractedBytes, 629145600);
}

// The members of a plant as the sender's store holds it, under `top`.
std::vector<RawMember> plantMembers(const PlantStore& store, const std::string& id, const std::string& top) {
    // The recursive iterator does not yield the starting folder itself, so its entry is added by
    // hand. Taking `top` apart from `id` lets a case pack the same plant under another folder
    // name.
    std::vector<RawMember> members{{.name = top + "/", .mode = S_IFDIR | 0755}};
    for (const auto& item : std::filesystem::recursive_directory_iterator(*store.folder(id))) {
        const std::string name =
            top + "/" + std::filesystem::relative(item.path(), *store.folder(id)).string();
        if (item.is_directory()) {
            // A zip marks a folder by a slash at the end of its name; the mode says the same a
            // second time.
            members.push_back({.name = name + "/", .mode = S_IFDIR | 0755});
        } else {
            members.push_back({.name = name, .data = test::fileBytes(item.path())});
        }
    }
    return members;
}

// One bad archive and the refusal it must cause. The members come from a function because the
// store and the id exist only once the fixture is set up, while the cases are built when the tests
// are registered.
struct HostileCase {
    std::string name;
    std::function<std::vector<RawMember>(const PlantStore&, const std::string&)> members;
    std::string reason;
    GiftPackageLimits limits{};
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second Test base
// beside the fixture's.
class HostilePackages : public GiftPackageTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePackages, AreRefusedWithTheirReasonAndLeaveNothingBehind) {
    const HostileCase& c = GetParam();
    const std::filesystem::path zip = root / "ostile.zip";
    test::writeRawZip(zip, c.members(sender, id));
    // Taken after the zip is written, so the zip belongs to both listings. Comparing the whole
    // root also catches a member such as ../x that lands outside the receiver.
    const std::vector<std::string> before = names(root.path());
    LogLines lines;
    EXPECT_FALSE(unpack(zip, receiverDir, c.limits));
    const std::vector<std::string> logged = lines.all();
    // Fatal, because back() on an empty list is undefined. Other lines may come before the
    // refusal, so the last one is compared.
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "regalo rifiutato: " + c.reason);
    expectReceiverUntouched();
    EXPECT_EQ(names(root.path()), before);
}

// Appends the bad members to a complete, valid plant, so that they alone can cause the refusal.
// The lambda keeps its own copy of them, since it is called long after this function has returned.
auto withPlant(std::vector<RawMember> extra) {
    return [extra](const PlantStore& store, const std::string& id) {
        std::vector<RawMember> members = plantMembers(store, id, id);
        members.insert(members.end(), extra.begin(), extra.end());
        return members;
    };
}

// DeclaredTooLarge claims 700000 bytes for one byte of data against a cap of 500000, and
// BombDeclaredSmall claims 10 but inflates to 3000000 against 1000000: both the claimed and the
// real size have to count. NulInName passes the length 21 explicitly, as the string would
// otherwise end at the NUL and look harmless. The last argument turns each case's name into the
// test's suffix, so names must be unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    GiftPackage, HostilePackages,
    ::
        testing::Values(HostileCase{"SlipUpward", withPlant({{.name = "../x", .data = "fuori"}}),
                                    "percorso non ammesso nello zip"},
                        HostileCase{"SlipInside",
                                    withPlant({{.name = "abcdefghjk/../../x", .data = "fuori"}}),
                                    "percorso non ammesso nello zip"},
                        HostileCase{"Absolute", withPlant({{.name = "/abs", .data = "fuori"}}),
                                    "percorso non ammesso nello zip"},
                        HostileCase{"Backslash", withPlant({{.name = "a\\b", .data = "fuori"}}),
                                    "percorso non ammesso nello zip"},
                        HostileCase{"EmptyPart", withPlant({{.name = "abcdefghjk//x", .data = "x"}}),
                                    "percorso non ammesso nello zip"},
                        HostileCase{"Duplicate",
                                    withPlant({{.name = "abcdefghjk/pianta.json", .data = "{}"}}),
                                    "percorso non ammesso nello zip"},
                        HostileCase{"SymbolicLink",
                                    withPlant({{.name = "abcdefghjk/su",
                                                .data = "/etc/passwd",
                                                .mode = S_IFLNK | 0777}}),
                                    "link simbolico nello zip"},
                        HostileCase{"Device",
                                    withPlant({{.name = "abcdefghjk/disco", .mode = S_IFBLK | 0600}}),
                                    "link o file speciale: disco"},
                        HostileCase{"Fifo", withPlant({{.name = "abcdefghjk/tubo", .mode = S_IFIFO | 0600}}),
                                    "link o file speciale: tubo"},
                        HostileCase{"TwoTopFolders",
                                    [](const PlantStore& store, const std::string& id) {
                                        std::vector<RawMember> members = plantMembers(store, id, id);
                                        // The second copy is valid in itself and also has a name
                                        // of ten lower-case letters, so the number of top folders
                                        // is what gets it refused.
                                        std::vector<RawMember> other = plantMembers(store, id, "mnpqrstuvw");
                                        members.insert(members.end(), other.begin(), other.end());
                                        return members;
                                    },
                                    "contenuto non ammesso: [\"abcdefghjk\", \"mnpqrstuvw\"]"},
                        HostileCase{"UpperCaseFolder",
                                    [](const PlantStore& store, const std::string& id) {
                                        // Three letters change case and nothing else, so the
                                        // folder's name alone decides.
                                        return plantMembers(store, id, "ABCdefghjk");
                                    },
                                    "contenuto non ammesso: [\"ABCdefghjk\"]"},
                        HostileCase{"OnlyPicture",
                                    [](const PlantStore&, const std::string&) {
                                        return std::vector<RawMember>{{.name = "regalo.png", .data = "png"}};
                                    },
                                    "contenuto non ammesso: [\"regalo.png\"]"},
                        HostileCase{"DeclaredTooLarge",
                                    withPlant({{.name = "grande", .data = "x", .declaredSize = 700000}}),
                                    "più di 600 MB estratti",
                                    {.extractedBytes = 500000}},
                        HostileCase{"BombDeclaredSmall",
                                    withPlant({{.name = "bomba",
                                                .data = std::string(3000000, '\0'),
                                                .deflate = true,
                                                .declaredSize = 10}}),
                                    "più di 600 MB estratti",
                                    {.extractedBytes = 1000000}},
                        HostileCase{
                            "NulInName",
                            withPlant({{.name = std::string("abcdefghjk/x\0/../../y", 21), .data = "x"}}),
                            "percorso non ammesso nello zip"},
                        HostileCase{"Empty",
                                    [](
                                        const PlantStore&,
                                        const std::string&) { return std::vector<RawMember>{}; },
                                    "zip non leggibile"},
                        HostileCase{
                            "NoHistory",
                            [](const PlantStore&, const std::string& id) {
                                // The paths are acceptable here, so the refusal comes later, when
                                // the plant is read, and the message carries the id.
                                return std::vector<RawMember>{{.name = id + "/", .mode = S_IFDIR | 0755},
                                                              {.name = id + "/pianta.json", .data = "{}"}};
                            },
                            "pianta abcdefghjk non leggibile"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST_F(GiftPackageTest, ARecordOfALaterFormatIsRefused) {
    test::writeFutureSnapshot(sender, id);
    // Done after the snapshot is written and before packing, so nothing from storia can reach the
    // receiver.
    std::filesystem::remove_all(*sender.folder(id) / "storia");
    LogLines lines;
    // zipOf checks that packing worked, so the refusal belongs to unpack.
    EXPECT_FALSE(unpack(zipOf(std::nullopt), receiverDir));
    EXPECT_EQ(lines.all().back(), "regalo rifiutato: pianta abcdefghjk non leggibile");
    expectReceiverUntouched();
}

TEST_F(GiftPackageTest, BytesThatAreNoZipAreUnreadable) {
    // The first four bytes are the signature of a zip's local header, so looking at the start of
    // the file is not enough to recognise this one.
    std::ofstream(root / "rotto.zip", std::ios::binary) << "PK\x03\x04 non è uno zip";
    LogLines lines;
    EXPECT_FALSE(unpack(root / "rotto.zip", receiverDir));
    EXPECT_EQ(lines.all().back(), "regalo rifiutato: zip non leggibile");
    expectReceiverUntouched();
}

TEST_F(GiftPackageTest, AHundredThousandEmptyEntriesAreTooMany) {
    const std::filesystem::path zip = root / "molte.zip";
    // Written with libarchive because writeRawZip keeps 16 bits of the member count: 100000 would
    // become 34464.
    struct archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    ASSERT_EQ(archive_write_open_filename(writer, zip.c_str()), ARCHIVE_OK);
    archive_entry* entry = archive_entry_new();
    for (int i = 0; i < 100000; ++i) {
        // One entry object serves the whole loop; clearing it keeps fields from the previous round
        // out of the next header.
        archive_entry_clear(entry);
        archive_entry_set_pathname(entry, (id + "/" + std::to_string(i)).c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // With size zero the header is the whole entry and no data call has to follow.
        archive_entry_set_size(entry, 0);
        ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
    }
    archive_entry_free(entry);
    // Closing writes the central directory, so it must happen before unpack opens the file.
    archive_write_close(writer);
    archive_write_free(writer);
    LogLines lines;
    EXPECT_FALSE(unpack(zip, receiverDir));
    EXPECT_EQ(lines.all().back(), "regalo rifiutato: troppe voci nello zip");
    expectReceiverUntouched();
}

}  // namespace
}  // namespace verdany
