/*
 * Takes plant models through their JSON tree and back, checking what is kept, what is left out and
 * how bad input is refused. Models come from the every-record fixture or are planted small; a test
 * encodes one, may edit the tree by key, and decodes it. The defaults, error paths and messages
 * expected here are part of the stored form, so a renamed key or changed default in the codec
 * shows up as a failure.
 */
#include <gtest/gtest.h>

#include "core/decoding_error.h"
#include "core/growth_model.h"
#include "core/model_fixture.h"
#include "core/model_json.h"

namespace verdany {
namespace {

using nlohmann::json;
using test::everyRecordModel;

// The json type keeps object keys sorted, so equal trees dump to equal strings whatever order
// encode fills them in.
std::string text(const GrowthModel& m) {
    return m.encode().dump();
}

TEST(ModelJsonTest, RoundTripKeepsEveryRecordToTheLastBit) {
    GrowthModel original = everyRecordModel();
    const std::string first = text(original);
    GrowthModel decoded = GrowthModel::decode(json::parse(first));
    EXPECT_EQ(text(decoded), first);
    EXPECT_EQ(decoded.rng.state, 0xF00DFACECAFEBEEFull);
    // Equal text can't reveal a field that encode leaves out, since it would be missing from both
    // strings; comparing the structs does so for nodes, events, bloom and care.
    EXPECT_EQ(decoded.nodes, original.nodes);
    EXPECT_EQ(decoded.events, original.events);
    EXPECT_EQ(decoded.bloom, original.bloom);
    EXPECT_EQ(decoded.care, original.care);
    EXPECT_EQ(decoded.species.id, "prunus");

    // Two models from the same stored form draw the same numbers.
    GrowthModel again = GrowthModel::decode(json::parse(first));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(decoded.rng.next(), again.rng.next());
}

TEST(ModelJsonTest, GeneratorStateAbove2To63SurvivesTextExactly) {
    // 2^63 is one past the signed 64-bit maximum, ~0 is the unsigned maximum, and 2^53 + 1 =
    // 9007199254740993 is the first whole number a double can't hold: read as a real it would
    // become 9007199254740992.
    for (uint64_t state : {uint64_t{1} << 63, ~uint64_t{0}, uint64_t{(1ull << 53) + 1}}) {
        GrowthModel m(Species::abete(), Point{0, 0}, state, 1);
        m.rng.state = state;
        const std::string encoded = text(m);
        EXPECT_NE(encoded.find(std::to_string(state)), std::string::npos);
        EXPECT_EQ(GrowthModel::decode(json::parse(encoded)).rng.state, state);
    }
}

TEST(ModelJsonTest, OptionalKeysAreWrittenOnlyWhenPresent) {
    GrowthModel m(Species::yucca(), Point{0, 0}, 1, 1);
    // A planted node carries the parts of its habit; this one has none of the optional ones.
    m.nodes.assign(1, Node{});
    // A default bud leaves dead, heading, woken, serial and force unset, and the count of five
    // keys below shows that none of them is written.
    m.nodes[0].tip = Bud{};
    json j = m.encode();
    for (const char* key : {"viewAngle", "potCrackedAt", "bloom"}) EXPECT_FALSE(j.contains(key)) << key;
    for (const char* key : {"species", "care", "nodes", "cycle", "events", "rootReserve", "base", "rng",
                            "nextID", "dead", "scale", "roots", "potBroken", "potless", "days", "paceCredit"})
        EXPECT_TRUE(j.contains(key)) << key;
    const json& node = j["nodes"][0];
    for (const char* key : {"parent", "axisChild", "crowded", "outer", "span", "sprout", "spurUntil", "ivy",
                            "z0", "z", "heading", "axisHeading", "yuccaLeaf", "yuccaRing"})
        EXPECT_FALSE(node.contains(key)) << key;
    EXPECT_EQ(node["tip"].size(), 5u);  // angle, born, light, optimal, vigor
    EXPECT_EQ(j["care"].size(), 12u);

    // A viewAngle of zero counts as absent, so a non-zero angle is needed to make its key appear.
    m.viewAngle = 0.5;
    m.potCrackedAt = 7;
    j = m.encode();
    EXPECT_EQ(j["viewAngle"], 0.5);
    EXPECT_EQ(j["potCrackedAt"], 7);
}

TEST(ModelJsonTest, MissingKeysTakeTheirDefaults) {
    GrowthModel m(Species::bonsai(), Point{3, 4}, 9, 1);
    // A stored form without days falls back to the cycle, which is why d.days is expected to be 17
    // below.
    m.cycle = 17;
    m.nodes[0].id = 5;  // ids need not be dense
    json j = m.encode();
    for (const char* key :
         {"nextID", "dead", "scale", "roots", "potBroken", "potless", "viewAngle", "days", "paceCredit"})
        j.erase(key);
    // An empty care object is accepted and filled with defaults, whereas a missing care key is an
    // error, as the table of structural errors shows.
    j["care"] = json::object();
    j["nodes"][0]["tip"]["optimal"] = 0;  // integers are accepted for real fields
    j["rootReserve"] = 2;

    GrowthModel d = GrowthModel::decode(j);
    EXPECT_EQ(d.nextID, 6);  // one past the largest id, not the node count
    EXPECT_FALSE(d.dead);
    EXPECT_EQ(d.scale, 1.0);
    EXPECT_EQ(d.roots, 0.0);
    EXPECT_FALSE(d.potBroken);
    EXPECT_FALSE(d.potless);
    EXPECT_EQ(d.viewAngle, 0.0);
    EXPECT_EQ(d.days, 17);
    EXPECT_EQ(d.paceCredit, 0.0);
    EXPECT_EQ(d.rootReserve, 2.0);
    EXPECT_EQ(d.care, Care());
    // Pins one default as a number, because the comparison with Care() would still pass if the
    // default itself changed.
    EXPECT_EQ(d.care.sinceFall, 10000);
}

TEST(ModelJsonTest, SpeciesIsFoundByIdThenByNameAndFormerName) {
    struct Row {
        json species;
        const char* expectedId;  // nullptr: decoding fails
        const char* message;
    };
    // A known id settles the species; otherwise the name is tried, so an unknown id with the name
    // Conifera still gives abete. When both fail, the message quotes the id if there is one, else
    // the name, else a question mark.
    const Row rows[] = {
        {{{"id", "latifoglia"}, {"name", "Latifoglia"}}, "latifoglia", nullptr},  // the id wins
        {{{"id", "sconosciuta"}, {"name", "Conifera"}}, "abete", nullptr},
        {{{"name", "Tappezzante"}}, "edera", nullptr},
        {{{"name", "LatifogliaB"}}, "latifoglia", nullptr},
        {{{"id", "nessuna"}, {"name", "Nessuna"}}, nullptr, "specie sconosciuta: nessuna"},
        {{{"name", "Nessuna"}}, nullptr, "specie sconosciuta: Nessuna"},
        {json::object(), nullptr, "specie sconosciuta: ?"},
    };
    const json base = GrowthModel(Species::prunus(), Point{0, 0}, 1, 1).encode();
    for (const Row& row : rows) {
        json j = base;
        j["species"] = row.species;
        if (row.expectedId) {
            EXPECT_EQ(GrowthModel::decode(j).species.id, row.expectedId) << row.species.dump();
            continue;
        }
        try {
            GrowthModel::decode(j);
            ADD_FAILURE() << "decoded " << row.species.dump();
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(e.path(), "species");
            EXPECT_STREQ(e.what(), row.message);
        }
    }
}

// Breaks a freshly encoded model with `edit` and returns how decoding failed.
DecodingError decodeFailure(const std::function<void(json&)>& edit) {
    json j = everyRecordModel().encode();
    edit(j);
    try {
        GrowthModel::decode(j);
    } catch (const DecodingError& e) {
        return e;
    }
    // Marks a decode that went through. Its kind is one that a row may expect, but no row expects
    // an empty path, so the path check still fails.
    return DecodingError(DecodingError::Kind::dataCorrupted, "", "(decoded)");
}

TEST(ModelJsonTest, StructuralErrorsNameTheirKindAndPath) {
    struct Row {
        const char* name;
        std::function<void(json&)> edit;
        DecodingError::Kind kind;
        const char* path;
    };
    using K = DecodingError::Kind;
    // A missing key is keyNotFound at the path the key would have had, null is valueNotFound, an
    // unfitting type or range is typeMismatch, and an integer that names no ivy mode is
    // dataCorrupted. The rng rows show that 1.5e19 is refused for being a real, although it lies
    // below 2^64.
    const std::vector<Row> rows{
        {"no cycle", [](json& j) { j.erase("cycle"); }, K::keyNotFound, "cycle"},
        {"no care", [](json& j) { j.erase("care"); }, K::keyNotFound, "care"},
        {"null events", [](json& j) { j["events"] = nullptr; }, K::valueNotFound, "events"},
        {"cycle as text", [](json& j) { j["cycle"] = "42"; }, K::typeMismatch, "cycle"},
        {"fractional cycle", [](json& j) { j["cycle"] = 4.5; }, K::typeMismatch, "cycle"},
        {"negative rng", [](json& j) { j["rng"]["state"] = -1; }, K::typeMismatch, "rng.state"},
        {"real rng", [](json& j) { j["rng"]["state"] = 1.5e19; }, K::typeMismatch, "rng.state"},
        {"node without id", [](json& j) { j["nodes"][1].erase("id"); }, K::keyNotFound, "nodes[1].id"},
        {"bud without born", [](json& j) { j["nodes"][1]["buds"][0].erase("born"); }, K::keyNotFound,
         "nodes[1].buds[0].born"},
        {"vec3 of two",
         [](json& j) {
             // Two elements leave index 2 without a value, so the error names that position and
             // not the array.
             j["nodes"][0]["heading"] = json::array({0, 1});
         },
         K::valueNotFound, "nodes[0].heading[2]"},
        {"ivy mode 5", [](json& j) { j["nodes"][1]["ivy"]["mode"] = 5; }, K::dataCorrupted,
         "nodes[1].ivy.mode"},
        {"ivy without count", [](json& j) { j["nodes"][1]["ivy"].erase("count"); }, K::keyNotFound,
         "nodes[1].ivy.count"},
        {"dirX out of 8 bits", [](json& j) { j["nodes"][1]["ivy"]["dirX"] = 300; }, K::typeMismatch,
         "nodes[1].ivy.dirX"},
        {"leaf without length", [](json& j) { j["nodes"][1]["yuccaLeaf"].erase("length"); }, K::keyNotFound,
         "nodes[1].yuccaLeaf.length"},
        {"ring without width", [](json& j) { j["nodes"][1]["yuccaRing"].erase("width"); }, K::keyNotFound,
         "nodes[1].yuccaRing.width"},
        {"bloom without span", [](json& j) { j["bloom"].erase("span"); }, K::keyNotFound, "bloom.span"},
        {"bloom without skipped", [](json& j) { j["bloom"].erase("skipped"); }, K::keyNotFound,
         "bloom.skipped"},
        {"flower without cycle", [](json& j) { j["bloom"]["fallen"][0].erase("cycle"); }, K::keyNotFound,
         "bloom.fallen[0].cycle"},
        {"event kind not text", [](json& j) { j["events"][0]["kind"] = 3; }, K::typeMismatch,
         "events[0].kind"},
    };
    for (const Row& row : rows) {
        DecodingError e = decodeFailure(row.edit);
        EXPECT_EQ(e.kind(), row.kind) << row.name << ": " << e.what();
        EXPECT_EQ(e.path(), row.path) << row.name;
    }
}

TEST(ModelJsonTest, AbsentOptionalPartsOfRecordsDecodeAsAbsent) {
    json j = everyRecordModel().encode();
    // Erasing a key and setting it to null, as for the ivy wall below, both have to give an empty
    // optional.
    for (const char* key : {"start", "leafStart", "ended"}) j["bloom"].erase(key);
    j["bloom"]["fallen"][0].erase("x");
    j["nodes"][1]["ivy"]["wall"] = nullptr;
    GrowthModel d = GrowthModel::decode(j);
    ASSERT_TRUE(d.bloom);
    EXPECT_FALSE(d.bloom->start);
    EXPECT_FALSE(d.bloom->leafStart);
    EXPECT_FALSE(d.bloom->ended);
    EXPECT_FALSE(d.bloom->fallen[0].x);
    // x and y are read independently: losing x leaves the stored y of -3.
    EXPECT_EQ(d.bloom->fallen[0].y, -3.0);
    EXPECT_FALSE(d.nodes[1].ivy->wall);
}

}  // namespace
}  // namespace verdany
