/*
 * Checks how a history record becomes bytes and comes back: raw deflate streams, record text,
 * numbered file names and files replaced whole. Round trips run through HistoryCodec::unzip and,
 * where streams must suit other readers, through zlib's own inflate, so an encoder and decoder
 * sharing a mistake cannot pass by agreeing with each other. Refusals are compared as text through
 * corruptText, which holds the copying unzip and the one filling a reused Room to the same
 * messages. Generated inputs come from fixed formulas and seeds, so a failure repeats.
 */
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include <gtest/gtest.h>

#include "core/decoding_error.h"
#include "store/file_io.h"
#include "store/history_codec.h"
#include "store/history_delta.h"
#include "store/history_file.h"
#include "store_test_support.h"

namespace verdany {
namespace {

using nlohmann::json;
using test_support::LogCapture;
using test_support::TempDir;

// Only HistoryDelta::Corrupt is turned into text; an exception of another type leaves the helper
// and fails the test. An action that throws nothing gives "(no error)", so a refusal that stops
// happening shows up in the comparison.
std::string corruptText(const std::function<void()>& action) {
    try {
        action();
    } catch (const HistoryDelta::Corrupt& error) {
        return error.description();
    }
    return "(no error)";
}

TEST(HistoryCodecTest, RawDeflateRoundTripsAcrossManyOutputBuffers) {
    std::string big;
    // The numbers run 0, 7919, 5831 and so on, repeating after 10007 steps, which makes about
    // 244,000 bytes. The largest product, 49999 * 7919, still fits in a 32-bit int.
    for (int i = 0; i < 50000; ++i) big += std::to_string(i * 7919 % 10007) + ",";
    for (const std::string& bytes : {std::string(), std::string("{}"), big}) {
        const std::string zipped = HistoryCodec::zip(bytes);
        // Holds for the empty string too: its stream still needs a final block, since unzip
        // refuses zero bytes as truncated.
        ASSERT_FALSE(zipped.empty());
        EXPECT_EQ(HistoryCodec::unzip(zipped, HistoryCodec::maxUnzipped), bytes);
    }
    // No zlib header: the stream starts straight with a deflate block.
    const std::string zipped = HistoryCodec::zip("{\"a\":1}");
    // 0x78 is the usual first byte of a zlib header with a 32 KiB window.
    EXPECT_NE(static_cast<unsigned char>(zipped[0]), 0x78);
}

// What zlib's streaming inflater, the reader of older versions, makes of a raw DEFLATE stream.
std::string zlibInflate(const std::string& zipped, size_t size) {
    z_stream zs{};
    // Negative window bits make zlib expect raw deflate, with no header and no checksum. EXPECT is
    // used because ASSERT returns without a value, which a function returning a string does not
    // allow.
    EXPECT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
    // The spare byte lets a stream that yields more than expected show up as a longer result, and
    // keeps the buffer from being empty when size is 0.
    std::string out(size + 1, '\0');
    // zlib declares next_in without const by default, but inflate only reads from it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zipped.data()));
    zs.avail_in = static_cast<uInt>(zipped.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    // All input and enough output are given at once, so a sound stream ends in this single call; a
    // truncated one gives a status other than Z_STREAM_END.
    const int status = inflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    inflateEnd(&zs);
    EXPECT_EQ(status, Z_STREAM_END);
    return out;
}

// Bytes that do not compress.
std::string noiseOf(size_t size, uint64_t seed) {
    // The standard fixes this engine's output for a given seed, so the same noise is made on each
    // platform.
    std::mt19937_64 random(seed);
    std::string noise(size, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    return noise;
}

// A record's text of 20,000 small nodes, which compresses well.
std::string recordOfManyNodes() {
    std::string record = "{\"nodes\":[";
    for (int i = 0; i < 20000; ++i) record += "{\"id\":" + std::to_string(i) + ",\"width\":1.25},";
    // The empty object takes up the comma left by the last node, which keeps the text valid JSON
    // with 20,001 elements.
    record += "{}]}";
    return record;
}

TEST(HistoryCodecTest, EveryInflaterReadsWhatIsZipped) {
    const std::string noise = noiseOf(300000, 11);
    const std::string record = recordOfManyNodes();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"one byte", "x"},
        {"a record that compresses well", record},
        {"bytes that do not compress", noise},
        // Output a thread does not keep room for, with more after it.
        {"a longer run than a thread keeps room for", std::string(20'000'000, 'b')},
        {"a long run of one byte", std::string(5'000'000, 'a')},
    };
    // One room for all, as a reader keeps it: shorter streams follow longer ones into it.
    HistoryCodec::Room room;
    // The 5,000,000-byte run is read into the room right after the 20,000,000-byte one, so a
    // result that kept the earlier length or its leftover bytes would differ.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zipped = HistoryCodec::zip(c.bytes);
        EXPECT_EQ(HistoryCodec::unzip(zipped, HistoryCodec::maxUnzipped), c.bytes);
        EXPECT_EQ(zlibInflate(zipped, c.bytes.size()), c.bytes);
        EXPECT_EQ(HistoryCodec::unzip(zipped, HistoryCodec::maxUnzipped, room), c.bytes);
    }
}

// Pieces compressed apart, joined in their order, are one stream of their joined text to any inflater.
TEST(HistoryCodecTest, PiecesZippedApartJoinIntoOneStreamThatEveryInflaterReads) {
    const std::string noise = noiseOf(200000, 5);
    const std::string record = recordOfManyNodes();
    const struct {
        const char* name;
        std::vector<std::string> pieces;
    } cases[] = {
        {"one piece", {record}},
        {"a record cut mid-word", {record.substr(0, 1001), record.substr(1001, 70000), record.substr(71001)}},
        {"text that repeats across the cut", {record, record}},
        {"bytes that do not compress between texts", {record, noise, record}},
        {"an empty piece between two", {"ab", "", "cd"}},
        {"an empty last piece", {record, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string zipped, joined;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const std::string& piece = c.pieces[i];
            // The buffer is sized by the upper bound zipRoom gives, but only the bytes zipPiece
            // reports are appended; the unused tail would damage the joined stream.
            std::string room(HistoryCodec::zipRoom(piece.size()), '\0');
            // Only the last piece is told to end the stream. For "ab", "", "cd" the flags are
            // false, false, true; if an earlier piece ended it, an inflater would stop there and
            // return "ab" alone.
            const size_t size =
                HistoryCodec::zipPiece(piece, i + 1 == c.pieces.size(), room.data(), room.size());
            // An empty piece must produce bytes as well: when it comes last, it carries the end of
            // the stream.
            ASSERT_GT(size, 0u) << "piece " << i;
            zipped.append(room, 0, size);
            joined += piece;
        }
        EXPECT_EQ(HistoryCodec::unzip(zipped, HistoryCodec::maxUnzipped), joined);
        EXPECT_EQ(zlibInflate(zipped, joined.size()), joined);
    }
}

TEST(HistoryCodecTest, UnzipRefusesOversizedTruncatedAndDamagedStreams) {
    const std::string zeros(3 * 65536 + 5, '\0');
    const std::string zipped = HistoryCodec::zip(zeros);
    // The limit is inclusive: 196,613 zeros pass with a limit of exactly 196,613, while 100,000 is
    // refused below.
    EXPECT_EQ(HistoryCodec::unzip(zipped, zeros.size()), zeros);
    EXPECT_EQ(corruptText([&] { HistoryCodec::unzip(zipped, 100000); }), "decompresso oltre 100000 byte");
    EXPECT_EQ(corruptText([&] { HistoryCodec::unzip(zipped.substr(0, zipped.size() / 2), 1 << 20); }),
              "dati compressi troncati");
    // Empty input counts as truncated, not as an empty text, because no final block was ever seen.
    EXPECT_EQ(corruptText([&] { HistoryCodec::unzip("", 1 << 20); }), "dati compressi troncati");
    // The low bits of 0xff announce a final block of the reserved type 3, which no deflate stream
    // may use. Only the start of the message is compared, so what follows it may vary.
    EXPECT_EQ(corruptText([&] {
                  HistoryCodec::unzip(std::string("\xff\xff\xff\xff", 4), 1 << 20);
              }).rfind("dati compressi non validi", 0),
              0u);
}

// A room that already holds a longer text refuses a bad stream as the copying unzip does.
TEST(HistoryCodecTest, UnzipIntoARoomRefusesWhatTheCopyingUnzipRefuses) {
    const std::string zeros(3 * 65536 + 5, '\0');
    const std::string zipped = HistoryCodec::zip(zeros);
    const struct {
        const char* name;
        std::string bytes;
        size_t limit;
    } cases[] = {
        {"past the limit", zipped, 100000},
        {"truncated", zipped.substr(0, zipped.size() / 2), 1 << 20},
        {"empty", "", 1 << 20},
        {"damaged", std::string("\xff\xff\xff\xff", 4), 1 << 20},
    };
    HistoryCodec::Room room;
    const std::string longer = recordOfManyNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first puts about 509,000 good bytes into the room, so the bad stream meets
        // old contents, and from the second round on this also proves that the room works again
        // after a refusal.
        ASSERT_EQ(HistoryCodec::unzip(HistoryCodec::zip(longer), HistoryCodec::maxUnzipped, room), longer);
        const std::string copying = corruptText([&] { HistoryCodec::unzip(c.bytes, c.limit); });
        EXPECT_NE(copying, "(no error)");
        EXPECT_EQ(corruptText([&] { HistoryCodec::unzip(c.bytes, c.limit, room); }), copying);
    }
    // After the last refusal the room must still yield a shorter text, without remains of the
    // longer one.
    EXPECT_EQ(HistoryCodec::unzip(zipped, zeros.size(), room), zeros);
}

TEST(HistoryCodecTest, FileNamesParseOnlyInTheirOneForm) {
    EXPECT_EQ(HistoryFile::name(1, HistoryKind::start, false), "000001-inizio.json.z");
    EXPECT_EQ(HistoryFile::name(2, HistoryKind::cycle, true), "000002-ciclo.delta.z");
    // Six digits are a minimum width, not a limit, so a seventh digit is kept. File names
    // therefore do not sort by number as text.
    EXPECT_EQ(HistoryFile::name(1234567, HistoryKind::afterCut, false), "1234567-dopo.json.z");

    struct Row {
        const char* name;
        bool parses;
        int64_t seq;
        HistoryKind kind;
        bool delta;
    };
    // Reading is looser than writing on zero padding and leading dashes, so "7-ciclo.json.z" is
    // number 7, but a doubled dash in the middle, an extra part or a leading dot is refused. Rows
    // that do not parse leave their other fields zeroed, as these are not looked at.
    const Row rows[] = {
        {"7-ciclo.json.z", true, 7, HistoryKind::cycle, false},
        {"000003-prima.delta.z", true, 3, HistoryKind::beforeCut, true},
        {"000009-salvato.json.z", true, 9, HistoryKind::saved, false},
        {"--000004-dopo.json.z", true, 4, HistoryKind::afterCut, false},
        {"000003-foo.json.z", false},
        {"000003.json.z", false},
        {"abc-ciclo.json.z", false},
        {"000003-ciclo.json", false},
        {"000003--ciclo.json.z", false},
        {"000003-ciclo-x.json.z", false},
        {".000003-ciclo.json.z", false},
        {".000003-ciclo.json.z.123-4.tmp", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto file = HistoryFile::parse(std::filesystem::path("/x/storia") / row.name);
        ASSERT_EQ(file.has_value(), row.parses);
        // A refused name has no value to look into, so the field checks below would dereference an
        // empty optional.
        if (!file) continue;
        EXPECT_EQ(file->seq, row.seq);
        EXPECT_EQ(file->kind, row.kind);
        EXPECT_EQ(file->delta, row.delta);
    }
}

TEST(HistoryCodecTest, ListingSortsByNumberAndSkipsOtherNames) {
    TempDir dir;
    // Asked before the folder is created here: the listing must come back empty instead of
    // throwing.
    EXPECT_TRUE(HistoryFile::all(dir.path()).empty());
    std::filesystem::create_directories(HistoryFile::dir(dir.path()));
    // As text "2-dopo" would come after "000010-ciclo"; by number it comes before, giving 1, 2,
    // 10.
    for (const char* name :
         {"000010-ciclo.delta.z", "2-dopo.json.z", "000001-inizio.json.z", "note.txt", "000003-foo.json.z"})
        std::ofstream(HistoryFile::dir(dir.path()) / name) << "x";
    std::vector<int64_t> seqs;
    for (const HistoryFile& file : HistoryFile::all(dir.path())) seqs.push_back(file.seq);
    EXPECT_EQ(seqs, (std::vector<int64_t>{1, 2, 10}));
}

TEST(HistoryCodecTest, SnapshotIsTheSortedHeadWithTheModelLastAndUnchanged) {
    const GrowthModel model = test_support::makeModel(5);
    const std::string modelText = test_support::encoded(model);
    const std::string bytes =
        HistoryCodec::record(HistoryKind::afterCut, 12.5, 3, "medio", CutTool::shears, modelText);
    // The keys are in alphabetical order except for the model, whose text is inserted byte for
    // byte at the end. A change to this layout changes the bytes of stored records.
    EXPECT_EQ(bytes,
              R"({"cycle":3,"date":12.5,"format":2,"kind":"dopo","pot":"medio","tool":"forbici","model":)" +
                  modelText + "}");
    const HistoryRecord record = HistoryCodec::decode(bytes);
    EXPECT_EQ(record.format, 2);
    EXPECT_EQ(record.historyKind(), HistoryKind::afterCut);
    EXPECT_EQ(record.cutTool(), CutTool::shears);
    EXPECT_EQ(record.date, 12.5);
    EXPECT_EQ(record.cycle, 3);
    EXPECT_EQ(record.pot, "medio");
    EXPECT_EQ(record.model.encode(), model.encode());

    // Without a tool the key is left out, not written as null, and a whole date still prints as
    // 1.0.
    const std::string plain = HistoryCodec::record(HistoryKind::cycle, 1, 0, "p", std::nullopt, "{}");
    EXPECT_EQ(plain, R"({"cycle":0,"date":1.0,"format":2,"kind":"ciclo","pot":"p","model":{}})");
}

TEST(HistoryCodecTest, RecordsOfANewerFormatAreLoggedAndUsedWhileBrokenOnesFail) {
    LogCapture log;
    json tree = json::parse(HistoryCodec::record(HistoryKind::cycle, 1, 4, "p", std::nullopt,
                                                 test_support::encoded(test_support::makeModel(3))));
    // Both the format number and the kind are unknown here, and the record is still decoded: the
    // raw kind is kept as text while historyKind() comes back empty.
    tree["format"] = 3;
    tree["kind"] = "futuro";
    const HistoryRecord record = HistoryCodec::decode(tree.dump());
    EXPECT_EQ(record.format, 3);
    EXPECT_EQ(record.kind, "futuro");
    EXPECT_FALSE(record.historyKind());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"storia: formato 3, più nuovo di questa versione (2)"});

    // Each copy breaks one field of the format 3 tree, so a newer format does not excuse a missing
    // key, a string in place of a number or a broken model.
    json missing = tree;
    missing.erase("pot");
    EXPECT_THROW(HistoryCodec::decode(missing.dump()), DecodingError);
    json wrong = tree;
    wrong["cycle"] = "4";
    EXPECT_THROW(HistoryCodec::decode(wrong.dump()), DecodingError);
    json badModel = tree;
    badModel["model"]["nodes"] = 5;
    EXPECT_THROW(HistoryCodec::decode(badModel.dump()), DecodingError);
    // Text that is no JSON surfaces as the parser's own exception, while nesting that is too deep
    // is reported as Corrupt; callers have to expect both besides DecodingError.
    EXPECT_THROW(HistoryCodec::decode("{\"format\":"), json::parse_error);
    EXPECT_EQ(corruptText([] {
                  HistoryCodec::decode(std::string(2000, '[') + std::string(2000, ']'));
              }).rfind("JSON annidato oltre", 0),
              0u);
}

TEST(HistoryCodecTest, AtomicWritesReplaceWholeFilesAndLeaveNoTemporaries) {
    TempDir dir;
    const auto path = dir.path() / "attuale.json.z";
    file_io::writeAtomically(path, "old");
    file_io::writeAtomically(path, "new bytes");
    EXPECT_EQ(file_io::readFile(path, 100).bytes, "new bytes");
    // A file of 9 bytes against a limit of 3 is reported by status, not cut to 3 bytes.
    EXPECT_EQ(file_io::readFile(path, 3).status, file_io::ReadResult::Status::tooLarge);
    EXPECT_EQ(file_io::readFile(dir.path() / "none", 3).status, file_io::ReadResult::Status::missing);
    EXPECT_EQ(file_io::readFile(dir.path(), 3).status, file_io::ReadResult::Status::unreadable);
    // A missing parent folder is not created; the write throws.
    EXPECT_THROW(file_io::writeAtomically(dir.path() / "no" / "such", "x"), std::system_error);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    // The one entry is the target itself, so neither the two finished writes nor the failed one
    // left anything beside it.
    EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace verdany
