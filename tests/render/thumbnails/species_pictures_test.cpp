#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "pots/pot_kind.h"
#include "render/plant3d_renderer.h"
#include "render/plant_thumbnail.h"
#include "render/sprout_image.h"
#include "render/texture_files.h"
#include "render/tree_renderer.h"

namespace verdany::test {
namespace {

constexpr int64_t kDays = 300;

std::string picturePath(const std::string& name) {
    QDir().mkpath("pictures");
    return "pictures/" + name + ".png";
}

// Medium and large pots of both materials. Roots of 300 days crack and break a small pot, and the broken pot
// leaks until the plant stands dry and brown.
PotKind potFor(const Species& species) {
    const std::map<std::string, std::string> pots{
        {"latifogliaB", "plastica-medio"},
        {"ficus", "plastica-grande"},
        {"edera", "plastica-medio"},
        {"prunus", "medio"},
        {"abete", "grande"},
        {"bonsai", "grande"},
        {"bonsai-b", "grande"},
        {"latifoglia", "medio"},
        {"yucca", "plastica-grande"},
    };
    const auto it = pots.find(species.id);
    return it != pots.end() ? *PotKind::find(it->second) : PotKind::standard();
}

// The species grown in its pot with automatic care, the pot's room handed to the model each day as the
// application does.
GrowthModel grown(const Species& species, const PotKind& pot, LightField& light, int64_t days) {
    GrowthModel m(species, {600, 40}, 2024, 1);
    m.care.automatic = true;
    for (int64_t day = 1; day <= days; ++day) {
        m.potCapacity = pot.capacity;
        m.potSize = Size{pot.width + 8, pot.height + 2};
        m.step(light);
    }
    return m;
}

void writeThumbnail(const GrowthModel& model, const LightField& light, const PotKind& pot,
                    const std::string& name) {
    auto renderer = TreeRenderer::make(model.species, model.form());
    ASSERT_NE(renderer, nullptr);
    const auto png =
        plantThumbnailPNG(model, light, renderer.get(), ThumbnailPot{.kind = pot, .seed = 1}, 280);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(QImage::fromData(*png, "PNG").size(), QSize(280, 280));
    QFile file(QString::fromStdString(picturePath(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(*png), png->size());
}

class SpeciesPictures : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { setTextureDir(VERDANY_TEXTURE_DIR); }
};

// Pictures to look at: the thumbnail of each species grown 300 days in its pot, drawn flat and, for a
// solid species, as its 3D mesh, and the species' sprout.
TEST_P(SpeciesPictures, WritesTheThumbnailsAndTheSprout) {
    const Species species = *Species::preset(GetParam());
    const PotKind pot = potFor(species);
    LightField light({1200, 900}, 8);
    const GrowthModel model = grown(species, pot, light, kDays);
    const bool was3D = draw3D.exchange(false);
    writeThumbnail(model, light, pot, "thumbnail-" + species.id);
    if (species.solid) {
        draw3D = true;
        writeThumbnail(model, light, pot, "thumbnail-3d-" + species.id);
    }
    draw3D = was3D;
    // Grown old, an ivy covers the screen's edges; young, it still hangs over its pot.
    if (species.ivy()) {
        LightField young({1200, 900}, 8);
        writeThumbnail(grown(species, pot, young, 60), young, pot, "thumbnail-" + species.id + "-60-days");
    }

    const auto sprout = sproutImage(species, 280);
    ASSERT_TRUE(sprout.has_value());
    EXPECT_EQ(sprout->size(), QSize(364, 280));
    EXPECT_TRUE(sprout->save(QString::fromStdString(picturePath("sprout-" + species.id))));
}

std::vector<std::string> presetIDs() {
    std::vector<std::string> ids;
    for (const Species& s : Species::presets()) ids.push_back(s.id);
    return ids;
}

INSTANTIATE_TEST_SUITE_P(Presets, SpeciesPictures, ::testing::ValuesIn(presetIDs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace verdany::test
