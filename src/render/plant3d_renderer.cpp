/*
 * Draws a plant mesh through the GPU layer, whole or, on targets of one sample, faded: the part
 * that hardly moves is drawn once for each end of the cycle, and the frames between blend those
 * two pictures and draw only the moving part over them. A mesh comes in through `setMesh`,
 * `uploadMesh` or `adoptMesh`, which fill the same buffers and call `split` to divide it. `encode`
 * then chooses between the two ways for each frame. `uploadAhead` prepares buffers, and if it can
 * the two pictures, for `adoptMesh` to take over. Snapshots are always drawn whole.
 */
#include "render/plant3d_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QColorSpace>

#include "base/log.h"
#include "core/growth_model.h"
#include "platform/gpu_buffer.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_pipeline.h"
#include "platform/gpu_render_encoder.h"
#include "platform/gpu_stencil_state.h"
#include "platform/gpu_texture.h"
#include "render/looks.h"
#include "render/photo_kit.h"
#include "render/plant3d_shader_source.h"
#include "render/plant3d_split.h"
#include "render/snapshot_side.h"
#include "render/thirst.h"
#include "render/wood3_packed.h"

namespace verdany {

// The 3D pipelines, compiled once for the process.
struct Plant3DRenderer::Pipes {
    std::shared_ptr<GpuPipeline> woodPipe;
    std::shared_ptr<GpuPipeline> leafPipe;       // coverage from alpha, for multisample targets
    std::shared_ptr<GpuPipeline> leafBlendPipe;  // alpha blended, for targets of one sample
    std::shared_ptr<GpuPipeline> fadePipe;       // the still part's two ends faded, with their depth
    GpuDepthState depth{GpuCompare::less, true};
    GpuDepthState cover{GpuCompare::always, true};

    // nullptr without the shared GPU state or when a stage does not build (then logged).
    static const Pipes* shared() {
        // The first call's result stands for the whole process, nullptr included: a later call
        // neither compiles nor logs again, even if the shared GPU state has come up in the
        // meantime.
        static const Pipes* const instance = []() -> const Pipes* {
            if (GpuShared::shared() == nullptr) return nullptr;
            const Plant3DShaderSource& source = plant3DShaderSource();
            auto made = std::make_unique<Pipes>();
            std::string error;
            made->woodPipe = GpuPipeline::make({"wood3VS/wood3FS", source.wood3VS, source.wood3FS}, &error);
            // Each pipeline is tried only when the one before it was built, so the chain stops at
            // the first failure and that is the one logged.
            if (made->woodPipe != nullptr) {
                made->leafPipe = GpuPipeline::make(
                    {"leaf3VS/leaf3FS", source.leaf3VS, source.leaf3FS, GpuBlend::off, true}, &error);
            }
            if (made->leafPipe != nullptr) {
                made->leafBlendPipe = GpuPipeline::make({"leaf3VS/leaf3BlendedFS", source.leaf3VS,
                                                         source.leaf3BlendedFS, GpuBlend::premultiplied},
                                                        &error);
            }
            if (made->leafBlendPipe != nullptr) {
                made->fadePipe =
                    GpuPipeline::make({"fill3VS/fade3FS", source.fill3VS, source.fade3FS}, &error);
            }
            if (made->woodPipe == nullptr || made->leafPipe == nullptr || made->leafBlendPipe == nullptr ||
                made->fadePipe == nullptr) {
                log("errore negli shader 3D: " + error);
                return nullptr;
            }
            // Kept until the process ends, like the device whose programs it holds.
            return made.release();
        }();
        return instance;
    }
};

namespace {

// Samples per pixel on a GPU, and in the snapshots of `image` on any device.
constexpr int kSamples = 4;

std::shared_ptr<GpuTexture> renderTarget(GpuPixelFormat format, int w, int h, int samples) {
    GpuTextureDesc desc;
    desc.format = format;
    desc.width = w;
    desc.height = h;
    desc.renderTarget = true;
    desc.sampleCount = samples;
    return GpuTexture::make(desc);
}

Float4 rgbw(const RGB& c, double w) {
    return {float(c.r), float(c.g), float(c.b), float(w)};
}

// A missing texture counts as a different size, so callers need no null check of their own.
bool sameSize(const std::shared_ptr<GpuTexture>& texture, const GpuTexture& like) {
    return texture != nullptr && texture->width() == like.width() && texture->height() == like.height();
}

}  // namespace

// Textures and bark values come from `species`, while the colours and the twig look come from
// `form`. Returns nullptr when the GPU state or a pipeline is missing.
std::unique_ptr<Plant3DRenderer> Plant3DRenderer::make(const Species& species, const Species& form) {
    GpuShared* shared = GpuShared::shared();
    if (shared == nullptr || Pipes::shared() == nullptr) return nullptr;
    const PhotoKit kit = LeafCache::shared().kit(species);
    return make(shared, lookOf(form), {kit.barkSize, kit.barkTint}, shared->textures(species));
}

std::unique_ptr<Plant3DRenderer> Plant3DRenderer::make(const GrowthModel& model) {
    return make(model.species, model.form());
}

std::unique_ptr<Plant3DRenderer> Plant3DRenderer::make(GpuShared* shared, const Look& look, KitValues kit,
                                                       GpuShared::SpeciesTextures textures) {
    return make(shared, look, kit, std::move(textures), Options{});
}

std::unique_ptr<Plant3DRenderer> Plant3DRenderer::make(GpuShared* shared, const Look& look, KitValues kit,
                                                       GpuShared::SpeciesTextures textures,
                                                       const Options& options) {
    const Pipes* pipes = Pipes::shared();
    if (shared == nullptr || pipes == nullptr) return nullptr;
    // A positive count in the options wins. Otherwise a software rasterizer gets one sample, which
    // also brings blended leaves and the fading of the still part, and a GPU gets four.
    const int samples = options.samples > 0                   ? options.samples
                        : shared->device->rendersInSoftware() ? 1
                                                              : kSamples;
    return std::unique_ptr<Plant3DRenderer>(
        new Plant3DRenderer(*shared, *pipes, look, kit, std::move(textures), samples, options.visualShade));
}

MeshDetail Plant3DRenderer::meshDetail(double pxPerPt, const std::optional<Rect>& screen) {
    MeshDetail detail{.screen = screen};
    const GpuShared* shared = GpuShared::shared();
    // Only a software rasterizer gets rings cut by their width on screen; elsewhere `ringPxPerPt`
    // stays 0 and the width in points decides. A scale of 0 or less also leaves it at 0.
    if (shared != nullptr && shared->device->rendersInSoftware() && pxPerPt > 0) detail.ringPxPerPt = pxPerPt;
    return detail;
}

// `plainBark` comes from `twin`, so that a copy shares the plain texture instead of making
// another. The statistics are new for each renderer, so a twin's frames are not counted with those
// of the renderer it came from.
Plant3DRenderer::Plant3DRenderer(GpuShared& shared, const Pipes& pipes, const Look& look, KitValues kit,
                                 GpuShared::SpeciesTextures textures, int samples, double visualShade,
                                 std::shared_ptr<GpuTexture> plainBark)
    : m_(shared),
      shared_(pipes),
      tex_(std::move(textures)),
      look_(look),
      kit_(kit),
      plainBark_(std::move(plainBark)),
      samples_(samples),
      visualShade_(visualShade),
      stats_(std::make_shared<GPUStats>()) {
    if (tex_.bark == nullptr && plainBark_ == nullptr) {
        // Without a bark picture the thick wood shows the old bark colour, which the tint leaves as it is.
        plainBark_ = GpuShared::plainTexture(look.barkOld);
    }
}

Plant3DRenderer::~Plant3DRenderer() = default;

// Keeps the whole mesh alive beside its GPU copies. A null mesh empties the buffers and counts,
// and `split` then clears the parts too.
void Plant3DRenderer::setMesh(std::shared_ptr<const Plant3DMesh> mesh) {
    mesh_ = std::move(mesh);
    woodVB_ = mesh_ ? GpuBuffer::of(packedWood(mesh_->woodVertices)) : nullptr;
    woodIB_ = mesh_ ? GpuBuffer::of(mesh_->woodIndices) : nullptr;
    leafBuf_ = mesh_ ? GpuBuffer::of(mesh_->leaves) : nullptr;
    woodIndexCount_ = mesh_ ? std::ssize(mesh_->woodIndices) : 0;
    leafCount_ = mesh_ ? std::ssize(mesh_->leaves) : 0;
    split(mesh_.get());
}

// Unlike `setMesh`, this keeps only the measures, so the caller may free the mesh afterwards. What
// needs the vertices later, as `partAgain` does, has to read them back from the buffers.
void Plant3DRenderer::uploadMesh(const Plant3DMesh& mesh) {
    woodVB_ = GpuBuffer::of(packedWood(mesh.woodVertices));
    woodIB_ = GpuBuffer::of(mesh.woodIndices);
    leafBuf_ = GpuBuffer::of(mesh.leaves);
    woodIndexCount_ = std::ssize(mesh.woodIndices);
    leafCount_ = std::ssize(mesh.leaves);
    // This has to be given `mesh` itself: the measures kept below have no vertices to divide.
    split(&mesh);
    mesh_ = mesh.measures();
}

Plant3DRenderer::Parts Plant3DRenderer::parts(const Plant3DMesh& mesh, double pixel) {
    return parts(Plant3DSplit::of(mesh, pixel), pixel);
}

// `pixel` is stored with the parts because `split` and `fades` later compare it with the size of a
// pixel at the sight being drawn.
Plant3DRenderer::Parts Plant3DRenderer::parts(const Plant3DSplit& split, double pixel) {
    auto upload = [](const Plant3DSplit::Part& from) {
        return Part{GpuBuffer::of(from.woodIndices), std::ssize(from.woodIndices), from.ribbonsFrom,
                    GpuBuffer::of(from.leaves), std::ssize(from.leaves)};
    };
    return {upload(split.still), upload(split.moving), split.still.pieces(), split.moving.pieces(), pixel};
}

// Divides the mesh into a still and a moving part for fading. Returns true only when the parts in
// `made` were taken as they are, which `adoptMesh` needs to know before it accepts pictures drawn
// from them.
bool Plant3DRenderer::split(const Plant3DMesh* mesh, const Parts* made) {
    still_ = moving_ = {};
    // Pictures of the old mesh's ends must not be blended under the new one, so they lose their
    // validity before any early return.
    parted_ = endsValid_ = partsLetGo_ = false;
    // Only a software rasterizer shades the fragments on the processor; a GPU draws the whole mesh.
    if (mesh == nullptr || samples_ != 1) return false;
    // While whole frames are wanted, no part is built or uploaded; the flag leaves that to the
    // first frame that fades again.
    if (wholeFrames_) {
        // Parted only should the frames fade again, for the pixel the last of them would have.
        partedAt_ = splitMove_;
        partsLetGo_ = true;
        return false;
    }
    // The pixel has to match exactly. Parts made for any other size are ignored, and the mesh is
    // divided again here, on the calling thread.
    const bool taken = made != nullptr && made->pixel == splitMove_;
    takeParts(taken ? *made : parts(*mesh, splitMove_));
    return taken;
}

void Plant3DRenderer::takeParts(const Parts& parted) {
    still_ = parted.still;
    moving_ = parted.moving;
    stillPieces_ = parted.stillPieces;
    movingPieces_ = parted.movingPieces;
    partedAt_ = parted.pixel;
    parted_ = true;
}

// Frees everything that only frames on the way through a cycle need. `makeTargets` creates the
// depth and sample textures again at the next frame, and `partedAt_` is kept so that `partAgain`
// knows the pixel to divide for.
void Plant3DRenderer::letPassageGo() {
    dropEnds();
    depth_.reset();
    msColor_.reset();
    // A mesh that was not parted must not be marked for parting again; a mark already set by
    // `split` stays.
    if (!parted_) return;
    still_ = moving_ = {};
    parted_ = false;
    partsLetGo_ = true;
}

// Switching whole frames on frees the parts at once. Switching them off does no work here: `fades`
// makes the parts again when a frame needs them.
void Plant3DRenderer::setWholeFrames(bool on) {
    if (on == wholeFrames_) return;
    wholeFrames_ = on;
    if (on) letPassageGo();
}

// Divides the mesh again from its GPU buffers, since `mesh_` may hold only the measures.
void Plant3DRenderer::partAgain() {
    // Cleared before the attempt, so a read back that fails is not repeated on every frame.
    partsLetGo_ = false;
    if (mesh_ == nullptr) return;
    const auto packed = woodVB_ != nullptr ? woodVB_->values<Wood3Packed>() : std::vector<Wood3Packed>{};
    const auto indices = woodIB_ != nullptr ? woodIB_->values<uint32_t>() : std::vector<uint32_t>{};
    const auto leaves = leafBuf_ != nullptr ? leafBuf_->values<Leaf3Inst>() : std::vector<Leaf3Inst>{};
    // Without every buffer read back the mesh stays unparted, and its frames draw it whole.
    if ((woodVB_ != nullptr && packed.empty()) || std::ssize(indices) != woodIndexCount_ ||
        std::ssize(leaves) != leafCount_)
        return;
    // Only positions and widths say what moves, and the packed vertices keep them exactly.
    std::vector<Wood3Vertex> vertices;
    vertices.reserve(packed.size());
    for (const Wood3Packed& vertex : packed) vertices.push_back(vertex.unpacked());
    const double pixel = partedAt_;
    takeParts(parts(Plant3DSplit::of(vertices, indices, mesh_->ribbonIndices.lower, leaves, pixel), pixel));
}

// Uses the shared device and none of the renderer's own fields. Without a GPU context it returns
// nullptr and nothing is uploaded.
std::shared_ptr<const Plant3DRenderer::MeshBuffers> Plant3DRenderer::upload(const Plant3DMesh& mesh,
                                                                            double partPixel) {
    GpuDevice* device = GpuDevice::shared();
    GpuContext* context = device != nullptr ? device->context() : nullptr;
    if (context == nullptr) return nullptr;
    auto buffers = std::make_shared<MeshBuffers>(MeshBuffers{
        GpuBuffer::of(packedWood(mesh.woodVertices)), GpuBuffer::of(mesh.woodIndices),
        GpuBuffer::of(mesh.leaves), std::ssize(mesh.woodIndices), std::ssize(mesh.leaves), mesh.measures()});
    // The renderers of a software rasterizer draw frames of one sample, which fade the still part.
    if (device->rendersInSoftware()) buffers->parts = parts(mesh, partPixel);
    // Another context sees the buffers' bytes once this one has finished writing them.
    context->finish();
    return buffers;
}

// Takes over buffers that are already on the GPU. `mesh` must be the one they were made from, with
// its vertices still in place, because `split` divides it anew when the parts in `buffers` do not
// fit.
void Plant3DRenderer::adoptMesh(const MeshBuffers& buffers, const Plant3DMesh& mesh) {
    woodVB_ = buffers.woodVertices;
    woodIB_ = buffers.woodIndices;
    leafBuf_ = buffers.leaves;
    woodIndexCount_ = buffers.woodIndexCount;
    leafCount_ = buffers.leafCount;
    // Ends drawn of other parts than these would show another still part.
    if (split(&mesh, buffers.parts ? &*buffers.parts : nullptr) && buffers.ends) {
        // The key comes along with the pictures, so `drawFaded` still draws them again if the
        // frame turns out to have another sight than the one they were made for.
        from_ = buffers.ends->from;
        to_ = buffers.ends->to;
        endsKey_ = buffers.ends->key;
        endsSkipLeaves_ = buffers.ends->skipLeaves;
        endsValid_ = true;
    }
    mesh_ = buffers.measures;
}

// The copy shares the textures but starts without a mesh.
std::unique_ptr<Plant3DRenderer> Plant3DRenderer::twin() const {
    std::unique_ptr<Plant3DRenderer> made(
        new Plant3DRenderer(m_, shared_, look_, kit_, tex_, samples_, visualShade_, plainBark_));
    made->skipLeaves = skipLeaves;
    // Parts that the twin uploads are made for this pixel; with another one, `split` would refuse
    // them in the renderer that adopts them.
    made->splitMove_ = splitMove_;
    made->wholeFrames_ = wholeFrames_;
    return made;
}

// The two pictures are an extra: when they are not wanted or cannot be drawn, the plain buffers
// are returned and the adopting renderer draws the pictures itself. To draw them, this renderer
// adopts `mesh` and so loses the one it had.
std::shared_ptr<const Plant3DRenderer::MeshBuffers> Plant3DRenderer::uploadAhead(
    const Plant3DMesh& mesh, const std::optional<Sight>& sight) {
    std::shared_ptr<const MeshBuffers> buffers = upload(mesh, splitMove_);
    if (buffers == nullptr || !sight || !buffers->parts || wholeFrames_) return buffers;
    adoptMesh(*buffers, mesh);
    const Camera3D camera = Camera3D::screen(sight->view, mesh_->base, sight->yaw.value_or(mesh_->yaw));
    // The frames of the cycle's ends draw the whole mesh; only those on the way fade.
    constexpr double kOnTheWay = 0.5;
    auto commands = m_.makeCommandBuffer();
    // The order matters: `fades` checks that the parts suit this sight and stores its pixel for
    // the next upload, and `makeTargets` provides the depth texture that `drawEnds` draws with.
    if (commands == nullptr || !fades(camera, sight->pxPerPt, kOnTheWay) ||
        !makeTargets(sight->width, sight->height) ||
        !drawEnds(*commands, sight->width, sight->height, camera, sight->pxPerPt))
        return buffers;
    commands->commit();
    // As the buffers, the pictures are seen by another context once this one has drawn them.
    commands->waitUntilCompleted();
    // The thread sits idle until the next cycle; what the driver binned for the two pictures need not
    // wait with it.
    m_.device->releaseDrawnScenes();
    auto ahead = std::make_shared<MeshBuffers>(*buffers);
    ahead->ends = Ends{from_, to_, endsKey_, endsSkipLeaves_};
    return ahead;
}

// Gathers what the shaders need for one frame. `progress` is clamped to 0 to 1, so a caller that
// overshoots the cycle gets its end state.
U3 Plant3DRenderer::uniforms(const Camera3D& camera, int width, int height, double pxPerPt, double progress,
                             bool multisample) const {
    const Plant3DMesh& mesh = *mesh_;
    Camera3D eye = camera;
    // A target that is not finite would spoil the whole matrix, so the mesh's centre stands in for
    // it.
    if (!eye.target.isFinite()) eye.target = mesh.center;
    // The radius of a sphere around the camera's target that holds the whole mesh: a centre 30
    // points from the target and a mesh radius of 100 give 130.
    const double radius = (mesh.center - eye.target).length() + mesh.radius;
    const std::array<float, 16> vp = eye.matrix(width, height, pxPerPt, radius);
    const double t = std::clamp(progress, 0.0, 1.0);

    // Zeroed because `drawFaded` compares these structs byte by byte: fields that stay unset, such
    // as the twig colours of a look without a twig, must not differ from call to call.
    U3 u{};
    std::copy(vp.begin(), vp.end(), u.vp);
    const Vec3 l = lightDirection();
    u.light = {float(l.x), float(l.y), float(l.z), float(ambient)};
    u.barkYoung = rgbw(look_.barkYoung, look_.scale);
    u.barkOld = rgbw(look_.barkOld, kit_.barkSize);
    u.misc = {float(kit_.barkTint), float(diffuse), float(t), float(visualShade_)};
    // Without samples that cover parts of a pixel, wood thinner than a pixel would break into dots; it
    // is drawn a pixel wide instead.
    u.screen = {float(pxPerPt * eye.zoom), multisample ? 0.0f : 1.0f, 0, 0};
    if (look_.twig) {
        const Twig& twig = *look_.twig;
        // The thirst stage follows the morph: from stage 1 to 3 at t = 0.25 it is 1.5.
        const double s = mesh.twigStage.from + t * (mesh.twigStage.to - mesh.twigStage.from);
        u.twigTip = rgbw(thirstColor(twig.tip, s, 0), twig.green);
        // Keeps the second value at least 0.01 above the first, whatever the look says: green 0.4
        // with bark 0.3 gives 0.41.
        u.twigDeep = rgbw(thirstColor(twig.deep, s, 0), std::max(twig.bark, twig.green + 0.01));
    }
    return u;
}

// With `samples` the plant is drawn into that texture and resolved into `target`; without it,
// straight into `target`. Returns false only when the pass cannot be started.
bool Plant3DRenderer::draw(GpuCommandBuffer& commands, GpuTexture& target, GpuTexture* samples,
                           GpuTexture& depth, const Camera3D& camera, double pxPerPt, double progress,
                           int64_t* shaded) const {
    GpuRenderPass desc{samples != nullptr ? samples : &target, GpuLoadAction::clear, {0, 0, 0, 0}};
    desc.depth = &depth;
    desc.clearDepth = 1;
    desc.resolve = samples != nullptr ? &target : nullptr;
    auto pass = GpuRenderEncoder::make(commands, desc);
    if (pass == nullptr) return false;
    // A missing mesh is no failure: nothing is drawn and the caller goes on.
    if (mesh_ == nullptr) return true;

    const U3 u = uniforms(camera, target.width(), target.height(), pxPerPt, progress, samples != nullptr);
    pass->setDepthState(shared_.depth);
    pass->setFrontFacing(GpuWinding::counterClockwise);
    pass->setBytes(1, &u, sizeof u);
    // The null leaf list tells `drawPart` to take the leaf buffer as it stands. The start of the
    // ribbons is capped at the index count, so skipping the leaves cannot ask for more indices
    // than there are.
    const Part whole{woodIB_, woodIndexCount_, std::min(mesh_->ribbonIndices.lower, woodIndexCount_), nullptr,
                     leafCount_};
    const int64_t pieces = drawPart(*pass, u, whole, samples != nullptr);
    if (shaded != nullptr) *shaded = pieces;
    pass->endEncoding();
    return true;
}

// Draws one part, wood first, and returns its pieces, a triangle or a leaf quad counting as one
// each. `u` is taken by value because the leaves of a part need a change in it that the caller's
// copy must not get.
int64_t Plant3DRenderer::drawPart(GpuRenderEncoder& pass, U3 u, const Part& part, bool multisample) const {
    int64_t pieces = 0;
    const GpuTexture* bark = tex_.bark != nullptr ? tex_.bark.get() : plainBark_.get();
    // Ribbon leaves are stored as wood triangles at the end of the index list, so stopping at
    // their start leaves them out together with the quads.
    const int64_t woodCount = skipLeaves ? part.ribbonsFrom : part.woodCount;
    if (woodVB_ != nullptr && part.wood != nullptr && woodCount > 0 && bark != nullptr) {
        pass.setPipeline(*shared_.woodPipe);
        pass.setCullMode(GpuCullMode::back);
        pass.setStorageBuffer(0, *woodVB_);
        pass.setTexture(0, *bark);
        pass.setSampler(0, *m_.repeatSampler);
        pass.drawIndexedTriangles(*part.wood, static_cast<int>(woodCount));
        pieces += woodCount / 3;
    }
    if (leafBuf_ != nullptr && part.leafCount > 0 && !skipLeaves && tex_.leaves != nullptr &&
        tex_.spriteInfo != nullptr) {
        pass.setPipeline(multisample ? *shared_.leafPipe : *shared_.leafBlendPipe);
        // A leaf is a single flat quad and has to show from both sides, so nothing is culled here.
        pass.setCullMode(GpuCullMode::none);
        // A part brings its own leaf list, bound beside the full leaf buffer, and `screen.z` tells
        // the shader that it is there. The uniforms are sent again because the pass already holds
        // the old value.
        if (part.leaves != nullptr) {
            u.screen.z = 1;
            pass.setBytes(1, &u, sizeof u);
            pass.setStorageBuffer(3, *part.leaves);
        }
        pass.setStorageBuffer(0, *leafBuf_);
        pass.setStorageBuffer(2, *tex_.spriteInfo);
        pass.setTexture(0, *tex_.leaves);
        // Without an edge texture the leaf texture fills its slot, so that the slot is not left
        // unbound.
        pass.setTexture(1, tex_.edges != nullptr ? *tex_.edges : *tex_.leaves);
        pass.setSampler(0, *m_.clampSampler);
        pass.setSampler(1, *m_.clampSampler);
        pass.drawTriangleStrip(4, static_cast<int>(part.leafCount));
        pieces += part.leafCount;
    }
    return pieces;
}

// Tells whether this frame can be faded, and along the way notes its pixel and makes parts that
// were let go. The ends of the cycle are excluded, and so is a `progress` that is not a number,
// since both comparisons fail for it.
bool Plant3DRenderer::fades(const Camera3D& camera, double pxPerPt, double progress) {
    if (wholeFrames_ || samples_ != 1 || mesh_ == nullptr || !(progress > 0 && progress < 1)) return false;
    // The size of one pixel in points: 2 pixels per point at zoom 1.5 make it a third of a point.
    const double pixel = 1 / (pxPerPt * camera.zoom);
    if (!(pixel > 0) || !std::isfinite(pixel)) return false;
    // Stored even if the answer turns out to be no, so that the next mesh is divided for the
    // current size on screen.
    splitMove_ = pixel;
    if (partsLetGo_) partAgain();
    // Parts made for a smaller pixel are only more careful; when most of the plant moves, fading its
    // ends costs more than drawing it whole.
    return parted_ && partedAt_ <= pixel && stillPieces_ > 0 && stillPieces_ >= movingPieces_;
}

// Draws the still part alone at one end of the cycle. Both ends use the same depth texture,
// cleared for each, so the depth that the fade needs later has to be kept in `nearness`.
// `makeTargets` must have run before.
bool Plant3DRenderer::drawEnd(GpuCommandBuffer& commands, End& end, const U3& u) {
    GpuRenderPass desc{end.color.get(), GpuLoadAction::clear, {0, 0, 0, 0}};
    desc.depth = depth_.get();
    desc.clearDepth = 1;
    desc.largest = end.nearness.get();
    auto pass = GpuRenderEncoder::make(commands, desc);
    if (pass == nullptr) return false;
    pass->setDepthState(shared_.depth);
    pass->setFrontFacing(GpuWinding::counterClockwise);
    pass->setBytes(1, &u, sizeof u);
    drawPart(*pass, u, still_, false);
    pass->endEncoding();
    return true;
}

// Draws one frame on the way from the two end pictures and the moving part. On false the caller
// has to draw the frame whole.
bool Plant3DRenderer::drawFaded(GpuCommandBuffer& commands, GpuTexture& target, const Camera3D& camera,
                                double pxPerPt, double progress) {
    const int w = target.width();
    const int h = target.height();
    // Taken at progress 0 whatever the frame's own progress, so the key stays the same through the
    // cycle and changes only with the sight, the size or the shading values.
    const U3 start = uniforms(camera, w, h, pxPerPt, 0, false);
    const bool sameSight = std::memcmp(&start, &endsKey_, sizeof start) == 0 && endsSkipLeaves_ == skipLeaves;
    if ((!endsValid_ || !sameSight || !sameSize(from_.color, target)) &&
        !drawEnds(commands, w, h, camera, pxPerPt))
        return false;

    // The old contents need no clearing, because the fade writes the whole target.
    GpuRenderPass desc{&target, GpuLoadAction::dontCare, {0, 0, 0, 0}};
    desc.depth = depth_.get();
    desc.clearDepth = 1;
    auto pass = GpuRenderEncoder::make(commands, desc);
    if (pass == nullptr) return false;
    const U3 u = uniforms(camera, w, h, pxPerPt, progress, false);
    pass->setBytes(1, &u, sizeof u);
    pass->setPipeline(*shared_.fadePipe);
    // The fade has to pass the depth test everywhere and leave the still part's depth behind, so
    // that the moving part drawn next is hidden where it lies behind.
    pass->setDepthState(shared_.cover);
    pass->setTexture(0, *from_.color);
    pass->setTexture(1, *to_.color);
    pass->setTexture(2, *from_.nearness);
    pass->setTexture(3, *to_.nearness);
    pass->drawTriangles(3);
    pass->setDepthState(shared_.depth);
    pass->setFrontFacing(GpuWinding::counterClockwise);
    // Only the moving part counts as this frame's pieces; the two pictures are not included.
    framedPieces_ = drawPart(*pass, u, moving_, false);
    pass->endEncoding();
    return true;
}

bool Plant3DRenderer::drawEnds(GpuCommandBuffer& commands, int w, int h, const Camera3D& camera,
                               double pxPerPt) {
    // Withdrawn first, so that a failure halfway does not leave one new and one old picture marked
    // as a valid pair.
    endsValid_ = false;
    for (End* end : {&from_, &to_}) {
        if (end->color != nullptr && end->color->width() == w && end->color->height() == h &&
            end->nearness != nullptr)
            continue;
        end->color = renderTarget(GpuPixelFormat::rgba8, w, h, 1);
        end->nearness = renderTarget(GpuPixelFormat::r32f, w, h, 1);
        if (end->color == nullptr || end->nearness == nullptr) {
            // Both ends go, not just the one that failed, since one picture alone is of no use to
            // the fade.
            dropEnds();
            return false;
        }
    }
    const U3 start = uniforms(camera, w, h, pxPerPt, 0, false);
    if (!drawEnd(commands, from_, start) ||
        !drawEnd(commands, to_, uniforms(camera, w, h, pxPerPt, 1, false)))
        return false;
    endsValid_ = true;
    // The key is stored from the uniforms of the start, the same ones that `drawFaded` builds for
    // its comparison.
    endsKey_ = start;
    endsSkipLeaves_ = skipLeaves;
    ++endPasses_;
    return true;
}

void Plant3DRenderer::dropEnds() {
    from_ = to_ = {};
    endsValid_ = false;
}

// Testing the depth texture is enough, as the sample texture is made and dropped together with it.
// With one sample there is no `msColor_`, and `draw` then goes straight to the target.
bool Plant3DRenderer::makeTargets(int w, int h) {
    if (depth_ != nullptr && depth_->width() == w && depth_->height() == h) return true;
    depth_ = renderTarget(GpuPixelFormat::depth32f, w, h, samples_);
    msColor_ = samples_ > 1 ? renderTarget(GpuPixelFormat::rgba8, w, h, samples_) : nullptr;
    if (depth_ == nullptr || (samples_ > 1 && msColor_ == nullptr)) {
        depth_.reset();
        msColor_.reset();
        return false;
    }
    return true;
}

// Records one frame into `commands` and leaves the commit to the caller. If the targets cannot be
// made, nothing is recorded.
void Plant3DRenderer::encode(GpuCommandBuffer& commands, GpuTexture& target, const Camera3D& camera,
                             double pxPerPt, double progress) {
    if (!makeTargets(target.width(), target.height())) return;
    framedPieces_ = 0;
    // `fades` has to come first, since it provides the parts that `drawFaded` uses. If either says
    // no, the frame is drawn whole below.
    const bool faded =
        fades(camera, pxPerPt, progress) && drawFaded(commands, target, camera, pxPerPt, progress);
    if (!faded && !draw(commands, target, msColor_.get(), *depth_, camera, pxPerPt, progress, &framedPieces_))
        return;
    // The frame at the end of the cycle stays until the next mesh: a plant at rest keeps no more than it
    // did before it moved. A cycle played again draws its ends anew.
    if (progress >= 1) dropEnds();
    // The handler holds the statistics themselves rather than the renderer, so it may run after
    // the renderer is gone.
    commands.addCompletedHandler([stats = stats_](const GpuCommandBuffer& done) {
        stats->add(done.gpuEndTime() - done.gpuStartTime());
    });
}

// Works with textures of its own, so a snapshot leaves the frame targets and the end pictures
// alone. The call blocks until the GPU has finished.
std::optional<QImage> Plant3DRenderer::image(const Camera3D& camera, Size size, double pxPerPt,
                                             double progress) {
    const int w = snapshotSide(size.width, pxPerPt);
    const int h = snapshotSide(size.height, pxPerPt);
    if (w <= 0 || h <= 0) return std::nullopt;
    GpuTextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.renderTarget = true;
    auto target = GpuTexture::make(desc);
    // A snapshot is taken once and kept, so it has the samples of a GPU wherever it is drawn.
    auto color = renderTarget(GpuPixelFormat::rgba8, w, h, kSamples);
    auto depth = renderTarget(GpuPixelFormat::depth32f, w, h, kSamples);
    auto commands = m_.makeCommandBuffer();
    if (target == nullptr || color == nullptr || depth == nullptr || commands == nullptr) return std::nullopt;
    if (!draw(*commands, *target, color.get(), *depth, camera, pxPerPt, progress)) return std::nullopt;
    commands->commit();
    commands->waitUntilCompleted();
    {
        // `lastGPUms` reads this value under the same lock, so it may be called from another
        // thread.
        std::lock_guard<std::mutex> guard(gpuLock_);
        lastGPUms_ = (commands->gpuEndTime() - commands->gpuStartTime()) * 1000;
    }
    return GpuShared::readImage(*target);
}

// Draws a frame with the renderer's own sample count and reads it back, always from the whole
// mesh. The target and the pixels are kept between calls, so a run of frames of one size does not
// allocate them each time.
std::optional<QImage> Plant3DRenderer::frameImage(const Camera3D& camera, Size size, double pxPerPt,
                                                  double progress) {
    const int w = snapshotSide(size.width, pxPerPt);
    const int h = snapshotSide(size.height, pxPerPt);
    if (w <= 0 || h <= 0) return std::nullopt;
    if (frameTarget_ == nullptr || frameTarget_->width() != w || frameTarget_->height() != h) {
        GpuTextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.renderTarget = true;
        frameTarget_ = GpuTexture::make(desc);
    }
    auto commands = m_.makeCommandBuffer();
    if (frameTarget_ == nullptr || commands == nullptr || !makeTargets(w, h)) return std::nullopt;
    if (!draw(*commands, *frameTarget_, msColor_.get(), *depth_, camera, pxPerPt, progress))
        return std::nullopt;
    commands->commit();
    commands->waitUntilCompleted();
    {
        std::lock_guard<std::mutex> guard(gpuLock_);
        lastGPUms_ = (commands->gpuEndTime() - commands->gpuStartTime()) * 1000;
    }
    // A picture still held elsewhere is left alone; reading into it would change what its holder sees.
    if (!framePixels_.isDetached() || framePixels_.width() != w || framePixels_.height() != h)
        framePixels_ = QImage();
    if (!frameTarget_->readImage(framePixels_)) return std::nullopt;
    framePixels_.setColorSpace(QColorSpace(QColorSpace::SRgb));
    // The returned image shares its pixels with `framePixels_`; as long as the caller holds it,
    // the test above finds the pixels not detached and the next call starts a new picture.
    return framePixels_;
}

// The seconds collected by the completed handlers become milliseconds: 0.012 is returned as 12.
Plant3DRenderer::Stats Plant3DRenderer::takeStats() {
    const auto [frames, seconds] = stats_->take();
    return {frames, seconds * 1000};
}

double Plant3DRenderer::lastGPUms() const {
    std::lock_guard<std::mutex> guard(gpuLock_);
    return lastGPUms_;
}

// Builds a renderer for this one picture, so the mesh is uploaded anew on each call.
std::optional<QImage> Plant3DMesh::image(const Rect& view, double pxPerPt, const Species& species,
                                         const Species& form) const {
    auto renderer = Plant3DRenderer::make(species, form);
    if (renderer == nullptr) return std::nullopt;
    // The renderer lives only inside this call, so it may hold this mesh without owning it.
    renderer->setMesh(std::shared_ptr<const Plant3DMesh>(this, [](const Plant3DMesh*) {}));
    const Camera3D camera = Camera3D::screen(view, base, yaw);
    return renderer->image(camera, {view.width, view.height}, pxPerPt, 1);
}

}  // namespace verdany
