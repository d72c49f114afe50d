#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "core/species.h"
#include "render/camera3d.h"
#include "render/mesh_fixtures.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/texture_files.h"

namespace verdany::testing {
namespace {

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
    if (species.rosette()) return rosettePlant(14);
    return grownPlant(species, 260);
}

// Pictures to look at, written beside the test program: every solid species seen from four sides,
// framed with the pitch of the desktop camera's default, side by side on a white ground.
TEST(Plant3DSnapshotTest, WritesEverySolidSpeciesFromFourSides) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    for (const Species& species : Species::presets()) {
        if (!species.solid) continue;
        SCOPED_TRACE(species.id);
        const GrowthModel model = plantOf(species);
        const auto mesh = std::make_shared<const Plant3DMesh>(model, nullptr, nullptr, false);
        auto renderer = Plant3DRenderer::make(model);
        ASSERT_NE(renderer, nullptr);
        renderer->setMesh(mesh);
        const Size side{200, 240};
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
        EXPECT_TRUE(sheet.save(snapshotPath("solid-" + species.id)));
    }
}

}  // namespace
}  // namespace verdany::testing
