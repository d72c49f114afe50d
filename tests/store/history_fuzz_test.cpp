/*
 * Builds a small real history on disk, damages it in random ways and checks that the decompressor,
 * the reader, the writer's `latest` and `apply` either succeed or fail with an expected exception
 * type. `SampleHistory` supplies valid records both compressed and as JSON text, and `Mutator`
 * derives damaged input from them at three depths: raw bytes, JSON text and parsed trees. Each
 * test has its own `Mutator` with a fixed seed, so a run repeats the same inputs. Most rounds have
 * no expected value: a wrong exception type, an exceeded limit or a failed round trip is what
 * makes a test fail.
 */
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/decoding_error.h"
#include "store/file_io.h"
#include "store/history_codec.h"
#include "store/history_delta.h"
#include "store/history_file.h"
#include "store/history_reader.h"
#include "store/history_writer.h"
#include "store_test_support.h"

// Random bytes and random mutations of real records fed to the decompressor, the reader and `apply`.
// Short by default; VERDANY_FUZZ_ITERATIONS runs it longer.
namespace verdany {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plain writes: the fuzzing needs no flush to the disk.
void put(const fs::path& url, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a reader opens it.
    std::ofstream(url, std::ios::binary | std::ios::trunc) << bytes;
}

int iterations() {
    // `atoi` gives 0 for text that is not a number, and the `max` turns that and negatives into 1,
    // so the loops run at least once. Unset means 100, which the tests scale: 1000 inputs for the
    // decompressor, 400 for `apply`.
    if (const char* text = std::getenv("VERDANY_FUZZ_ITERATIONS")) return std::max(1, std::atoi(text));
    return 100;
}

// All draws come from one generator, so adding or removing a draw anywhere changes every later
// input of that test.
class Mutator {
public:
    explicit Mutator(uint64_t seed) : rng_(seed) {}

    // Uniform in 0 to n - 1. The zero case is needed because n - 1 would wrap around to the
    // largest `size_t`.
    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    std::string randomBytes(size_t maxLength) {
        std::string bytes(below(maxLength + 1), '\0');
        for (char& c : bytes) c = static_cast<char>(below(256));
        return bytes;
    }

    std::string mutateBytes(std::string bytes) {
        // One to four edits, each working on the result of the one before. An edit may empty the
        // string, so the cases that need an existing byte check for that first.
        const size_t steps = 1 + below(4);
        for (size_t s = 0; s < steps; ++s) {
            switch (below(6)) {
                case 0:
                    if (!bytes.empty()) bytes[below(bytes.size())] ^= static_cast<char>(1 << below(8));
                    break;
                case 1:
                    if (!bytes.empty()) bytes[below(bytes.size())] = static_cast<char>(below(256));
                    break;
                case 2:
                    // Only ever shortens: the new length is between 0 and the present size.
                    bytes.resize(below(bytes.size() + 1));
                    break;
                case 3:
                    bytes.insert(below(bytes.size() + 1), randomBytes(16));
                    break;
                case 4:
                    if (!bytes.empty()) {
                        const size_t at = below(bytes.size());
                        // Copies up to 63 bytes from one place to another. `substr` stops at the
                        // end of the string and returns a copy, so inserting into the same string
                        // is fine.
                        bytes.insert(below(bytes.size() + 1), bytes.substr(at, below(64)));
                    }
                    break;
                case 5:
                    if (!bytes.empty()) bytes.erase(below(bytes.size()), below(32));
                    break;
            }
        }
        return bytes;
    }

    json randomValue() {
        // Kept as text so that the parser picks each number's type, as it does for a file. Besides
        // plain values there are integers at the edges of 64 bits and objects with the keys that
        // deltas use, which get further into `apply` than arbitrary JSON would.
        static const char* const palette[] = {
            "0",
            "-1",
            "3",
            "4611686018427387904",
            "-9223372036854775808",
            "18446744073709551615",
            "1.5",
            "-0.0",
            "1e308",
            "\"x\"",
            "\"1\"",
            "\"-\"",
            "true",
            "false",
            "null",
            "[]",
            "{}",
            "[[1,2]]",
            "[[0,5],[9]]",
            R"({"=":1})",
            R"({"o":{}})",
            R"({"o":{"a":{"=":[]}},"-":["b",1]})",
            R"({"ids":[[0,3]],"+":[{"id":0}]})",
            R"({"ids":[[1,9223372036854775807]]})",
            R"({"a":{"0":{"=":1}},"n":1})",
            R"({"a":{"99":{"o":{}}},"n":100})",
            R"({"a":{},"n":1099511627776})",
            R"({"c":{"1":{"=":2}},"ids":[[1,1]]})",
            R"([{"id":1},{"id":1.0}])",
        };
        return json::parse(palette[below(std::size(palette))]);
    }

    // Replaces, removes or copies one random member somewhere in the tree.
    void mutateTree(json& tree, int depth = 0) {
        // A scalar or empty container has no member to pick, so it is replaced whole. The 0.25
        // chance ends the descent early at any level, the root included, and the depth bound ends
        // it in deep trees.
        if ((!tree.is_object() && !tree.is_array()) || tree.empty() || depth > 12 || chance(0.25)) {
            tree = randomValue();
            return;
        }
        auto it = tree.begin();
        // `advance` works for arrays and objects alike, while `+` on a json object's iterator
        // throws.
        std::advance(it, static_cast<long>(below(tree.size())));
        // Of the calls that get here, 10% erase, 9% (0.9 × 0.1) append a copy to an array or add a
        // key to an object, and the remaining 81% go one level down.
        if (chance(0.1)) {
            tree.erase(it);
        } else if (chance(0.1) && tree.is_array()) {
            tree.push_back(*it);
        } else if (chance(0.1) && tree.is_object()) {
            tree["zz" + std::to_string(below(3))] = randomValue();
        } else {
            mutateTree(*it, depth + 1);
        }
    }

private:
    std::mt19937_64 rng_;
};

// A small real history: one full record and five deltas, and the snapshot.
struct SampleHistory {
    // Must stay declared before `folder`, whose initializer calls `dir.path()`.
    test_support::TempDir dir;
    fs::path folder = dir.path() / "plant";
    std::vector<std::string> texts;  // each file's JSON, as written
    std::vector<std::string> zipped;

    SampleHistory() {
        GrowthModel model = test_support::makeModel(6, 99);
        // All 64 bits set, 18446744073709551615: beyond a signed 64-bit integer and not exact as a
        // double, so the records carry an integer that must stay unsigned.
        model.rng.state = ~uint64_t{0};
        HistoryWriter writer(folder);
        for (int i = 0; i < 6; ++i) {
            writer.append(i == 0 ? HistoryKind::start : HistoryKind::cycle, model, "medio", std::nullopt,
                          1000 + i);
            test_support::advance(model);
        }
        for (const HistoryFile& file : writer.files()) {
            // `zipped[i]` and `texts[i]` belong to the same file, in the order of
            // `writer.files()`; the tests restore and mutate files by that index.
            zipped.push_back(file_io::readFile(file.url, 1 << 20).bytes);
            texts.push_back(HistoryCodec::unzip(zipped.back(), HistoryCodec::maxUnzipped));
        }
    }
};

TEST(HistoryFuzzTest, TheDecompressorNeverPassesItsLimit) {
    SampleHistory history;
    Mutator m(1);
    std::vector<std::string> corpus = history.zipped;
    // 300000 bytes unpacked is above the limit of 262144, so mutations of this entry also try the
    // path that has to stop.
    corpus.push_back(HistoryCodec::zip(std::string(300000, 'v')));
    constexpr size_t limit = 256 * 1024;
    for (int i = 0; i < iterations() * 10; ++i) {
        const std::string input =
            i % 3 == 0 ? m.randomBytes(512) : m.mutateBytes(corpus[m.below(corpus.size())]);
        // `Corrupt` is an accepted outcome; an exception of another type leaves the test body and
        // fails the test.
        try {
            EXPECT_LE(HistoryCodec::unzip(input, limit).size(), limit);
        } catch (const HistoryDelta::Corrupt&) {
        }
    }
    // A small file that unpacks to far more than the limit stops at the limit.
    const std::string bomb = HistoryCodec::zip(std::string(8 * 1024 * 1024, '\0'));
    EXPECT_LT(bomb.size(), 64 * 1024u);
    EXPECT_THROW(HistoryCodec::unzip(bomb, 1024 * 1024), HistoryDelta::Corrupt);
}

TEST(HistoryFuzzTest, TheReaderReportsMutatedFilesAsErrors) {
    SampleHistory history;
    Mutator m(2);
    const std::vector<HistoryFile> files = HistoryFile::all(history.folder);
    ASSERT_EQ(files.size(), 6u);
    for (int i = 0; i < iterations(); ++i) {
        const size_t k = m.below(files.size());
        std::string bytes;
        // Each kind of damage gets past one more layer: the first hits the compressed bytes, the
        // second is compressed properly but may not parse, the third is valid JSON with the wrong
        // content.
        switch (i % 3) {
            case 0:
                bytes = m.mutateBytes(history.zipped[k]);
                break;
            case 1:
                bytes = HistoryCodec::zip(m.mutateBytes(history.texts[k]));
                break;
            default: {
                json tree = json::parse(history.texts[k]);
                m.mutateTree(tree);
                bytes = HistoryCodec::zip(tree.dump());
            }
        }
        // Written before the reader is made, and a new reader is made each round, so nothing read
        // in an earlier round can hide the damage.
        put(files[k].url, bytes);
        // Trees for every record; the whole record, its model decoded, for the damaged one.
        HistoryReader reader(files);
        // Records after `k` are read too, since a delta depends on earlier records. With `k` = 2,
        // the failure may also show up at 3, 4 or 5. A mutated record that still reads is
        // accepted.
        for (size_t j = 0; j < files.size(); ++j) {
            try {
                if (j == k) {
                    reader.read(j);
                } else {
                    reader.tree(j);
                }
            } catch (const HistoryDelta::Corrupt&) {
            } catch (const DecodingError&) {
            } catch (const json::parse_error&) {
            } catch (const std::exception& error) {
                // `ADD_FAILURE` does not leave the function, so the loop still gets to restore the
                // file.
                ADD_FAILURE() << "unexpected error type reading " << files[j].fileName() << ": "
                              << error.what();
            }
        }
        if (i % 8 == 0) {
            // The snapshot is damaged while record `k` still is, so `latest` meets both at once.
            // No `try` surrounds it: here any exception fails the test, and the result is ignored.
            put(HistoryFile::currentURL(history.folder), m.mutateBytes(history.zipped[5]));
            HistoryWriter(history.folder).latest([](const std::string&) {});
        }
        put(files[k].url, history.zipped[k]);
    }
    // Everything put back reads again.
    EXPECT_EQ(HistoryReader(files).read(5).cycle, 5);
}

TEST(HistoryFuzzTest, ApplyFailsOnlyWithCorrupt) {
    SampleHistory history;
    Mutator m(3);
    HistoryReader reader(HistoryFile::all(history.folder));
    const json base = reader.tree(2)["model"];
    const json next = reader.tree(3)["model"];
    // `diff` returns an empty optional for equal trees, so the dereference relies on `advance`
    // having changed the model between records 2 and 3.
    const json real = *HistoryDelta::diff(base, next);
    for (int i = 0; i < iterations() * 4; ++i) {
        // Every fourth delta is a bare palette value, left unmutated by the loop below; the others
        // are the real delta with one to three mutations on top of each other.
        json delta = i % 4 == 0 ? m.randomValue() : real;
        const size_t steps = 1 + m.below(3);
        for (size_t s = 0; s < steps && i % 4 != 0; ++s) m.mutateTree(delta);
        std::optional<json> start;
        // Every fifth round has no start at all. At `i` = 7 a mutated real delta meets a random
        // start, and at `i` = 28 both are palette values.
        if (i % 5 != 0) start = i % 7 == 0 ? m.randomValue() : base;
        try {
            const json result = HistoryDelta::apply(start, delta);
            // Whatever applies must also diff and apply back to itself.
            if (start) {
                const auto again = HistoryDelta::diff(*start, result);
                // An empty `again` means that `diff` saw no change, and then the start itself has
                // to equal the result.
                EXPECT_EQ(again ? HistoryDelta::apply(*start, *again) : *start, result);
            }
        } catch (const HistoryDelta::Corrupt&) {
        }
    }
}

}  // namespace
}  // namespace verdany
