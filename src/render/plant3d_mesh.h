#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>

#include "core/rect.h"
#include "core/vec3.h"
#include "render/plant3d_records.h"

namespace verdany {

class GrowthModel;
class LightField;
struct PhotoKit;
struct Species;

// How finely the tubes of a 3D mesh are cut around: by their width in points, as the looks define it, or,
// with `ringPxPerPt` above 0, by their width on screen at that many pixels per point, each ring with the
// fewest sides whose outline stays within half a pixel of the circle. With `screen`, the screen the
// plant is drawn on, in points: what lies far outside it (`ShownVolume`) is cut along as little as will
// do, so that no plant, however large its model says it is, costs more than the screen can show.
struct MeshDetail {
    double ringPxPerPt = 0;
    std::optional<Rect> screen;
};

// A solid plant as a 3D mesh for one cycle: wood, bud and ribbon-leaf vertices with their triangles, and
// one textured quad per leaf, needle and flower piece. Every vertex and instance holds its state at the
// end of the cycle and at its start (taken from the previous mesh's `past`), so the renderer animates
// the cycle with one fraction. Built whole off the main thread and never changed afterwards, so other
// threads may read it without locks.
class Plant3DMesh {
public:
    // The mesh of `model` in the light field `light` (none: its own shade only), morphing from `from`
    // (none: a still mesh). Unless `shaped`, the model is first replaced by its solid drawn variant;
    // callers pass true for a model that already is one. The kit is the species' from the leaf cache.
    Plant3DMesh(const GrowthModel& model, const LightField* light, const Plant3DPast* from, bool shaped,
                const MeshDetail& detail = {});
    // The same with the given kit.
    Plant3DMesh(const GrowthModel& model, const LightField* light, const Plant3DPast* from, bool shaped,
                const PhotoKit& kit, const MeshDetail& detail = {});

    // What a mesh of `model` leaves for the next one to grow from (`past`), made without the mesh's
    // vertices: a mesh's past depends on its own model, light and detail alone, never on what it grew
    // from, so the next mesh need not wait for this one.
    static Plant3DPast pastOf(const GrowthModel& model, const LightField* light, bool shaped,
                              const MeshDetail& detail = {});
    // The same with the given kit.
    static Plant3DPast pastOf(const GrowthModel& model, const LightField* light, bool shaped,
                              const PhotoKit& kit, const MeshDetail& detail = {});

    // Debug colouring of the mesh, switched on by the environment variable "RENDER3D_FALSI" (any value);
    // read once.
    static bool falsi();

    // The box's x-z extent turned by `yaw` about the base, and its y extent: where the plant lands on
    // screen seen at that angle.
    Rect screenBounds(double yaw) const;
    Rect screenBounds() const { return screenBounds(yaw); }

    // A copy of the mesh's measures and stages without its vertices, triangles, instances and past: what
    // a renderer that holds those in GPU buffers still reads of the mesh, for an owner that keeps them
    // there alone.
    std::shared_ptr<const Plant3DMesh> measures() const;

    // A snapshot at morph fraction 1 in a new renderer of `species` with form `form`, seen at the mesh's
    // own yaw with the base at its place in `view` (points); none without the GPU or for an empty view.
    std::optional<QImage> image(const Rect& view, double pxPerPt, const Species& species,
                                const Species& form) const;

    struct IndexRange {
        int64_t lower = 0;
        int64_t upper = 0;
        friend bool operator==(const IndexRange&, const IndexRange&) = default;
    };
    struct StageRange {
        double from = 0;
        double to = 0;
    };

    std::vector<Wood3Vertex> woodVertices;
    std::vector<uint32_t> woodIndices;  // three per triangle
    IndexRange ribbonIndices;           // the ribbon leaves' part of `woodIndices`, at its end
    std::vector<Leaf3Inst> leaves;
    Vec3 boundsMin;  // all end and start geometry
    Vec3 boundsMax;
    Vec3 base;    // the model's base, z = 0
    Vec3 center;  // (base.x, middle of the y extent, 0)
    double radiusXZ = 0;
    double radius = 0;
    double yaw = 0;        // the model's view angle
    Plant3DPast past;      // for the next mesh
    StageRange twigStage;  // thirst stage at the start and end of the cycle
    double maxMove = 0;    // largest start-to-end displacement, points
    double buildMs = 0;
    int64_t axisCount = 0;  // axes found, counting those too short for a tube

private:
    Plant3DMesh() = default;
};

// The sides of a tube ring around wood `width` points wide.
int64_t ringSides(double width, const MeshDetail& detail);

}  // namespace verdany
