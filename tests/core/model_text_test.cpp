/*
 * Holds the direct text writer and reader to the behaviour of the JSON tree, byte for byte on
 * output. Models go out through both encodedText and encode().dump(), and texts come back through
 * the strict reader, decodeText and decode. The strict reader takes the shape the writer produces
 * and throws Unusual on the altered forms tried here; decodeText must then match decode in result
 * and in error. A change to the stored form therefore has to reach both routes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "core/decoding_error.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/model_fixture.h"
#include "core/stored_reader.h"

// The stored text written and read straight from the structs against the JSON tree's own text.
namespace verdany {
namespace {

using nlohmann::json;

std::string treeText(const GrowthModel& m) {
    return m.encode().dump();
}

// The model read with the strict reader alone.
GrowthModel strictlyRead(const std::string& text) {
    GrowthModel stored = GrowthModel::blank();
    StoredReader reader(text);
    reader.value(stored);
    reader.finish();
    return GrowthModel::fromStored(std::move(stored));
}

// The stored form read back with the strict reader, written again, without the decoding checks.
std::string strictlyReadBack(const std::string& text) {
    GrowthModel stored = GrowthModel::blank();
    StoredReader reader(text);
    reader.value(stored);
    reader.finish();
    // Skipping fromStored means the text shows what the reader itself took in, with no later stage
    // to alter or refuse it.
    return stored.encodedText();
}

void expectSameText(const GrowthModel& m) {
    const std::string tree = treeText(m);
    ASSERT_EQ(m.encodedText(), tree);
    // Both sides go through the final decoding stages, so they are compared with each other and
    // not with the text that went in.
    EXPECT_EQ(strictlyRead(tree).encodedText(), GrowthModel::decode(json::parse(tree)).encodedText());
}

TEST(ModelTextTest, EveryRecordAndGrownPlantsReadAndWriteAsTheTreeDoes) {
    expectSameText(test::everyRecordModel());
    for (const Species& species : Species::presets()) {
        SCOPED_TRACE(species.id);
        GrowthModel m(species, Point{600, 40}, 2024, 1);
        m.care.automatic = true;
        LightField light({1200, 900}, 8);
        // The fixture covers rare records with hand-set values; sixty steps of growth add the
        // nodes and reals that each preset produces by itself.
        for (int day = 0; day < 60; ++day) m.step(light);
        expectSameText(m);
    }
}

TEST(ModelTextTest, RealsKeepTheWritersTextAtTheEdges) {
    GrowthModel m = test::everyRecordModel();
    const double reals[] = {0.0,
                            -0.0,
                            1.0,
                            -2.5,
                            0.1,
                            1e-5,
                            123456789012345678.0,
                            1e21,
                            5e-324,
                            std::numeric_limits<double>::max(),
                            1.0 / 3.0,
                            std::nan(""),
                            std::numeric_limits<double>::infinity()};
    for (double x : reals) {
        SCOPED_TRACE(x);
        m.nodes[1].width = x;
        m.paceCredit = -x;
        m.nodes[1].buds[0].heading = Vec3{x, x / 7, -x};
        ASSERT_EQ(m.encodedText(), treeText(m));
        // The JSON library writes NaN and infinity as null, which the direct writer has to match;
        // a null can't give the number back, so those two are not read again.
        if (std::isfinite(x)) {
            EXPECT_EQ(strictlyReadBack(m.encodedText()), m.encodedText());
        }
    }
    m.viewAngle = -0.0;  // left out, as zero is
    EXPECT_EQ(m.encodedText(), treeText(m));
}

TEST(ModelTextTest, StringsAreEscapedAsTheWriterEscapesThem) {
    GrowthModel m = test::everyRecordModel();
    // Quotes, backslashes and control characters below 0x20 are escaped, while 0x7f and valid
    // UTF-8 beyond ASCII go out as they are.
    for (const char* kind : {"secco (siccità)", "quote \" and \\ back", "tab\tand\x01", "più 🌱", "\x7f"}) {
        SCOPED_TRACE(kind);
        m.events.push_back({3, EventKind{kind}, std::nullopt, std::nullopt});
        EXPECT_EQ(m.encodedText(), treeText(m));
        EXPECT_EQ(GrowthModel::decodeText(m.encodedText()).events.back().kind.rawValue, kind);
    }
    // The byte 0xff can't occur in UTF-8, so the library refuses to dump it; the direct writer has
    // to fail with the same exception type.
    m.events.push_back({3, EventKind{"\xff broken"}, std::nullopt, std::nullopt});
    EXPECT_THROW(m.encodedText(), json::type_error);
}

// Texts that the strict reader leaves to the general one; read through `decodeText` they give what
// `decode` gives, errors included.
TEST(ModelTextTest, AnyOtherFormIsLeftToTheGeneralReader) {
    const std::string canonical = test::everyRecordModel().encodedText();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = canonical;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::string unusual[] = {
        replaced("{\"base\":", "{ \"base\":"),
        replaced("\"cycle\":42", "\"cycle\":42.0"),
        replaced("\"rootReserve\":3.5", "\"rootReserve\":3"),
        replaced("\"dead\":false", "\"dead\":false,\"dead\":true"),
        replaced("\"cycle\":42", "\"cycle\":42,\"zz\":1"),
        replaced("\"days\":40,", ""),
        replaced("\"paceCredit\":0.375", "\"paceCredit\":null"),
        replaced("\"species\":{\"id\":\"prunus\"", "\"species\":{\"id\":\"pr\\u0075nus\""),
        replaced("\"nextID\":", "\"nextID\":1e2,\"x\":"),
        canonical + " ",
    };
    for (const std::string& text : unusual) {
        SCOPED_TRACE(text.substr(0, 120));
        EXPECT_THROW(strictlyRead(text), StoredReader::Unusual);
        json tree;
        try {
            tree = json::parse(text);
        } catch (const json::parse_error&) {
            EXPECT_THROW(GrowthModel::decodeText(text), json::parse_error);
            continue;
        }
        // The rewritten text or the error message goes into the same string, so a reader that
        // succeeds where the other fails also shows as a mismatch.
        std::string expected, got;
        try {
            expected = GrowthModel::decode(tree).encodedText();
        } catch (const DecodingError& error) {
            expected = error.what();
        }
        try {
            got = GrowthModel::decodeText(text).encodedText();
        } catch (const DecodingError& error) {
            got = error.what();
        }
        EXPECT_EQ(got, expected);
    }
    for (const std::string& broken :
         {canonical.substr(0, canonical.size() / 2), std::string("{\"base\":[1,")}) {
        EXPECT_THROW(GrowthModel::decodeText(broken), json::parse_error);
    }
}

TEST(ModelTextTest, TheFinalStagesAreDecodes) {
    GrowthModel m = test::everyRecordModel();
    // An unknown id still decodes through the name, and the result carries the id of the species
    // found, not the stored one.
    m.species.id = "nessuna";
    EXPECT_EQ(GrowthModel::decodeText(m.encodedText()).species.id, "prunus");  // found by its name
    m.species.name = "Nessuna";
    EXPECT_THROW(GrowthModel::decodeText(m.encodedText()), DecodingError);
    m = test::everyRecordModel();
    // The fixture has nodes 0 to 2, so parent 5 points outside the list, and the error must name
    // both the node and the parent.
    m.nodes[1].parent = 5;
    try {
        GrowthModel::decodeText(m.encodedText());
        ADD_FAILURE() << "no error";
    } catch (const DecodingError& error) {
        EXPECT_EQ(std::string(error.what()), "pianta incoerente: nodo 1: padre 5");
    }
}

}  // namespace
}  // namespace verdany
