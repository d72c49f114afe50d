// Times the 3D frames of a stored plant cycle by cycle, as the plant window draws them: each cycle's
// mesh morphs from the previous one and is drawn at five fractions of the passage in a view that covers
// the mesh on the 64-point grid.
//   verdany_mesh_frames <texture folder> <plant folder> [first cycle [width height bottom]]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "render/camera3d.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/texture_files.h"
#include "store/history_reader.h"

int main(int argc, char** argv) {
    using namespace verdany;
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s <texture folder> <plant folder> [first cycle [width height bottom]]\n",
                     argv[0]);
        return 2;
    }
    setTextureDir(argv[1]);
    const int64_t first = argc > 3 ? std::atoll(argv[3]) : 0;
    HistoryReader reader{std::filesystem::path(argv[2])};
    std::optional<Plant3DPast> past;
    std::unique_ptr<Plant3DRenderer> renderer;
    for (size_t i = 0; i < reader.files().size(); ++i) {
        HistoryRecord record = reader.read(i);
        if (record.cycle < first - 1) continue;
        GrowthModel& model = record.model;
        LightField light({1920, 1080}, 8 * model.scale);
        const Plant3DMesh mesh(model, &light, past ? &*past : nullptr, false);
        past = mesh.past;
        if (record.cycle < first) continue;
        if (!renderer) renderer = Plant3DRenderer::make(model.species, model.form());
        if (!renderer) return 1;
        renderer->setMesh(std::make_shared<Plant3DMesh>(mesh));
        const Rect bounds = mesh.screenBounds();
        const double x0 = std::floor(bounds.minX() / 64) * 64, y0 = std::floor(bounds.minY() / 64) * 64;
        Rect view{x0, y0, std::ceil(bounds.maxX() / 64) * 64 - x0, std::ceil(bounds.maxY() / 64) * 64 - y0};
        // A window of a given size and bottom, centred on the plant's base on the grid.
        if (argc > 6) {
            view.width = std::atof(argv[4]);
            view.height = std::atof(argv[5]);
            view.y = std::atof(argv[6]);
            view.x = std::floor((mesh.base.x - view.width / 2) / 64) * 64;
        }
        const Camera3D camera = Camera3D::screen(view, mesh.base, mesh.yaw);
        std::printf("cycle %lld: %zu wood vertices, %zu leaves, view %.0f x %.0f pt, max move %.0f pt:",
                    static_cast<long long>(record.cycle), mesh.woodVertices.size(), mesh.leaves.size(),
                    view.width, view.height, mesh.maxMove);
        std::fflush(stdout);
        for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const auto start = std::chrono::steady_clock::now();
            renderer->image(camera, {view.width, view.height}, 1, p);
            std::printf(
                " %.0f",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::fflush(stdout);
        }
        std::printf(" ms\n");
    }
    return 0;
}
