#pragma once

// The state of one construction of a `Plant3DMesh`, shared by its wood and leaf steps; used only by the
// mesh's own sources.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/look.h"
#include "render/looks.h"
#include "render/photo_kit.h"
#include "render/plant3d_mesh.h"
#include "render/shade_volume.h"
#include "render/shown_volume.h"
#include "render/thirst.h"

namespace verdany {

inline Float4 float4(const Vec3& v, double w) {
    return {float(v.x), float(v.y), float(v.z), float(w)};
}
inline Float4 float4(const RGB& c, double w) {
    return {float(c.r), float(c.g), float(c.b), float(w)};
}
inline Vec3 xyz(const Float4& f) {
    return {f.x, f.y, f.z};
}

class Plant3DBuild {
public:
    Plant3DBuild(Plant3DMesh& mesh, const GrowthModel& model, const LightField* light,
                 const Plant3DPast* past, const PhotoKit& kit, const MeshDetail& detail,
                 bool summaryOnly = false);

    // The steps in the order of construction.
    void tubes();
    void vanishingTubes();
    void buds();
    void leafInstances();
    void ribbons();
    void flowers();
    void vanishingLeaves();
    void finish();

    // Whether the node at `i` was alive in the previous mesh (always without one).
    bool existed(int64_t i) const;
    // The point a new part of node `i` grows out of.
    Vec3 anchor(int64_t i);
    // Whether a part of node `id` that is gone shrinks or fades rather than vanishing at once.
    bool fades(int64_t id) const;
    double exposure(const Vec3& p) const;
    // Extends the bounds by `p` plus and minus `half` on every axis.
    void grow(const Vec3& p, double half);

private:
    struct Ring {
        uint32_t first = 0;
        int64_t segs = 0;
    };
    // One ring of a tube: segs + 1 vertices around `c`, the last repeating the first for the bark seam.
    Ring ring(const Vec3& c, const Vec3& T, const Vec3& u, double r, int64_t segs, int64_t repeats,
              double arc, double ex, double w, double offset, const Vec3& c0, double w0, double ex0,
              const Float4& color);
    void connect(uint32_t a, uint32_t b, int64_t segs);
    void stitch(uint32_t a, int64_t na, uint32_t b, int64_t nb);
    void disc(const Vec3& c, const Vec3& N, const Vec3& u, double r, int64_t segs, double w, double ex,
              double kind, const RGB& color, const Vec3& c0, double w0, double ex0);
    void cone(const Bud3& to, const Bud3& from);
    void triangle(uint32_t a, uint32_t b, uint32_t c);
    uint32_t nextVertex() const { return static_cast<uint32_t>(mesh_.woodVertices.size()); }
    Float4 stemTint(int64_t node, bool knot) const;
    void piece(int64_t id, int64_t& number, const Vec3& at, const Vec3& ax, const Vec3& ay, double len,
               int64_t tex, double shade);
    Vec3 nodeEnd(int64_t i) const;
    const Node& node(int64_t i) const { return m_.nodes[static_cast<size_t>(i)]; }
    bool valid(std::optional<int64_t> i) const { return i && *i >= 0 && *i < std::ssize(m_.nodes); }
    double drawn(int64_t i) const;

public:
    Plant3DMesh& mesh_;
    const GrowthModel& m_;
    const LightField* light_;
    const Plant3DPast* past_;
    const PhotoKit& kit_;
    MeshDetail detail_;
    std::optional<ShownVolume> shown_;
    Species form_;
    Look look_;
    Density density_;
    std::vector<double> widths_;
    std::optional<Rosette> rosette_;
    ShadeVolume shade_;
    Thirst thirst_;
    double stage_ = 0;
    Vec3 shift_;
    std::vector<std::optional<Vec3>> anchors_;
    std::unordered_set<int64_t> alive_;
    std::unordered_map<int64_t, int64_t> indexOf_;
    std::unordered_set<int64_t> newAxes_;
    std::unordered_set<int64_t> newBuds_;
    Plant3DPast& out_;
    // Only what the next mesh grows from: the wood's and ribbons' vertices and the buds' cones are left out.
    bool summaryOnly_ = false;
};

}  // namespace verdany
