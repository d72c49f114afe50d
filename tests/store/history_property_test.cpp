#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/light_field.h"
#include "store/file_io.h"
#include "store/history_codec.h"
#include "store/history_delta.h"
#include "store/history_file.h"
#include "store/history_reader.h"
#include "store/history_writer.h"
#include "store/json_text.h"
#include "store/model_delta.h"
#include "store_test_support.h"

// Random plants of every species under random growth, cuts and care, written by the history writer and
// by the writer of JSON trees it replaced, which this file keeps as the reference: every file must be
// the same text, and every record must read back as the trees read it. VERDANY_PROPERTY_ROUNDS runs it
// longer.
namespace verdany {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

int rounds() {
    if (const char* text = std::getenv("VERDANY_PROPERTY_ROUNDS")) return std::max(1, std::atoi(text));
    return 1;
}

// The history writer as it was written with JSON trees: the model's text parsed, rounded, diffed
// against the previous rounded tree and printed.
class TreeWriter {
public:
    explicit TreeWriter(fs::path folder) : folder_(std::move(folder)), files_(HistoryFile::all(folder_)) {
        for (auto it = files_.rbegin(); it != files_.rend() && it->delta; ++it) ++sinceFull_;
    }

    void append(HistoryKind kind, const std::string& model, int64_t cycle, const std::string& pot,
                std::optional<CutTool> tool, double date) {
        const std::string current =
            HistoryCodec::zip(HistoryCodec::record(kind, date, cycle, pot, tool, model));
        fs::create_directories(folder_);
        file_io::writeAtomically(HistoryFile::currentURL(folder_), current);
        if (kind == HistoryKind::saved) return;
        const int64_t seq = (files_.empty() ? 0 : files_.back().seq) + 1;
        json tree = HistoryDelta::rounded(json_text::parse(model));
        const bool mayDelta = sinceFull_ + 1 <= HistoryWriter::fullEvery - 1;
        if (!base_ && !files_.empty() && files_.back().kind != HistoryKind::saved && mayDelta) {
            try {
                json last = HistoryReader(files_).tree(files_.size() - 1);
                if (auto it = last.find("model"); it != last.end())
                    base_ = Base{files_.back().seq, HistoryDelta::rounded(std::move(*it))};
            } catch (const std::exception&) {
            }
        }
        json record = json::object();
        record["format"] = HistoryRecord::currentFormat;
        record["kind"] = toString(kind);
        record["date"] = date;
        record["cycle"] = cycle;
        record["pot"] = pot;
        if (tool) record["tool"] = toString(*tool);
        const bool delta = base_ && !files_.empty() && base_->seq == files_.back().seq && mayDelta;
        if (delta) {
            record["base"] = base_->seq;
            auto change = HistoryDelta::diff(base_->tree, tree);
            record["delta"] = change ? std::move(*change) : json{{"o", json::object()}};
        } else {
            record["model"] = tree;
        }
        const fs::path dir = HistoryFile::dir(folder_);
        fs::create_directories(dir);
        const fs::path url = dir / HistoryFile::name(seq, kind, delta);
        file_io::writeAtomically(url, HistoryCodec::zip(record.dump()));
        if (!files_.empty() && files_.back().kind == HistoryKind::saved) {
            fs::remove(files_.back().url);
            files_.pop_back();
        }
        files_.push_back(HistoryFile{seq, kind, url, delta});
        base_ = Base{seq, std::move(tree)};
        sinceFull_ = delta ? sinceFull_ + 1 : 0;
    }

private:
    struct Base {
        int64_t seq;
        json tree;
    };
    fs::path folder_;
    std::vector<HistoryFile> files_;
    std::optional<Base> base_;
    int64_t sinceFull_ = 0;
};

// Random growth, cuts, care and the rarer edits of a plant, one change at a time.
class Gardener {
public:
    explicit Gardener(uint64_t seed) : rng_(seed) {}

    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(rng_);
    }
    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    // Changes the plant and says what record the change makes.
    HistoryKind change(GrowthModel& m, LightField& light, std::optional<CutTool>& tool) {
        tool.reset();
        const size_t pick = below(100);
        if (pick < 40) {
            m.step(light);
            return HistoryKind::cycle;
        }
        if (pick < 60) {
            // A cut in a live node that may be cut, somewhere along the list.
            for (int attempt = 0; attempt < 20; ++attempt) {
                const auto i = static_cast<int64_t>(below(m.nodes.size()));
                if (m.nodes[static_cast<size_t>(i)].removed || m.isProtected(i)) continue;
                if (m.cut(i, uniform(0.1, 0.95)) > 0) break;
            }
            tool = chance(0.5) ? CutTool::shears : CutTool::axe;
            return HistoryKind::afterCut;
        }
        if (pick < 75) {
            m.pour(chance(0.5), uniform(0.05, 1));
            m.care.automatic = chance(0.5);
            m.care.severity = chance(0.5) ? 0 : uniform(0, 1);
            m.care.water = chance(0.1) ? 0 : m.care.water;
            return HistoryKind::cycle;
        }
        switch (below(10)) {
            case 0:
                m.viewAngle = chance(0.4) ? 0 : uniform(-3, 3);
                break;
            case 1:
                if (chance(0.5)) {
                    m.repot(uniform(50, 400));
                    m.setPotFill(uniform(0, 1.2));
                } else {
                    m.unpot();
                }
                break;
            case 2:
                m.bloomSoon(1 + static_cast<int64_t>(below(5)));
                break;
            case 3:
                m.compactIfNeeded(true);
                break;
            case 4:
                m.translate(Point{uniform(-20, 20), uniform(-5, 5)});
                break;
            case 5:
                m.setScale(uniform(0.6, 1.6));
                break;
            case 6:
                // Optional parts dropped and brought back: the removal lists of the deltas.
                for (size_t k = 0; k < 3 && !m.nodes.empty(); ++k) {
                    Node& n = m.nodes[below(m.nodes.size())];
                    if (n.tip) {
                        n.tip.reset();
                    } else {
                        n.tip = Bud{uniform(0, 6), m.cycle, true, 0.3, 0, 0.25, Vec3{0, 1, 0}, {}, 3, 1.5};
                    }
                    n.crowded = chance(0.5) ? std::optional<int64_t>(2) : std::nullopt;
                }
                m.potCrackedAt = chance(0.5) ? std::optional<int64_t>(m.cycle) : std::nullopt;
                m.bloom.reset();
                break;
            case 7:
                m.record({m.cycle, EventKind::water(), std::nullopt, uniform(0, 1)});
                m.record({m.cycle, EventKind::droughtShed(), static_cast<int64_t>(below(50)), std::nullopt});
                break;
            case 8:
                // Reals at the edges of the rounding: tiny, huge, whole, below a power of ten.
                if (!m.nodes.empty()) {
                    Node& n = m.nodes[below(m.nodes.size())];
                    const double edges[] = {0.099996, 9.5e12, 1e-7, -0.0, 3.0, 0.0005, 123.4565, 9999.99951};
                    n.dir = -edges[below(std::size(edges))];
                    if (n.tip) n.tip->light = edges[below(std::size(edges))];
                    const double width = edges[below(std::size(edges))];
                    if (width <= 1e5) n.width = width;
                }
                break;
            default:
                // Nothing changed: an empty delta.
                break;
        }
        return chance(0.2) ? HistoryKind::beforeCut : HistoryKind::cycle;
    }

private:
    std::mt19937_64 rng_;
};

std::string unzippedFile(const fs::path& url) {
    return HistoryFile::unzipped(url);
}

// Every file of both folders, as text.
void expectSameFolders(const fs::path& written, const fs::path& reference) {
    const auto ours = HistoryFile::all(written);
    const auto theirs = HistoryFile::all(reference);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(ours[i].fileName(), theirs[i].fileName());
        ASSERT_EQ(unzippedFile(ours[i].url), unzippedFile(theirs[i].url)) << ours[i].fileName();
    }
    ASSERT_EQ(unzippedFile(HistoryFile::currentURL(written)),
              unzippedFile(HistoryFile::currentURL(reference)));
}

// What reading gives: the model's text, or the error.
template <class F>
std::string outcome(F&& read) {
    try {
        return read().model.encodedText();
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

// Every record of a folder read straight into the models, in order and out of it, against the trees.
// The records from `unusual` on are in another form than the writer's, and have no stored model.
void expectRecordsReadAsTrees(const fs::path& folder, Gardener& gardener,
                              size_t unusual = std::numeric_limits<size_t>::max()) {
    const auto files = HistoryFile::all(folder);
    HistoryReader trees(files);
    HistoryReader storedModels(files);
    std::vector<std::string> expected;
    for (size_t i = 0; i < files.size(); ++i) {
        const json tree = trees.tree(i);
        expected.push_back(outcome([&] { return HistoryReader::record(tree); }));
        const std::optional<GrowthModel> model = storedModels.stored(i);
        ASSERT_EQ(model.has_value(), i < unusual) << files[i].fileName();
        if (model) {
            ASSERT_EQ(model->encodedText(), tree["model"].dump()) << files[i].fileName();
        }
    }
    HistoryReader inOrder(files);
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_EQ(outcome([&] { return inOrder.read(i); }), expected[i]) << files[i].fileName();
        if (expected[i].starts_with("error")) continue;
        const HistoryRecord record = inOrder.read(i);
        const HistoryRecord fromTree = HistoryReader::record(trees.tree(i));
        EXPECT_EQ(record.kind, fromTree.kind);
        EXPECT_EQ(record.cycle, fromTree.cycle);
        EXPECT_EQ(record.date, fromTree.date);
        EXPECT_EQ(record.pot, fromTree.pot);
        EXPECT_EQ(record.tool, fromTree.tool);
    }
    HistoryReader anyOrder(files);
    for (size_t k = 0; k < 8; ++k) {
        const size_t i = gardener.below(files.size());
        ASSERT_EQ(outcome([&] { return anyOrder.read(i); }), expected[i]) << files[i].fileName();
    }
    const std::string current = unzippedFile(HistoryFile::currentURL(folder));
    EXPECT_EQ(outcome([&] { return HistoryFile::readCurrent(folder); }),
              outcome([&] { return HistoryCodec::decodeTree(json::parse(current)); }));
}

// One plant of `species` changed at random between `records` records, written by both writers, with a
// saved state now and then and a restart of the writers after record `restart`.
void writeBoth(const Species& species, uint64_t seed, int records, int restart, const fs::path& ours,
               const fs::path& theirs) {
    Gardener gardener(seed);
    GrowthModel m(species, Point{300, 30}, seed, gardener.uniform(0.7, 1.3));
    m.care.automatic = true;
    LightField light({600, 500}, 8);
    for (int day = 0; day < 6; ++day) m.step(light);
    auto writer = std::make_unique<HistoryWriter>(ours);
    auto reference = std::make_unique<TreeWriter>(theirs);
    std::optional<CutTool> tool;
    HistoryKind kind = HistoryKind::start;
    for (int record = 0; record < records; ++record) {
        const double date = 700000000.5 + 86400.25 * record;
        writer->append(kind, m, "medio", tool, date);
        reference->append(kind, m.encodedText(), m.cycle, "medio", tool, date);
        // The snapshot is rewritten from the last one at every append.
        ASSERT_EQ(unzippedFile(HistoryFile::currentURL(ours)), unzippedFile(HistoryFile::currentURL(theirs)))
            << "record " << record;
        if (record == restart) {
            // A new writer recovers its base from the files; after a saved file it writes a full record.
            writer = std::make_unique<HistoryWriter>(ours);
            reference = std::make_unique<TreeWriter>(theirs);
        }
        kind = gardener.chance(0.06) ? HistoryKind::saved : gardener.change(m, light, tool);
    }
    expectSameFolders(ours, theirs);
    expectRecordsReadAsTrees(ours, gardener);
}

TEST(HistoryPropertyTest, RecordsOfRandomPlantsAreTheTreesTextAndReadAsTheTreesReadThem) {
    test_support::TempDir dir;
    int histories = 0;
    auto folders = [&] {
        ++histories;
        return std::pair{dir.path() / ("ours" + std::to_string(histories)),
                         dir.path() / ("theirs" + std::to_string(histories))};
    };
    for (int round = 0; round < rounds(); ++round) {
        for (const Species& species : Species::presets()) {
            SCOPED_TRACE(species.id + " round " + std::to_string(round));
            const auto [ours, theirs] = folders();
            writeBoth(species, std::hash<std::string>()(species.id) + static_cast<uint64_t>(round), 12, 6,
                      ours, theirs);
        }
        // Past the full record that comes every 30.
        SCOPED_TRACE("a long history, round " + std::to_string(round));
        const auto [ours, theirs] = folders();
        writeBoth(Species::edera(), 77 + static_cast<uint64_t>(round), 34, 31, ours, theirs);
    }
}

// A record in another form than the writer's, here the same JSON printed with spaces, is read through
// the trees wherever it is in a chain, and a writer that must recover its base from it diffs trees.
TEST(HistoryPropertyTest, RecordsInAnotherFormAreReadAndDiffedAsTrees) {
    test_support::TempDir dir;
    for (const size_t respelled : {size_t{0}, size_t{3}, size_t{6}}) {
        SCOPED_TRACE(respelled);
        const fs::path ours = dir.path() / ("ours" + std::to_string(respelled));
        const fs::path theirs = dir.path() / ("theirs" + std::to_string(respelled));
        Gardener gardener(respelled);
        GrowthModel m(Species::latifogliaB(), Point{300, 30}, 5, 1);
        LightField light({600, 500}, 8);
        for (int day = 0; day < 20; ++day) m.step(light);
        {
            HistoryWriter writer(ours);
            TreeWriter reference(theirs);
            std::optional<CutTool> tool;
            for (int record = 0; record < 7; ++record) {
                const HistoryKind kind = record == 0 ? HistoryKind::start : gardener.change(m, light, tool);
                writer.append(kind, m, "piccolo", tool, record);
                reference.append(kind, m.encodedText(), m.cycle, "piccolo", tool, record);
            }
        }
        for (const fs::path& folder : {ours, theirs}) {
            const HistoryFile file = HistoryFile::all(folder)[respelled];
            file_io::writeAtomically(file.url,
                                     HistoryCodec::zip(json::parse(unzippedFile(file.url)).dump(1)));
        }
        expectRecordsReadAsTrees(ours, gardener, respelled);
        // The newest file respelled: the next writer's base is its tree.
        HistoryWriter writer(ours);
        TreeWriter reference(theirs);
        m.step(light);
        writer.append(HistoryKind::cycle, m, "piccolo", std::nullopt, 99);
        reference.append(HistoryKind::cycle, m.encodedText(), m.cycle, "piccolo", std::nullopt, 99);
        expectSameFolders(ours, theirs);
    }
}

// The delta of two models against the tree diff of their rounded trees, and applied back, for the
// changes that growth makes rarely: a node list reordered, nodes gone from its middle, ids out of order.
TEST(HistoryPropertyTest, NodeListsInAnyOrderDiffAsTheTreesDo) {
    GrowthModel base = test_support::makeModel(300, 3);
    // `applies`: the delta has a form the stored models take; else the reader goes to the trees.
    auto check = [&](const GrowthModel& old, const GrowthModel& now, const char* name, bool applies = true) {
        SCOPED_TRACE(name);
        const json oldTree = HistoryDelta::rounded(json::parse(old.encodedText()));
        const json nowTree = HistoryDelta::rounded(json::parse(now.encodedText()));
        const std::optional<json> expected = HistoryDelta::diff(oldTree, nowTree);
        std::string text;
        ASSERT_EQ(ModelDelta::write(text, old, now), expected.has_value());
        if (!expected) return;
        ASSERT_EQ(text, expected->dump());
        GrowthModel stored = GrowthModel::blank();
        const std::string oldText = oldTree.dump();
        StoredReader full(oldText);
        full.value(stored);
        StoredReader delta(text);
        if (!applies) {
            EXPECT_THROW(ModelDelta::apply(delta, stored), StoredReader::Unusual);
            return;
        }
        ModelDelta::apply(delta, stored);
        EXPECT_EQ(stored.encodedText(), nowTree.dump());
    };
    GrowthModel same = GrowthModel::copying(base);
    check(base, same, "a copy");
    GrowthModel reversed = GrowthModel::copying(base);
    std::vector<Node> nodes = reversed.nodes.toVector();
    std::reverse(nodes.begin() + 100, nodes.begin() + 200);
    reversed.nodes = nodes;
    check(base, reversed, "a stretch reversed");
    GrowthModel thinned = GrowthModel::copying(base);
    nodes = thinned.nodes.toVector();
    for (size_t i = nodes.size(); i-- > 10;)
        if (i % 3 == 0) nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
    nodes[5].width = 77;
    thinned.nodes = nodes;
    check(base, thinned, "every third node gone and one changed");
    check(thinned, base, "and back");
    GrowthModel compacted = GrowthModel::copying(base);
    nodes = compacted.nodes.toVector();
    nodes.erase(nodes.begin() + 3, nodes.begin() + 40);
    nodes[100].width = 12;
    compacted.nodes = nodes;
    for (int64_t k = 0; k < 3; ++k) {
        Node fresh = compacted.nodes.back();
        fresh.id = compacted.nextID++;
        compacted.nodes.push_back(fresh);
    }
    check(base, compacted, "a stretch gone near the start, one changed and three new at the end");
    GrowthModel twice = GrowthModel::copying(base);
    twice.nodes.push_back(twice.nodes[4]);
    check(base, twice, "a duplicate id, by index", false);
    GrowthModel empty = GrowthModel::copying(base);
    empty.nodes.clear();
    check(base, empty, "all gone");
    check(empty, base, "all new");
    check(empty, empty, "both empty");
    GrowthModel numbers = GrowthModel::copying(base);
    for (size_t i = 0; i < 120; ++i)
        numbers.events.push_back({int64_t(i), EventKind::water(), std::nullopt, 0.5});
    check(base, numbers, "list keys past ten and a hundred");
    // The changes of a node list come in the order of their keys' texts, which interleaves the ids of
    // one, two, three and four digits.
    const GrowthModel wide = test_support::makeModel(1500, 3);
    GrowthModel thicker = GrowthModel::copying(wide);
    for (size_t i = 0; i < thicker.nodes.size(); ++i)
        if (i % 7 != 3 && i != 999) thicker.nodes[i].width += 0.5;
    check(wide, thicker, "nearly every node changed, ids of one to four digits");
}

// A delta of another writer may change a node's id in place. The trees take each node of the new order
// by its id before the change, and so does the stored model: a delta whose order names the new id is
// refused by both.
TEST(HistoryPropertyTest, ANodeWhoseIdChangesInPlaceIsOrderedByItsOldId) {
    const GrowthModel base = test_support::makeModel(120, 3);
    const json oldTree = HistoryDelta::rounded(json::parse(base.encodedText()));
    const std::string oldText = oldTree.dump();
    const int64_t last = std::ssize(base.nodes) - 1, renamed = base.nextID + 5;
    ASSERT_EQ(base.nodes.back().id, last);
    const struct {
        const char* name;
        int64_t named;  // the id by which the new order names the renamed node
        bool applies;
    } cases[] = {
        {"the order names the old id", last, true},
        {"the order names the new id", renamed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string delta = R"({"o":{"nextID":{"=":)" + std::to_string(renamed + 1) +
                                  R"(},"nodes":{"c":{")" + std::to_string(last) + R"(":{"o":{"id":{"=":)" +
                                  std::to_string(renamed) + R"(}}}},"ids":[[0,)" + std::to_string(last) +
                                  "],[" + std::to_string(c.named) + ",1]]}}}";
        GrowthModel stored = GrowthModel::blank();
        StoredReader full(oldText);
        full.value(stored);
        StoredReader reader(delta);
        if (!c.applies) {
            EXPECT_THROW(ModelDelta::apply(reader, stored), StoredReader::Unusual);
            EXPECT_THROW(HistoryDelta::apply(oldTree, json::parse(delta)), HistoryDelta::Corrupt);
            continue;
        }
        EXPECT_TRUE(ModelDelta::apply(reader, stored).whole);
        EXPECT_EQ(stored.nodes.back().id, renamed);
        EXPECT_EQ(stored.encodedText(), HistoryDelta::apply(oldTree, json::parse(delta)).dump());
    }
}

// The JSON reader keeps the last of two equal keys, the stored model's reader has no such rule: a delta
// that changes one node or one list element twice is left to the trees. With `events` events, of which
// the second and the last change.
void expectAChangeNamedTwiceLeftToTheTrees(int64_t events) {
    GrowthModel old = test_support::makeModel(300, 3);
    for (int64_t i = 0; i < events; ++i) old.events.push_back({i, EventKind::water(), std::nullopt, 0.5});
    GrowthModel now = GrowthModel::copying(old);
    now.events[1].value = 0.25;
    now.events.back().value = 0.75;
    now.nodes[4].width += 1;
    now.nodes[5].width += 1;
    std::string text;
    ASSERT_TRUE(ModelDelta::write(text, old, now));
    const json delta = json::parse(text);
    // `object`'s text in `text` with its member `key`, else its first, written twice.
    auto twice = [&](const json& object, const std::string& key = "") {
        const std::string once = object.dump();
        const auto member = key.empty() ? object.begin() : object.find(key);
        const std::string doubled =
            "{" + json(member.key()).dump() + ":" + member.value().dump() + "," + once.substr(1);
        std::string out = text;
        const size_t at = out.find(once);
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? out : out.replace(at, once.size(), doubled);
    };
    const std::string oldText = HistoryDelta::rounded(json::parse(old.encodedText())).dump();
    auto applies = [&](const std::string& deltaText) {
        GrowthModel stored = GrowthModel::blank();
        StoredReader full(oldText);
        full.value(stored);
        StoredReader reader(deltaText);
        try {
            ModelDelta::apply(reader, stored);
        } catch (const StoredReader::Unusual&) {
            return false;
        }
        return true;
    };
    EXPECT_TRUE(applies(text));
    EXPECT_FALSE(applies(twice(delta["o"]["nodes"]["c"])));
    EXPECT_FALSE(applies(twice(delta["o"]["events"]["a"])));
    EXPECT_FALSE(applies(twice(delta["o"]["events"]["a"], std::to_string(events - 1))));
}

TEST(HistoryPropertyTest, AChangeNamedTwiceIsLeftToTheTrees) {
    // The reader marks the elements of a list it changed in one word up to 64 of them, in a vector past.
    for (const int64_t events : {3, 64, 65, 200}) {
        SCOPED_TRACE(events);
        expectAChangeNamedTwiceLeftToTheTrees(events);
    }
}

}  // namespace
}  // namespace verdany
