#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include <QImage>

#include "core/look.h"
#include "core/point.h"
#include "core/vec3.h"
#include "render/camera3d.h"
#include "render/gpu_shared.h"
#include "render/instances.h"
#include "render/plant3d_mesh.h"
#include "render/tree_renderer.h"

namespace verdany {

class GpuBuffer;
class GpuCommandBuffer;
class GpuDevice;
class GpuRenderEncoder;
class GrowthModel;
struct Plant3DSplit;
class GpuTexture;

// Whether solid species are drawn as 3D meshes; the application sets it from its settings, the debug
// panel may switch it at any time.
inline std::atomic<bool> draw3D{false};

// The uniforms of both 3D stages, as uniform block 1 holds them.
struct U3 {
    float vp[16];      // model points to clip space, column major
    Float4 light;      // unit direction toward the light, ambient light
    Float4 barkYoung;  // the look's young bark colour and scale
    Float4 barkOld;    // the look's old bark colour and the kit's bark tile size in points
    Float4 misc;       // bark tint, diffuse light, morph fraction 0 to 1, visual shade
    Float4 twigTip;    // green twig colour at the tips, width up to which a twig is green
    Float4 twigDeep;   // deeper twig colour, width from which it is bark; all 0 without twigs
    Float4 screen;     // pixels per model point, least width of wood on screen in pixels, leaves picked
                       // from the list of storage buffer 3 (1) or all drawn (0), 0
};
static_assert(sizeof(U3) == 176);
static_assert(offsetof(U3, light) == 64 && offsetof(U3, misc) == 112 && offsetof(U3, twigDeep) == 144 &&
              offsetof(U3, screen) == 160);

// Draws one solid plant as a 3D mesh with depth, morphing from the previous mesh to the current one by
// the fraction of the cycle. Snapshots, and frames on a GPU, take four samples per pixel; frames on a
// software rasterizer, for which each sample costs processor time, take one, and only the leaves' coverage
// smooths their edges. There most of a plant moves by less than a pixel in a whole cycle: frames on the way
// through a cycle draw that part only at the cycle's two ends, fade between the two pictures and shade
// only what moves more at every frame; the frames at the ends draw the whole mesh. Frames come on the main
// thread; snapshots may be taken on any thread with a context.
class Plant3DRenderer {
public:
    using KitValues = TreeRenderer::KitValues;
    using Stats = TreeRenderer::Stats;

    struct Options {
        int samples = 0;  // per pixel of a frame; 0 for the device's choice
        // How strongly the drawing shows the shade of wood and leaves, 0 none to 1 full.
        double visualShade = 0.6;
    };

    // The renderer of a plant of `species` whose form is `form`: the look follows the form, kit and
    // textures the species. nullptr without the shared GPU state or the 3D pipelines.
    static std::unique_ptr<Plant3DRenderer> make(const Species& species, const Species& form);
    static std::unique_ptr<Plant3DRenderer> make(const GrowthModel& model);
    // A renderer drawing with `look`, the kit's values and the given textures.
    static std::unique_ptr<Plant3DRenderer> make(GpuShared* shared, const Look& look, KitValues kit,
                                                 GpuShared::SpeciesTextures textures);
    // The same with the samples per pixel chosen.
    static std::unique_ptr<Plant3DRenderer> make(GpuShared* shared, const Look& look, KitValues kit,
                                                 GpuShared::SpeciesTextures textures, const Options& options);

    // The detail of the meshes this machine draws best at `pxPerPt` pixels per point: rings cut by their
    // size on screen for a software rasterizer, as the looks define them on a GPU; and, with `screen`,
    // the screen the plant is drawn on, so that what lies far outside it is built as little as will do.
    static MeshDetail meshDetail(double pxPerPt, const std::optional<Rect>& screen = std::nullopt);

    // Samples per pixel of the frames.
    int samples() const { return samples_; }
    // The shade shown, as `Options::visualShade`; the next frame takes a new one.
    double visualShade() const { return visualShade_; }
    void setVisualShade(double shade) { visualShade_ = shade; }

    Plant3DRenderer(const Plant3DRenderer&) = delete;
    Plant3DRenderer& operator=(const Plant3DRenderer&) = delete;
    ~Plant3DRenderer();

    // Takes the mesh to draw and uploads it; nullptr draws nothing.
    void setMesh(std::shared_ptr<const Plant3DMesh> mesh);
    // Uploads `mesh` and keeps of it only its measures (`Plant3DMesh::measures`), so that its vertices
    // and instances are held once, in the GPU buffers: for an owner that never reads them back.
    void uploadMesh(const Plant3DMesh& mesh);

    // Some of the mesh's triangles and leaves: index and instance lists, or all of them (no lists).
    struct Part {
        std::shared_ptr<GpuBuffer> wood;    // indices, three per triangle
        int64_t woodCount = 0;              // indices
        int64_t ribbonsFrom = 0;            // indices before the ribbon leaves'
        std::shared_ptr<GpuBuffer> leaves;  // instance numbers; none for every instance
        int64_t leafCount = 0;
    };
    // What of a mesh moves by at most a pixel of `pixel` points over the cycle and what moves more, as
    // the frames of a software rasterizer draw them.
    struct Parts {
        Part still;
        Part moving;
        int64_t stillPieces = 0;
        int64_t movingPieces = 0;
        double pixel = 0;
    };
    // The still part at one end of the cycle and the nearness (1 - depth) of what covers each pixel.
    struct End {
        std::shared_ptr<GpuTexture> color;
        std::shared_ptr<GpuTexture> nearness;
    };
    // The still part's pictures at both ends of a cycle, with the uniforms of the cycle's start they were
    // drawn with and whether leaves were skipped.
    struct Ends {
        End from;
        End to;
        U3 key{};
        bool skipLeaves = false;
    };
    // The pixel, in points, that a renderer parts its meshes for before it has drawn a frame.
    static constexpr double firstPartPixel = 1;
    // The pixel the next mesh is parted for: the one of the last frame on the way through a cycle. A
    // mesh uploaded elsewhere is parted there for it (`upload`).
    double partPixel() const { return splitMove_; }

    // A mesh uploaded on the thread that built it, for `adoptMesh` on the thread that draws. The
    // software rasterizer zeroes and copies a big plant's hundred megabytes of mesh as it uploads it,
    // and walks the whole mesh to part it, which then costs the drawing thread nothing.
    struct MeshBuffers {
        std::shared_ptr<GpuBuffer> woodVertices;
        std::shared_ptr<GpuBuffer> woodIndices;
        std::shared_ptr<GpuBuffer> leaves;
        int64_t woodIndexCount = 0;
        int64_t leafCount = 0;
        std::shared_ptr<const Plant3DMesh> measures;
        // The mesh parted for a software rasterizer's frames; none on a GPU, which draws it whole.
        std::optional<Parts> parts;
        // The still part's ends drawn ahead for the frames of `uploadAhead`'s sight.
        std::optional<Ends> ends;
    };
    // The buffers of `mesh`, finished on the calling thread's context so that any thread may draw them,
    // and on a software rasterizer its parts for a pixel of `partPixel` points (the drawing renderer's
    // `partPixel()`); nullptr without a GPU. Not for a thread whose context has frames in flight, which
    // it waits for.
    static std::shared_ptr<const MeshBuffers> upload(const Plant3DMesh& mesh,
                                                     double partPixel = firstPartPixel);
    // Draws the uploaded mesh from now on, as `uploadMesh` of `mesh`, the mesh they were made of, would.
    // Parts made for another pixel than this renderer's are made anew here, from `mesh`; ends drawn
    // ahead serve the first frame on the way through the cycle that looks at the mesh as they did.
    void adoptMesh(const MeshBuffers& buffers, const Plant3DMesh& mesh);

    // Where the frames of a mesh still to come are expected to look from: the view their camera frames
    // (`Camera3D::screen` at the mesh's base, turned to `yaw` or else the mesh's own side), the target's
    // pixels and pixels per point.
    struct Sight {
        Rect view;
        int width = 0;
        int height = 0;
        double pxPerPt = 1;
        std::optional<double> yaw;
    };
    // A renderer that draws as this one, holding no mesh and no pictures, for another thread's use.
    std::unique_ptr<Plant3DRenderer> twin() const;
    // `upload` of `mesh` for this renderer's pixel (`partPixel`) and, when frames on `sight` fade, the
    // still part's ends drawn for them: a whole-plant draw twice over that the thread which adopts the
    // buffers spares its first frame on the way through the cycle. For a twin on the thread that built
    // the mesh; it then holds the mesh as `adoptMesh` would.
    std::shared_ptr<const MeshBuffers> uploadAhead(const Plant3DMesh& mesh,
                                                   const std::optional<Sight>& sight);
    const std::shared_ptr<const Plant3DMesh>& mesh() const { return mesh_; }

    // Encodes one frame into `target` (an rgba8 render target) seen by `camera`, at pixels per point
    // and morph fraction `progress` (clamped to 0..1); counted in the stats. The caller commits.
    void encode(GpuCommandBuffer& commands, GpuTexture& target, const Camera3D& camera, double pxPerPt,
                double progress);

    // A premultiplied snapshot of `size` points; none for a size under one pixel or when the GPU
    // cannot make the picture. Blocks until the GPU is done.
    std::optional<QImage> image(const Camera3D& camera, Size size, double pxPerPt, double progress);
    // The same picture as one of a run of frames: drawn with the frames' samples per pixel into
    // targets kept from one call to the next while the size stays, and read back into the picture
    // returned last when its caller has let it go. Blocks until the GPU is done.
    std::optional<QImage> frameImage(const Camera3D& camera, Size size, double pxPerPt, double progress);

    // Lets go of what only the frames on the way through a cycle need, for a plant whose passage has
    // ended and which may stay at rest for hours: the still part's ends, the two parts' index lists
    // and the frames' depth and multisample targets. The next frame makes the targets again; one on
    // the way through a cycle parts the mesh anew from its buffers, as it was parted before, and draws
    // the ends again.
    void letPassageGo();

    // Whether every frame draws the whole mesh, parting nothing and fading nothing: for a passage whose
    // frames come minutes apart, where one whole draw a frame costs little and the parts and the ends'
    // pictures would be held for the hours between. Switched on, the passage is let go; switched off,
    // the next frame on the way through a cycle parts the mesh anew from its buffers.
    bool wholeFrames() const { return wholeFrames_; }
    void setWholeFrames(bool on);

    // The shared device, and a command buffer of the plants' queue on the calling thread.
    GpuDevice* device() const { return m_.device; }
    std::shared_ptr<GpuCommandBuffer> makeCommandBuffer() const { return m_.makeCommandBuffer(); }

    // Frames and GPU milliseconds since the last call.
    Stats takeStats();
    // GPU milliseconds of the last snapshot.
    double lastGPUms() const;

    static constexpr double ambient = 0.62;
    static constexpr double diffuse = 0.45;
    static Vec3 lightDirection() { return Vec3{-0.4, 0.92, 0.35}.unit(); }

    bool skipLeaves = false;  // draw no leaves: no instances and no ribbon leaves

    // For the tests and the debug report: how often the still part was drawn at the cycle's ends, and
    // how many triangles and leaves the last frame shaded.
    int64_t endPasses() const { return endPasses_; }
    int64_t framedPieces() const { return framedPieces_; }

private:
    struct Pipes;
    Plant3DRenderer(GpuShared& shared, const Pipes& pipes, const Look& look, KitValues kit,
                    GpuShared::SpeciesTextures textures, int samples, double visualShade,
                    std::shared_ptr<GpuTexture> plainBark = nullptr);
    U3 uniforms(const Camera3D& camera, int width, int height, double pxPerPt, double progress,
                bool multisample) const;
    bool makeTargets(int width, int height);
    // One frame into `target`, through the multisample colour `samples` when there is one, without stats.
    // With `shaded`, the triangles and leaves drawn go there.
    bool draw(GpuCommandBuffer& commands, GpuTexture& target, GpuTexture* samples, GpuTexture& depth,
              const Camera3D& camera, double pxPerPt, double progress, int64_t* shaded = nullptr) const;
    // Draws `part` at the uniforms `u`; returns how many triangles and leaves it drew.
    int64_t drawPart(GpuRenderEncoder& pass, U3 u, const Part& part, bool multisample) const;
    // Parts the triangles and leaves of the mesh that comes (none: no mesh) at `splitMove_` for the
    // frames of a software rasterizer, or takes `made` when it was parted for that pixel; the ends drawn
    // for the mesh before no longer hold.
    // Whether it took `made`.
    bool split(const Plant3DMesh* mesh, const Parts* made = nullptr);
    static Parts parts(const Plant3DMesh& mesh, double pixel);
    static Parts parts(const Plant3DSplit& split, double pixel);
    void takeParts(const Parts& parted);
    // The parts let go by `letPassageGo`, made again from the GPU buffers for the pixel they were made
    // for, which then draw as they did.
    void partAgain();
    bool fades(const Camera3D& camera, double pxPerPt, double progress);
    // A frame on the way through the cycle: the faded ends of the still part, then what moves.
    bool drawFaded(GpuCommandBuffer& commands, GpuTexture& target, const Camera3D& camera, double pxPerPt,
                   double progress);
    bool drawEnd(GpuCommandBuffer& commands, End& end, const U3& u);
    // Both ends of the still part into targets of `w` × `h` pixels, for frames seen by `camera`.
    bool drawEnds(GpuCommandBuffer& commands, int w, int h, const Camera3D& camera, double pxPerPt);
    void dropEnds();

    GpuShared& m_;
    const Pipes& shared_;
    GpuShared::SpeciesTextures tex_;
    Look look_;
    KitValues kit_;
    std::shared_ptr<GpuTexture> plainBark_;
    std::shared_ptr<GpuBuffer> woodVB_;
    std::shared_ptr<GpuBuffer> woodIB_;
    std::shared_ptr<GpuBuffer> leafBuf_;
    int64_t woodIndexCount_ = 0;
    int64_t leafCount_ = 0;
    int samples_;
    double visualShade_;
    std::shared_ptr<GpuTexture> msColor_;  // the multisample colour; none with one sample per pixel
    std::shared_ptr<GpuTexture> depth_;
    std::shared_ptr<GpuTexture> frameTarget_;  // the resolved colour of `frameImage`
    QImage framePixels_;                       // what `frameImage` read back last
    std::shared_ptr<const Plant3DMesh> mesh_;
    // The parts of the current mesh, made when it came for a pixel of `partedAt_` points; the next mesh is
    // parted for a pixel of the last frame, `splitMove_`.
    Part still_;
    Part moving_;
    bool parted_ = false;
    bool partsLetGo_ = false;  // `letPassageGo` took the parts of the current mesh, or none were made
    bool wholeFrames_ = false;
    double partedAt_ = 0;
    double splitMove_ = firstPartPixel;
    int64_t stillPieces_ = 0;
    int64_t movingPieces_ = 0;
    End from_;
    End to_;
    bool endsValid_ = false;
    U3 endsKey_{};  // the uniforms at the start of the cycle the ends were drawn with
    bool endsSkipLeaves_ = false;
    int64_t endPasses_ = 0;
    int64_t framedPieces_ = 0;
    mutable std::mutex gpuLock_;
    double lastGPUms_ = 0;
    std::shared_ptr<GPUStats> stats_;
};

}  // namespace verdany
