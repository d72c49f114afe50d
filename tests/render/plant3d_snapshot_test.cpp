#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/light_field.h"
#include "core/species.h"
#include "render/camera3d.h"
#include "render/mesh_fixtures.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/texture_files.h"

// The sanitized suite draws small hand-grown plants; the optimized build of the same test grows every
// solid species with its own daily cycle for VERDANY_SNAPSHOT_DAYS days.
#ifndef VERDANY_SNAPSHOT_DAYS
#define VERDANY_SNAPSHOT_DAYS 0
#define VERDANY_SNAPSHOT_SUITE Plant3DSnapshotTest
#endif

namespace verdany::test {
namespace {

constexpr int64_t kDays = VERDANY_SNAPSHOT_DAYS;

QString snapshotPath(const std::string& name) {
    QDir().mkpath("snapshots");
    return QString::fromStdString("snapshots/" + name + ".png");
}

double covered(const QImage& image) {
    int64_t count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    return double(count) / (double(image.width()) * image.height());
}

// The plant of a solid species as the snapshots show it.
GrowthModel plantOf(const Species& species) {
    if (kDays == 0) return species.rosette() ? rosettePlant(10) : grownPlant(species, 120);
    GrowthModel m(species, {600, 40}, 2024, 1);
    m.care.automatic = true;
    LightField light({1200, 900}, 8);
    for (int64_t day = 1; day <= kDays; ++day) m.step(light);
    return m;
}

class VERDANY_SNAPSHOT_SUITE : public ::testing::TestWithParam<std::string> {};

// Pictures to look at, written beside the test program: a solid species seen from four sides at the
// desktop camera's pitch, side by side on a white ground.
TEST_P(VERDANY_SNAPSHOT_SUITE, WritesTheSpeciesFromFourSides) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const Species species = *Species::preset(GetParam());
    const Size side = kDays > 0 ? Size{300, 360} : Size{120, 150};
    const std::string suffix = kDays > 0 ? "-" + std::to_string(kDays) + "-days" : "";
    const GrowthModel model = plantOf(species);
    const auto mesh = std::make_shared<const Plant3DMesh>(model, nullptr, nullptr, false);
    auto renderer = Plant3DRenderer::make(model);
    ASSERT_NE(renderer, nullptr);
    renderer->setMesh(mesh);
    QImage sheet(int(side.width * 4), int(side.height), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int k = 0; k < 4; ++k) {
        const double yaw = k * std::numbers::pi / 2;
        const Camera3D camera = Camera3D::framing(*mesh, side, 8, yaw, 0.17);
        const auto image = renderer->image(camera, side, 1, 1);
        ASSERT_TRUE(image.has_value());
        EXPECT_GT(covered(*image), 0.03) << "seen at " << yaw;
        painter.drawImage(QPointF(k * side.width, 0), *image);
    }
    painter.end();
    EXPECT_TRUE(sheet.save(snapshotPath("solid-" + species.id + suffix)));
}

std::vector<std::string> solidSpecies() {
    std::vector<std::string> ids;
    for (const Species& s : Species::presets())
        if (s.solid) ids.push_back(s.id);
    return ids;
}

INSTANTIATE_TEST_SUITE_P(Solid, VERDANY_SNAPSHOT_SUITE, ::testing::ValuesIn(solidSpecies()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace verdany::test
