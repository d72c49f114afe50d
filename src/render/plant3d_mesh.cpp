/*
 * Runs the construction of a plant mesh and holds the helpers its steps share. A constructor call
 * sets up a Plant3DBuild, which gathers look, widths, shade and thirst, and then runs the steps in
 * a fixed order on one mesh. The steps extend the bounds through grow() and fill the summary for
 * the next mesh, and finish() turns both into final values. pastOf runs a shorter form of the same
 * sequence to get the summary alone.
 */
#include "render/plant3d_mesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "render/display_widths.h"
#include "render/drawn_model.h"
#include "render/photo_kit.h"
#include "render/plant3d_build.h"

namespace verdany {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// The environment is read on the first call and the answer kept, so changing the variable later
// has no effect.
bool Plant3DMesh::falsi() {
    static const bool on = std::getenv("RENDER3D_FALSI") != nullptr;
    return on;
}

// The kit is a temporary that lives until the delegated constructor returns, long enough for the
// build, which holds just a reference to it.
Plant3DMesh::Plant3DMesh(const GrowthModel& model, const LightField* light, const Plant3DPast* from,
                         bool shaped, const MeshDetail& detail)
    : Plant3DMesh(model, light, from, shaped, LeafCache::shared().kit(model.species), detail) {}

Plant3DMesh::Plant3DMesh(const GrowthModel& model, const LightField* light, const Plant3DPast* from,
                         bool shaped, const PhotoKit& kit, const MeshDetail& detail) {
    const auto started = Clock::now();
    // Declared outside the condition because the build keeps a reference to the model; the
    // converted copy has to outlive every step.
    std::optional<GrowthModel> solid;
    if (!shaped) solid.emplace(solidModel(model));
    const GrowthModel& m = solid ? *solid : model;

    Plant3DBuild build(*this, m, light, from, kit, detail);
    build.tubes();
    build.vanishingTubes();
    build.buds();
    if (!kit.leaves.empty()) build.leafInstances();
    // Ribbon triangles go into the same list as the wood's, so their range is marked by its length
    // before and after. No other step may add wood indices in between. Without a rosette the range
    // is empty.
    ribbonIndices.lower = std::ssize(woodIndices);
    if (build.rosette_) build.ribbons();
    ribbonIndices.upper = std::ssize(woodIndices);
    if (!kit.leaves.empty() && !kit.flowers.empty()) build.flowers();
    build.vanishingLeaves();
    build.finish();
    buildMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

Plant3DPast Plant3DMesh::pastOf(const GrowthModel& model, const LightField* light, bool shaped,
                                const MeshDetail& detail) {
    return pastOf(model, light, shaped, LeafCache::shared().kit(model.species), detail);
}

// Builds without a past and with summaryOnly set, so the two vanishing steps have nothing to do
// and are left out. finish() is still needed: it writes the base, the living nodes, their parents
// and the stubs.
Plant3DPast Plant3DMesh::pastOf(const GrowthModel& model, const LightField* light, bool shaped,
                                const PhotoKit& kit, const MeshDetail& detail) {
    std::optional<GrowthModel> solid;
    if (!shaped) solid.emplace(solidModel(model));
    const GrowthModel& m = solid ? *solid : model;
    Plant3DMesh mesh;
    Plant3DBuild build(mesh, m, light, nullptr, kit, detail, true);
    build.tubes();
    build.buds();
    if (!kit.leaves.empty()) build.leafInstances();
    if (build.rosette_) build.ribbons();
    if (!kit.leaves.empty() && !kit.flowers.empty()) build.flowers();
    build.finish();
    return std::move(mesh.past);
}

// Copies the measurements into a new mesh and leaves its vertices, leaves and summary empty, so
// sizes can be kept without holding the geometry.
std::shared_ptr<const Plant3DMesh> Plant3DMesh::measures() const {
    std::shared_ptr<Plant3DMesh> lean(new Plant3DMesh());
    lean->ribbonIndices = ribbonIndices;
    lean->boundsMin = boundsMin;
    lean->boundsMax = boundsMax;
    lean->base = base;
    lean->center = center;
    lean->radiusXZ = radiusXZ;
    lean->radius = radius;
    lean->yaw = yaw;
    lean->twigStage = twigStage;
    lean->maxMove = maxMove;
    lean->buildMs = buildMs;
    lean->axisCount = axisCount;
    return lean;
}

// Turns the four floor corners of the bounds about the upright line through the base and takes
// their sideways extent; heights do not change. For a box of x from -2 to 2 and z from -1 to 1
// around a base at 0, a quarter turn gives a width of 2.
Rect Plant3DMesh::screenBounds(double angle) const {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const double x : {boundsMin.x, boundsMax.x}) {
        for (const double z : {boundsMin.z, boundsMax.z}) {
            const double sx = base.x + c * (x - base.x) - s * (z - base.z);
            lo = std::min(lo, sx);
            hi = std::max(hi, sx);
        }
    }
    return {lo, boundsMin.y, hi - lo, boundsMax.y - boundsMin.y};
}

// Members are initialised in the order the class declares them, and several read earlier ones:
// look_ needs form_, density_ needs look_. Keep that order when moving a declaration.
Plant3DBuild::Plant3DBuild(Plant3DMesh& mesh, const GrowthModel& model, const LightField* light,
                           const Plant3DPast* past, const PhotoKit& kit, const MeshDetail& detail,
                           bool summaryOnly)
    : mesh_(mesh),
      m_(model),
      light_(light),
      past_(past),
      kit_(kit),
      detail_(detail),
      shown_(detail.screen ? std::optional(ShownVolume::around(*detail.screen, model.base)) : std::nullopt),
      form_(model.form()),
      look_(lookOf(form_)),
      density_(chosenDensity(look_)),
      widths_(displayWidths(model)),
      rosette_(model.species.rosette()),
      shade_([&] {
          std::vector<Vec3> leafy;
          for (const Node& n : model.nodes)
              if (!n.removed && (n.leafUntil >= model.cycle || n.tip)) leafy.push_back(n.p3());
          return ShadeVolume(model.scale * 8, leafy, model.species.shadowA * GrowthModel::solidShade.load(),
                             model.species.shadowB, model.species.shadowDepth);
      }()),
      thirst_(Thirst::of(model.care)),
      out_(mesh.past),
      summaryOnly_(summaryOnly) {
    // Thirst is scaled by three and kept between 0 and maxStage, so 0.5 gives 1.5 if the maximum
    // allows it. Without a past the start equals the end and the twigs do not move.
    stage_ = std::min(std::max(model.care.thirst * 3, 0.0), thirst_.maxStage);
    mesh.twigStage.to = stage_;
    mesh.twigStage.from = past != nullptr ? past->twigStage : stage_;
    const Vec3 base{model.base.x, model.base.y, 0};
    if (past != nullptr) shift_ = base - past->base;
    mesh.base = base;
    mesh.yaw = model.viewAngle;

    // Reserved once: on a large plant a list that grows by doubling copies and touches its memory
    // several times, which costs more than filling it. Twelve vertices per node is the least; wide wood,
    // buds and ribbon leaves add what they need, two triangles per vertex.
    const size_t count = model.nodes.size();
    const size_t tipBuds = budLook(look_).round ? 3 : 1;
    size_t vertices = 0;
    for (const Node& n : model.nodes) {
        if (n.removed) continue;
        if (n.yuccaLeaf) {
            // Two faces of 17 points for the three centre points that each segment adds.
            vertices += 2 * 17 * 3;
            continue;
        }
        // Two rings a node plus seven vertices a bud: a node of width 3 with one bud that is not a
        // tip counts 2 * 9 + 7 = 25.
        const size_t ring = n.width < 1.5 ? 5 : n.width < 6 ? 9 : 13;
        vertices += std::max<size_t>(12, 2 * ring + 7 * (n.buds.size() + (n.tip ? tipBuds : 0)));
    }
    if (!summaryOnly_) {
        mesh.woodVertices.reserve(std::max(vertices, 12 * count));
        mesh.woodIndices.reserve(std::max(5 * vertices, 48 * count));
    }
    // The box starts inside out, so the first call of grow() sets both corners. finish()
    // recognises an untouched box by its infinite value.
    const double inf = std::numeric_limits<double>::infinity();
    mesh.boundsMin = {inf, inf, inf};
    mesh.boundsMax = {-inf, -inf, -inf};
    anchors_.assign(count, std::nullopt);

    for (size_t i = 0; i < count; ++i) {
        const Node& n = model.nodes[i];
        if (n.removed) continue;
        alive_.insert(n.id);
        indexOf_[n.id] = static_cast<int64_t>(i);
    }
}

// Falls back to the model's own width when the list has no entry; i must still be the index of a
// node.
double Plant3DBuild::drawn(int64_t i) const {
    return i >= 0 && i < std::ssize(widths_) ? widths_[size_t(i)] : node(i).width;
}

Vec3 Plant3DBuild::nodeEnd(int64_t i) const {
    return node(i).p3();
}

double Plant3DBuild::exposure(const Vec3& p) const {
    // The shade of the foliage is handed to the light field, or, without one, simply taken off
    // full light.
    const double s = shade_.at(p);
    if (light_ != nullptr) return light_->exposure(Point{p.x, p.y}, 0, s);
    return std::clamp(1 - s, 0.0, 1.0);
}

bool Plant3DBuild::existed(int64_t i) const {
    return past_ == nullptr || past_->alive.contains(node(i).id);
}

// The result is remembered per node, since several parts of one node may ask for it. If nodes 7
// and 8 are new and grew in a row from old node 3, both start at the end of node 3.
Vec3 Plant3DBuild::anchor(int64_t i) {
    if (anchors_[size_t(i)]) return *anchors_[size_t(i)];
    Vec3 at = node(i).s3();
    if (past_ == nullptr) {
        if (valid(node(i).parent) && *node(i).parent < i) at = nodeEnd(*node(i).parent);
    } else {
        // Up from the parent to the first ancestor the previous mesh had; parents come before their
        // children in the list, so the walk ends.
        int64_t here = i;
        bool found = false;
        while (valid(node(here).parent) && *node(here).parent < here) {
            here = *node(here).parent;
            if (past_->alive.contains(node(here).id)) {
                found = true;
                break;
            }
        }
        // When no ancestor is known from before, the start of the topmost node reached is used.
        at = found ? nodeEnd(here) : node(here).s3();
    }
    anchors_[size_t(i)] = at;
    return at;
}

// A part of a living node fades unless the node became a stub in this step. For a node that is
// gone, the past parents are followed up to the first one still alive, and the same test is made
// there: below a fresh cut the part vanishes at once, otherwise it fades.
bool Plant3DBuild::fades(int64_t id) const {
    if (alive_.contains(id)) {
        // The node cut in this very cycle lost its leaves and buds to the cut piece, which is drawn on
        // its own; they must not linger on the stub as well.
        const int64_t i = indexOf_.at(id);
        return past_ == nullptr || !node(i).stub || past_->stubs.contains(id);
    }
    if (past_ == nullptr) return false;
    int64_t at = id;
    // A damaged summary could hold a loop; no chain is longer than the map.
    for (size_t steps = 0; steps <= past_->parent.size(); ++steps) {
        const auto up = past_->parent.find(at);
        if (up == past_->parent.end()) return true;
        at = up->second;
        const auto live = indexOf_.find(at);
        if (live == indexOf_.end()) continue;
        if (node(live->second).stub) return past_->stubs.contains(at);
        return true;
    }
    return true;
}

void Plant3DBuild::grow(const Vec3& p, double half) {
    Vec3& lo = mesh_.boundsMin;
    Vec3& hi = mesh_.boundsMax;
    lo = {std::min(lo.x, p.x - half), std::min(lo.y, p.y - half), std::min(lo.z, p.z - half)};
    hi = {std::max(hi.x, p.x + half), std::max(hi.y, p.y + half), std::max(hi.z, p.z + half)};
}

void Plant3DBuild::finish() {
    Plant3DMesh& mesh = mesh_;
    // With nothing drawn the bounds are still infinite, so they collapse to the base point to keep
    // the sizes below finite.
    if (!std::isfinite(mesh.boundsMin.x)) {
        mesh.boundsMin = mesh.boundsMax = {mesh.base.x, mesh.base.y, 0};
    }
    const Vec3& lo = mesh.boundsMin;
    const Vec3& hi = mesh.boundsMax;
    // The centre stays on the upright line through the base, so the radii hold for a turning
    // plant. With radiusXZ = 3 and a height of 8, radius is the square root of 9 + 16 + 9, about
    // 5.8.
    mesh.center = {mesh.base.x, (lo.y + hi.y) / 2, 0};
    mesh.radiusXZ = std::max(
        {std::abs(lo.x - mesh.base.x), std::abs(hi.x - mesh.base.x), std::abs(lo.z), std::abs(hi.z)});
    mesh.radius = Vec3{mesh.radiusXZ, (hi.y - lo.y) / 2, mesh.radiusXZ}.length();

    out_.base = mesh.base;
    out_.alive = alive_;
    for (const Node& n : m_.nodes) {
        if (n.removed) continue;
        if (valid(n.parent)) out_.parent[n.id] = node(*n.parent).id;
        if (n.stub) out_.stubs.insert(n.id);
    }
    out_.twigStage = stage_;
}

}  // namespace verdany
