// A stored model from anywhere: once it decodes (which runs the consistency check) it must grow ten
// days, be drawn flat and as a 3D mesh, and be stored and read back, with no fault of memory or of
// undefined behaviour. A model that leaves growth its room must also keep its consistency: one placed
// at the edge of the stored bounds may grow past them, which the next read refuses.

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/node_range.h"
#include "fuzz/fuzz_support.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/photo_kit.h"
#include "render/plant3d_mesh.h"
#include "render/scene_builder.h"
#include "store/json_text.h"

using namespace verdany;

namespace {

// Plain pictures: what is fuzzed is the geometry, not the painting of leaves.
PhotoKit plainKit() {
    PhotoKit kit;
    for (int i = 0; i < 3; ++i) {
        Sprite s;
        s.img = QImage(4, 4, QImage::Format_RGBA8888_Premultiplied);
        s.img.fill(Qt::green);
        s.mask = QImage(4, 4, QImage::Format_Grayscale8);
        s.mask.fill(255);
        s.base = {0, 2};
        s.tip = {4, 2};
        kit.leaves.push_back(s);
    }
    kit.flowers = kit.leaves;
    kit.barkSize = 20;
    return kit;
}

// Whether ten days of growth keep the model within the stored bounds: every point and depth within a
// hundredth of the bound and a scale a desk can set, so that ten days of internodes cannot cross it.
bool roomToGrow(const GrowthModel& model) {
    constexpr double near = NodeRange::maxCoordinate / 100;
    auto within = [](double v) { return std::fabs(v) <= near; };
    if (model.scale > 10 || !within(model.base.x) || !within(model.base.y)) return false;
    return std::ranges::all_of(model.nodes, [&](const Node& n) {
        return within(n.pos.x) && within(n.pos.y) && within(n.start.x) && within(n.start.y) &&
               within(n.z.value_or(0)) && within(n.z0.value_or(0));
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<GrowthModel> model;
    try {
        model.emplace(GrowthModel::decode(json_text::parse(fuzz::bytes(data, size))));
    } catch (const std::exception&) {
        return -1;
    }
    const bool room = roomToGrow(*model);
    static const PhotoKit kit = plainKit();
    LightField light({1200, 900}, 8);
    std::shared_ptr<const DrawState> before;
    for (int day = 0; day < 10; ++day) {
        model->step(light);
        if (day % 5 == 4) {
            auto next = makeDrawState(drawnModel(*model), light, kit);
            (void)buildScene(before.get(), *next);
            before = std::move(next);
        }
    }
    const std::optional<std::string> fault = model->inconsistency();
    if (fault && room) fuzz::broken("growth made the model inconsistent: " + *fault);
    if (model->solid()) (void)Plant3DMesh(*model, &light, nullptr, false, kit);
    const std::string stored = model->encode().dump();
    try {
        (void)GrowthModel::decode(json_text::parse(stored));
    } catch (const std::exception& error) {
        if (!fault) fuzz::broken(std::string("a grown model does not read back: ") + error.what());
    }
    return 0;
}
