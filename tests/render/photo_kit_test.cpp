/*
 * Checks how plant pictures and bark get from the texture folder into a PhotoKit, and what happens
 * when files are absent, short or broken. The folder is process-wide state: setTextureDir chooses
 * it, and anchors, loadSprite and LeafCache::kit then read below it, so a test sets it before
 * loading and the fixture puts it back. Tests of file handling write tiny sprites to a scratch
 * folder, while the others use the generated textures or no folder at all. The last two tests need
 * no folder and feed plain images straight into the bark shading and the scaling.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "render/photo_kit.h"
#include "render/texture_files.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// Points the texture folder somewhere for one test and back to the relative default afterwards.
class TextureDirTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The setting outlives the test object, so a later test would otherwise read from a folder
        // that is about to be deleted.
        setTextureDir("texture");
        // Stays empty in a test that did not call scratch(), which then has nothing to delete.
        if (!scratch_.empty()) fs::remove_all(scratch_);
    }
    // A fresh empty folder of this test.
    fs::path scratch() {
        // The running test's name is part of the path, so tests of this fixture do not meet each
        // other's files.
        scratch_ =
            fs::temp_directory_path() /
            ("verdany-kit-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An aborted run can leave files behind, so the folder is emptied before use. The sprite
        // subfolder is made here because neither QImage::save nor an output stream creates
        // folders.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "sprite");
        return scratch_;
    }
    fs::path scratch_;
};

// Opening truncates, so a second call replaces the earlier contents. The temporary stream closes
// at the end of the statement, and the text can be read back on the next line.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A sprite is a pair of files, the colour picture and a grey mask of the same size with the suffix
// _mask.
void writeSprite(const fs::path& dir, const std::string& name, int w, int h) {
    QImage img(w, h, QImage::Format_RGBA8888);
    img.fill(QColor(40, 120, 30));
    img.save(QString::fromStdString((dir / "sprite" / (name + ".png")).string()));
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(255);
    mask.save(QString::fromStdString((dir / "sprite" / (name + "_mask.png")).string()));
}

TEST_F(TextureDirTest, WithoutTexturesProceduralKitsStillHaveLeaves) {
    // This subfolder is not created, so lookups fail whatever the working directory holds.
    setTextureDir((scratch() / "missing").string());
    LeafCache cache;
    struct Row {
        const Species& species;
        size_t leaves;
        size_t flowers;
        bool spray;
    };
    // Without files latifoglia and bonsai end up with no leaf pictures at all, while the other
    // four get drawn ones. Abete alone counts as a spray and prunus alone has flowers.
    const Row rows[] = {{Species::latifoglia(), 0, 0, false}, {Species::bonsai(), 0, 0, false},
                        {Species::abete(), 4, 0, true},       {Species::edera(), 5, 0, false},
                        {Species::prunus(), 4, 5, false},     {Species::yucca(), 4, 0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.species.id);
        const PhotoKit kit = cache.kit(r.species);
        EXPECT_EQ(kit.leaves.size(), r.leaves);
        EXPECT_EQ(kit.flowers.size(), r.flowers);
        EXPECT_EQ(kit.spray, r.spray);
        EXPECT_FALSE(kit.bark);
        EXPECT_TRUE(kit.barkShaded.empty());
        EXPECT_EQ(kit.narrow, 1.0);
    }
    EXPECT_TRUE(anchors().empty());
}

TEST_F(TextureDirTest, GeneratedFolderGivesFileSpritesAndShadedBark) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    LeafCache cache;
    const PhotoKit ovate = cache.kit(Species::latifoglia());
    ASSERT_EQ(ovate.leaves.size(), 6u);
    ASSERT_TRUE(ovate.bark);
    EXPECT_EQ(ovate.bark->size(), QSize(256, 256));
    EXPECT_EQ(ovate.barkSize, 26);
    EXPECT_EQ(ovate.barkShaded.size(), 4u);
    EXPECT_EQ(cache.kit(Species::bonsai()).leaves.size(), 4u);
    // The shaded levels of every species' bark, kept for a person to look at.
    fs::create_directories(VERDANY_PICTURE_DIR);
    for (const Species& s : Species::presets()) {
        const PhotoKit kit = cache.kit(s);
        for (size_t i = 0; i < kit.barkShaded.size(); ++i)
            kit.barkShaded[i].save(QString::fromStdString(std::string(VERDANY_PICTURE_DIR) + "/bark-" + s.id +
                                                          "-" + std::to_string(i) + ".png"));
    }
    const auto a = anchors();
    ASSERT_EQ(a.count("LeafSet001_0"), 1u);
    const Sprite& first = ovate.leaves[0];
    // Anchors are fractions of the picture with y measured from the top, a sprite's base is in
    // pixels with y from the bottom, hence 1 - y.
    EXPECT_DOUBLE_EQ(first.base.x, a.at("LeafSet001_0")[0] * first.img.width());
    EXPECT_DOUBLE_EQ(first.base.y, (1 - a.at("LeafSet001_0")[1]) * first.img.height());
    // The generated leaves lie along x, base on the left.
    EXPECT_LT(first.base.x, first.tip.x);
    EXPECT_GT(first.length(), first.img.width() * 0.7);
    // The ficus lifts the bonsai's bark 55 % toward white and overrides the tint.
    const PhotoKit lifted = cache.kit(Species::ficus());
    EXPECT_EQ(lifted.barkTint, 0.85);
    const QImage plain = *cache.kit(Species::bonsai()).bark;
    ASSERT_TRUE(lifted.bark);
    for (QPoint p : {QPoint(10, 10), QPoint(128, 200)}) {
        const int before = qRed(plain.pixel(p));
        // A red of 100 would become 100 + 0.55 x 155 = 185.25. The tolerance covers rounding to
        // whole levels.
        EXPECT_NEAR(qRed(lifted.bark->pixel(p)), before + 0.55 * (255 - before), 1.5);
    }
}

TEST_F(TextureDirTest, AKitIsBuiltOnceAndNeverReadAgain) {
    const fs::path dir = scratch();
    // A copy, because the folder is deleted below. Scratch already holds a sprite folder, and the
    // recursive copy merges into it.
    fs::copy(VERDANY_TEXTURE_DIR, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    setTextureDir(dir.string());
    LeafCache cache;
    const PhotoKit first = cache.kit(Species::latifoglia());
    ASSERT_EQ(first.leaves.size(), 6u);
    // From here on the leaves can come from the cache's memory alone.
    fs::remove_all(dir);
    const PhotoKit second = cache.kit(Species::latifoglia());
    EXPECT_EQ(first, second);
    EXPECT_EQ(second.leaves.size(), 6u);
}

TEST_F(TextureDirTest, AnchorsDefaultsShortEntriesAndBrokenFiles) {
    const fs::path dir = scratch();
    writeSprite(dir, "plain", 40, 20);
    writeSprite(dir, "short", 40, 20);
    writeSprite(dir, "set", 40, 20);
    // One entry has a number too few, one has a number too many, and "plain" has none.
    writeFile(dir / "sprite" / "anchors.json",
              R"({"short": [0.1, 0.2, 0.3], "set": [0.25, 0.25, 0.75, 1, 9]})");
    setTextureDir(dir.string());
    const auto plain = loadSprite("plain");
    ASSERT_TRUE(plain);
    // Without an anchor the leaf runs from the middle of the left edge to the middle of the right
    // one, here at half of 20.
    EXPECT_EQ(plain->base, (Point{0, 10}));
    EXPECT_EQ(plain->tip, (Point{40, 10}));
    // Three numbers cannot give two points, so the whole entry is ignored rather than used in
    // part.
    EXPECT_EQ(loadSprite("short")->base, (Point{0, 10}));
    // The fifth number is ignored. Base is (0.25 x 40, 0.75 x 20) and tip is (0.75 x 40, 0 x 20).
    const auto set = loadSprite("set");
    EXPECT_EQ(set->base, (Point{10, 15}));  // y from the top becomes y from the bottom
    EXPECT_EQ(set->tip, (Point{30, 0}));
    EXPECT_EQ(set->mask.format(), QImage::Format_Grayscale8);
    EXPECT_FALSE(loadSprite("absent"));
    // The colour picture is still there, but a sprite without its mask does not load.
    fs::remove(dir / "sprite" / "plain_mask.png");
    EXPECT_FALSE(loadSprite("plain"));

    // A file that is not valid JSON counts as empty and is not read again.
    writeFile(dir / "sprite" / "anchors.json", "{not json");
    // Setting the same folder again drops the anchors read before, otherwise the entries used
    // above would still be found.
    setTextureDir(dir.string());
    EXPECT_TRUE(anchors().empty());
    writeFile(dir / "sprite" / "anchors.json", R"({"set": [0, 0, 1, 1]})");
    EXPECT_TRUE(anchors().empty());
    // Values that are not all arrays of numbers count as empty too.
    writeFile(dir / "sprite" / "anchors.json", R"({"set": [0, 0, 1, 1], "bad": ["x"]})");
    setTextureDir(dir.string());
    EXPECT_TRUE(anchors().empty());
}

TEST(ShadedBarkTest, LevelsDarkenByTheShadeFactorAndTakeTheTintsHue) {
    QImage grey(8, 8, QImage::Format_RGBX8888);
    grey.fill(QColor(200, 200, 200));
    // A tint strength of 0 leaves the red without effect, so the levels differ by their black
    // alone.
    const auto levels = shadedBark(grey, {1, 0, 0}, 0, 4);
    ASSERT_EQ(levels.size(), 4u);
    // Black alphas 0.165, 0.065, 0 and 0: the first level is the darkest, the last two are equal.
    const int expected[] = {167, 187, 200, 200};
    // 200 x (1 - 0.165) = 167 and 200 x (1 - 0.065) = 187.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(qRed(levels[i].pixel(3, 3)), expected[i], 1) << "level " << i;
    EXPECT_EQ(levels[2], levels[3]);

    QImage mid(8, 8, QImage::Format_RGBX8888);
    mid.fill(QColor(128, 128, 128));
    // The last level has no black over it, so the tint shows alone. The luminosity holds: 0.3 x
    // 255 + 0.7 x 74 is about 128.
    const QImage tinted = shadedBark(mid, {1, 0, 0}, 1, 4)[3];
    EXPECT_EQ(tinted.pixel(4, 4), qRgb(255, 74, 74));  // red's hue at the grey's luminosity
}

TEST(DecodedTest, ScalesIntoAnOpaqueSquare) {
    QImage half(64, 32, QImage::Format_RGBA8888);
    half.fill(QColor(0, 0, 255, 255));
    const auto d = decoded(half, 16);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size(), QSize(16, 16));
    EXPECT_EQ(d->format(), QImage::Format_RGBX8888);
    // The top row is blue too: the 2:1 picture is stretched to fill the square, not fitted with
    // empty bands.
    EXPECT_EQ(d->pixel(8, 0), qRgb(0, 0, 255));
    EXPECT_FALSE(decoded(half, 0));
    EXPECT_FALSE(loadCG("/nonexistent/picture.jpg"));
}

}  // namespace
}  // namespace verdany
