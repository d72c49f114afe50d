/*
 * Draws a plant on the GPU by sorting its pieces by how much they change over a cycle, so that
 * little is redrawn each frame. load uploads the instances and measures their change, and splitAt
 * parts them into fading, stepping and moving ones. drawEnd paints the fading part at the cycle's
 * ends, drawStep blends those pictures into the cached one and adds the stepping part, and encode
 * copies the result and draws the moving part over it. Lists, pictures and validity flags depend
 * on each other, so a change to one must invalidate what was built from it. image and frameImage
 * bypass the cache and block.
 */
#include "render/tree_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/gpu_buffer.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_pipeline.h"
#include "platform/gpu_render_encoder.h"
#include "platform/gpu_texture.h"
#include "render/colors.h"
#include "render/looks.h"
#include "render/photo_kit.h"
#include "render/snapshot_side.h"

namespace verdany {

namespace {

int64_t countOf(size_t n) {
    return static_cast<int64_t>(n);
}

size_t lengthOf(const std::shared_ptr<GpuBuffer>& buffer) {
    return buffer != nullptr ? buffer->length() : 0;
}

// Whether any lane the shaders interpolate differs between the start and the end of the cycle.
bool changes(const WoodInst& w) {
    return w.ab0 != w.ab1 || w.r.x != w.r.z || w.r.y != w.r.w || w.arc.x != w.arc.z || w.arc.y != w.arc.w ||
           w.ex.x != w.ex.y || w.ex.z != w.ex.w || w.color.x != w.color.y;
}

bool changes(const LeafInst& l) {
    return l.p.x != l.p.z || l.p.y != l.p.w || l.ang.x != l.ang.y || l.ang.z != l.ang.w ||
           l.tilt.x != l.tilt.y || l.tilt.z != l.tilt.w || l.c0 != l.c1 || l.fall.z != l.fall.w;
}

std::shared_ptr<GpuTexture> makeTarget(GpuPixelFormat format, int w, int h) {
    GpuTextureDesc desc;
    desc.format = format;
    desc.width = w;
    desc.height = h;
    desc.renderTarget = true;
    return GpuTexture::make(desc);
}

// What the cached picture of a frame into a `w` x `h` target depends on besides the scene.
std::string cacheKeyOf(int w, int h, const TreeRenderer::Frame& frame) {
    char key[160];
    // 17 significant digits tell any two different doubles apart, so the slightest change of view
    // gives a new key. The longest text takes 150 bytes with its terminator, which fits the array.
    std::snprintf(key, sizeof key, "%dx%d %.17g %.17g %.17g %.17g @%.17g", w, h, frame.view.x, frame.view.y,
                  frame.view.width, frame.view.height, frame.pxPerPt);
    return key;
}

}  // namespace

// Called from the completed handler that encode registers; the lock keeps the sum and the frame
// count in step with a take on another thread.
void GPUStats::add(double seconds) {
    std::lock_guard<std::mutex> guard(lock_);
    total_ += seconds;
    frames_ += 1;
}

// Reading and clearing happen under one lock, so a frame that completes meanwhile counts in this
// report or in the next, not in both or neither.
std::pair<int64_t, double> GPUStats::take() {
    std::lock_guard<std::mutex> guard(lock_);
    const auto taken = std::make_pair(frames_, total_);
    frames_ = 0;
    total_ = 0;
    return taken;
}

std::unique_ptr<TreeRenderer> TreeRenderer::make(const Species& species, const Species& form) {
    GpuShared* shared = GpuShared::shared();
    if (shared == nullptr) return nullptr;
    const PhotoKit kit = LeafCache::shared().kit(species);
    return make(shared, lookOf(form), {kit.barkSize, kit.barkTint}, shared->textures(species));
}

std::unique_ptr<TreeRenderer> TreeRenderer::make(GpuShared* shared, const Look& look, KitValues kit,
                                                 GpuShared::SpeciesTextures textures) {
    if (shared == nullptr) return nullptr;
    // The constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<TreeRenderer>(new TreeRenderer(*shared, look, kit, std::move(textures)));
}

TreeRenderer::TreeRenderer(GpuShared& shared, const Look& look, KitValues kit,
                           GpuShared::SpeciesTextures textures)
    : m_(shared), tex_(std::move(textures)), look_(look), kit_(kit), stats_(std::make_shared<GPUStats>()) {
    if (tex_.bark == nullptr) {
        // Without a bark picture the thick wood shows the old bark colour, which the tint leaves as it is,
        // instead of whatever an empty texture unit would give.
        plainBark_ = GpuShared::plainTexture(look.barkOld);
    }
}

TreeRenderer::~TreeRenderer() = default;

std::unique_ptr<TreeRenderer> TreeRenderer::twin() const {
    std::unique_ptr<TreeRenderer> twin(new TreeRenderer(m_, look_, kit_, tex_));
    // Both renderers add to one total from here on, so takeStats on either empties it for both.
    // The switches below are copied only once: a later change to one renderer does not reach the
    // other.
    twin->stats_ = stats_;
    twin->skipWood = skipWood;
    twin->skipLeaves = skipLeaves;
    return twin;
}

// Uploads the instances and measures each one's change on the CPU, which splitAt needs later when
// the pixel size is known. The cache textures and their key stay, so a new cycle in the same view
// draws into the same memory.
void TreeRenderer::load(const SceneData& scene) {
    woodBuf_ = GpuBuffer::of(scene.wood);
    leafBuf_ = GpuBuffer::of(scene.leaves);
    woodCount_ = countOf(scene.wood.size());
    leafCount_ = countOf(scene.leaves.size());
    // The value is held as a float, so the test sits half a step below woodRibbon; anything from
    // woodRibbon up counts.
    hasRibbons_ = std::any_of(scene.wood.begin(), scene.wood.end(),
                              [](const WoodInst& w) { return w.misc.x > float(woodRibbon) - 0.5f; });
    woodMove_.resize(scene.wood.size());
    std::transform(scene.wood.begin(), scene.wood.end(), woodMove_.begin(),
                   [](const WoodInst& w) { return movement(w); });
    leafMove_.resize(scene.leaves.size());
    std::transform(scene.leaves.begin(), scene.leaves.end(), leafMove_.begin(),
                   [](const LeafInst& l) { return movement(l); });
    woodChanges_.resize(scene.wood.size());
    std::transform(scene.wood.begin(), scene.wood.end(), woodChanges_.begin(),
                   [](const WoodInst& w) { return changes(w); });
    leafChanges_.resize(scene.leaves.size());
    std::transform(scene.leaves.begin(), scene.leaves.end(), leafChanges_.begin(),
                   [](const LeafInst& l) { return changes(l); });
    fading_ = stepping_ = moving_ = {};
    // Thresholds of -1 make the next splitAt rebuild its lists even when the pixel size and the
    // slow steps are the same as in the last cycle.
    fadeThreshold_ = splitThreshold_ = -1;
    sceneValid_ = fromValid_ = toValid_ = false;
}

// Leaves the renderer ready for another load. Until then encode finds no wood buffer, takes the
// path without a cache and only clears its target. The targets of frameImage are kept.
void TreeRenderer::unload() {
    woodBuf_.reset();
    leafBuf_.reset();
    woodCount_ = leafCount_ = 0;
    // Swapping with an empty vector gives the memory back, whereas clear would keep the capacity.
    std::vector<float>().swap(woodMove_);
    std::vector<float>().swap(leafMove_);
    std::vector<bool>().swap(woodChanges_);
    std::vector<bool>().swap(leafChanges_);
    fading_ = stepping_ = moving_ = {};
    fadeThreshold_ = splitThreshold_ = -1;
    hasRibbons_ = false;
    dropCache();
}

// Releases the pictures but keeps the split, which depends on the scene and the thresholds and not
// on any texture. cacheKey_ may stay as it is, since makeCache asks for the textures as well as
// the key.
void TreeRenderer::dropCache() {
    scene_.reset();
    order_.reset();
    from_ = to_ = {};
    sceneValid_ = fromValid_ = toValid_ = false;
}

void TreeRenderer::splitAt(double fade, double move) {
    // An exact comparison is enough, as the same frame settings give the same thresholds. Passing
    // this point costs new lists and the redrawing of all three pictures.
    if (fade == fadeThreshold_ && move == splitThreshold_) return;
    fadeThreshold_ = fade;
    splitThreshold_ = move;
    // The pieces that change more than `move` in the cycle are drawn at every frame, those that change
    // more than `fade` at every slow step, the rest only at the start and the end of the cycle. A part
    // that is whole needs no list.
    bool fadeChanges = false;
    auto split = [&](const std::vector<float>& moves, const std::vector<bool>& changed, Picks Split::*part) {
        std::vector<uint32_t> lists[3];
        for (size_t i = 0; i < moves.size(); ++i) {
            const double m = double(moves[i]);
            // With `fade` 0.2 and `move` 1, a piece that changes by 0.1 fades, one by 0.5 steps
            // and one by 3 moves. A piece exactly on a threshold goes to the calmer part.
            const int which = m > move ? 2 : m > fade ? 1 : 0;
            // Indices are added in ascending order, so each list keeps the drawing order of the
            // scene.
            lists[which].push_back(static_cast<uint32_t>(i));
            // Gathered over wood and leaves together. If no fading piece changes at all, the
            // picture of the cycle's start is not needed and drawStep does without it.
            fadeChanges = fadeChanges || (which == 0 && changed[i]);
        }
        Split* splits[3] = {&fading_, &stepping_, &moving_};
        for (int k = 0; k < 3; ++k) {
            const bool whole = lists[k].size() == moves.size();
            // A null list means every instance, not none: only the count says that a part is
            // empty. For a scene without wood all three parts are whole with count 0, and drawWood
            // returns early on that.
            splits[k]->*part = {whole ? nullptr : GpuBuffer::of(lists[k]), countOf(lists[k].size())};
        }
    };
    split(woodMove_, woodChanges_, &Split::wood);
    split(leafMove_, leafChanges_, &Split::leaves);
    fadeChanges_ = fadeChanges;
    // The pictures were drawn from the former lists; with the new ones a piece could show twice or
    // not at all.
    sceneValid_ = fromValid_ = toValid_ = false;
}

// Fills all six vectors with the values of the frame. The passes then patch their own copy: [1][1]
// and [4][3] set the moment for the two rhythms, [5][1] hides wood other than rosette leaves,
// [5][2] turns on the list and [5][3] the test against the order picture. A change to this layout
// must be matched in those places and in the shaders.
TreeRenderer::Uniforms TreeRenderer::uniforms(const Rect& view, double pxPerPt, double progress, double slow,
                                              double time, double ground) const {
    Uniforms u{};
    auto set = [&u](int i, double x, double y, double z, double w) {
        u.u[i][0] = float(x);
        u.u[i][1] = float(y);
        u.u[i][2] = float(z);
        u.u[i][3] = float(w);
    };
    set(0, view.x, view.y, view.width, view.height);
    set(1, pxPerPt, progress, time, ground);
    set(2, look_.barkYoung.r, look_.barkYoung.g, look_.barkYoung.b, look_.scale);
    set(3, look_.barkOld.r, look_.barkOld.g, look_.barkOld.b, kit_.barkSize);
    set(4, kit_.barkTint, lightDir.x, lightDir.y, slow);
    set(5, skipLeaves ? 1 : 0, 0, 0, 0);
    return u;
}

// The leaf stage binds all three resources, so if one is missing the plant is drawn without
// leaves. frameImage asks this too before it lays down depth.
bool TreeRenderer::drawsLeaves() const {
    return !skipLeaves && tex_.leaves != nullptr && tex_.edges != nullptr && tex_.spriteInfo != nullptr;
}

// Takes the uniforms by value, so the list switch set here does not leak into the caller's next
// draw. Each instance is a strip of four corners, and `pipeline` replaces the usual one only for
// frameImage.
void TreeRenderer::drawWood(GpuRenderEncoder& pass, Uniforms u, const GpuBuffer* wood, const Picks& picks,
                            const GpuPipeline* pipeline) const {
    const GpuTexture* bark = tex_.bark != nullptr ? tex_.bark.get() : plainBark_.get();
    if (wood == nullptr || picks.count <= 0 || bark == nullptr) return;
    u.u[5][2] = picks.list != nullptr ? 1 : 0;
    pass.setPipeline(pipeline != nullptr ? *pipeline : *m_.woodPipeS);
    pass.setBytes(1, &u, sizeof u);
    pass.setStorageBuffer(0, *wood);
    // Bound only together with the switch above, by which the shader reads the instance number
    // from this list instead of counting straight through.
    if (picks.list != nullptr) pass.setStorageBuffer(3, *picks.list);
    pass.setTexture(0, *bark);
    pass.setSampler(0, *m_.repeatSampler);
    pass.drawTriangleStrip(4, static_cast<int>(picks.count));
}

void TreeRenderer::drawLeaves(GpuRenderEncoder& pass, Uniforms u, const GpuBuffer* leaves, const Picks& picks,
                              const GpuPipeline* pipeline) const {
    if (leaves == nullptr || picks.count <= 0 || !drawsLeaves()) return;
    u.u[5][2] = picks.list != nullptr ? 1 : 0;
    pass.setPipeline(pipeline != nullptr ? *pipeline : *m_.leafPipe);
    pass.setBytes(1, &u, sizeof u);
    pass.setStorageBuffer(0, *leaves);
    if (picks.list != nullptr) pass.setStorageBuffer(3, *picks.list);
    pass.setStorageBuffer(2, *tex_.spriteInfo);
    pass.setTexture(0, *tex_.leaves);
    pass.setTexture(1, *tex_.edges);
    pass.setSampler(0, *m_.clampSampler);
    pass.setSampler(1, *m_.clampSampler);
    pass.drawTriangleStrip(4, static_cast<int>(picks.count));
}

// Does not compare sizes: an existing pair fits because makeCache drops both end pictures whenever
// the target size or the view changes.
bool TreeRenderer::makePicture(Picture& picture, int w, int h) const {
    if (picture.color != nullptr && picture.order != nullptr) return true;
    picture.color = makeTarget(GpuPixelFormat::rgba8, w, h);
    picture.order = makeTarget(GpuPixelFormat::r32f, w, h);
    return picture.color != nullptr && picture.order != nullptr;
}

bool TreeRenderer::makeCache(int w, int h, const Frame& frame) {
    std::string key = cacheKeyOf(w, h, frame);
    if (scene_ != nullptr && order_ != nullptr && cacheKey_ == key) return true;
    // The end pictures go too, as they were drawn for the former size and view; keeping them would
    // blend a wrong picture into the new cache.
    dropCache();
    scene_ = makeTarget(GpuPixelFormat::rgba8, w, h);
    order_ = makeTarget(GpuPixelFormat::r32f, w, h);
    if (scene_ == nullptr || order_ == nullptr) {
        dropCache();
        return false;
    }
    ++cachePicturesMade_;
    // Stored only once both textures exist, so the key describes the textures that are held.
    cacheKey_ = std::move(key);
    return true;
}

// Draws the fading part alone at `t`, 0 for the start or 1 for the end. makeCache and splitAt must
// have run before, since the size comes from scene_ and the pieces from fading_. True means that
// the drawing is recorded, not that the GPU has finished it.
bool TreeRenderer::drawEnd(GpuCommandBuffer& commands, const Uniforms& real, Picture& picture, float t) {
    if (!makePicture(picture, scene_->width(), scene_->height())) {
        picture = {};
        return false;
    }
    GpuRenderPass endPass{picture.color.get(), GpuLoadAction::clear, {0, 0, 0, 0}};
    endPass.largest = picture.order.get();
    auto pass = GpuRenderEncoder::make(commands, endPass);
    if (pass == nullptr) return false;
    Uniforms at = real;
    // Both rhythms are set to the same moment, so each piece stands at that end whichever of the
    // two it follows.
    at.u[1][1] = at.u[4][3] = t;
    drawWood(*pass, at, woodBuf_.get(), fading_.wood);
    drawLeaves(*pass, at, leafBuf_.get(), fading_.leaves);
    pass->endEncoding();
    ++fadePasses_;
    return true;
}

void TreeRenderer::drawStep(GpuCommandBuffer& commands, const Uniforms& real, double slow) {
    // The end pictures are drawn when a step first needs them: the start only while the part that fades
    // changes and the cycle has not reached its end.
    const bool fades = fadeChanges_ && slow < 1;
    if (!toValid_) toValid_ = drawEnd(commands, real, to_, 1);
    if (fades && !fromValid_) fromValid_ = drawEnd(commands, real, from_, 0);
    if (!toValid_) return;

    // The old content need not be loaded, because the fade below covers the whole target before
    // anything else is drawn.
    GpuRenderPass stepPass{scene_.get(), GpuLoadAction::dontCare, {0, 0, 0, 0}};
    stepPass.largest = order_.get();
    auto pass = GpuRenderEncoder::make(commands, stepPass);
    if (pass == nullptr) return;
    // Everything that changes little follows the slow rhythm, whatever its timing flag.
    Uniforms still = real;
    still.u[1][1] = still.u[4][3] = static_cast<float>(slow);
    // Without a start picture the end picture serves as both sources and the blend is set to 1.
    // With one, slow 0.25 blends a quarter of the way from start to end.
    const bool fromStart = fades && fromValid_;
    const Picture& from = fromStart ? from_ : to_;
    Uniforms fade = still;
    if (!fromStart) fade.u[4][3] = 1;
    pass->setBytes(1, &fade, sizeof fade);
    pass->setPipeline(*m_.fadePipe);
    pass->setTexture(0, *from.color);
    pass->setTexture(1, *to_.color);
    pass->setTexture(2, *from.order);
    pass->setTexture(3, *to_.order);
    pass->drawTriangles(3);
    // What steps goes over the fade wherever nothing later in the drawing order covers it.
    still.u[5][3] = 1;
    // order_ is being written by this pass and cannot be sampled in it, so the stepping pieces are
    // tested against the order of the nearer end: the start's at slow 0.25, the end's at 0.75.
    pass->setTexture(2, *(fade.u[4][3] < 0.5f ? from.order : to_.order));
    drawWood(*pass, still, woodBuf_.get(), stepping_.wood);
    drawLeaves(*pass, still, leafBuf_.get(), stepping_.leaves);
    pass->endEncoding();
    sceneValid_ = true;
    lastSlow_ = slow;
    ++cachePasses_;
    // The cached picture now holds the cycle's end, which stays until the next scene: a plant at rest
    // keeps no more than it did before it moved. A cycle played again draws its ends anew.
    if (slow >= 1) {
        from_ = to_ = {};
        fromValid_ = toValid_ = false;
    }
}

// Without wood the leaves go straight into the target. Otherwise makeCache and splitAt come first,
// because either may invalidate the cached picture, and only then can the test of sceneValid_
// decide whether drawStep has to run. That pass must be recorded before the target's pass opens,
// which samples what it drew.
void TreeRenderer::encode(GpuCommandBuffer& commands, GpuTexture& target, const Frame& frame) {
    const double progress = frame.progress;
    const double slow = frame.slowProgress.value_or(progress);
    const Uniforms real =
        uniforms(frame.view, frame.pxPerPt, progress, slow, frame.now - appEpoch(), frame.ground);
    const Picks allWood{nullptr, woodCount_};
    const Picks allLeaves{nullptr, leafCount_};

    std::unique_ptr<GpuRenderEncoder> pass;
    if (skipWood || woodBuf_ == nullptr) {
        pass = GpuRenderEncoder::make(commands, {&target, GpuLoadAction::clear, {0, 0, 0, 0}});
        if (pass == nullptr) return;
        // Rosette leaves are instances of the wood buffer, so they need the wood stage even when
        // wood is skipped; the switch hides the rest of the wood.
        if (hasRibbons_ && !skipLeaves) {
            Uniforms leavesOnly = real;
            leavesOnly.u[5][1] = 1;
            drawWood(*pass, leavesOnly, woodBuf_.get(), allWood);
        }
        drawLeaves(*pass, real, leafBuf_.get(), allLeaves);
    } else {
        if (!makeCache(target.width(), target.height(), frame)) return;
        const double move = frameMove(frame.pxPerPt, frame.slowSteps);
        splitAt(fadeMove(frame.pxPerPt, frame.slowSteps), move);
        if (!sceneValid_ || slow != lastSlow_) drawStep(commands, real, slow);

        // The cached picture, then what moves, wherever nothing later in the drawing order covers it.
        pass = GpuRenderEncoder::make(commands, {&target, GpuLoadAction::dontCare, {0, 0, 0, 0}});
        if (pass == nullptr) return;
        pass->setBytes(1, &real, sizeof real);
        pass->setPipeline(*m_.copyPipe);
        pass->setTexture(0, *scene_);
        pass->drawTriangles(3);
        Uniforms moving = real;
        // These pieces change too much to wait for a slow step, so they follow the frame's
        // progress in both rhythms.
        moving.u[4][3] = static_cast<float>(progress);
        moving.u[5][3] = 1;
        pass->setTexture(2, *order_);
        drawWood(*pass, moving, woodBuf_.get(), moving_.wood);
        drawLeaves(*pass, moving, leafBuf_.get(), moving_.leaves);
    }
    pass->endEncoding();

    // The handler holds the statistics and not the renderer, which may be gone by the time the GPU
    // completes the frame.
    commands.addCompletedHandler([stats = stats_](const GpuCommandBuffer& done) {
        stats->add(done.gpuEndTime() - done.gpuStartTime());
    });
}

// Foretells what encode would do without changing anything, so its tests must stay in line with
// makeCache, splitAt and drawStep. A new key or new thresholds would discard the end pictures,
// hence true at once.
bool TreeRenderer::needsStill(int width, int height, const Frame& frame) const {
    if (skipWood || woodBuf_ == nullptr) return false;
    if (scene_ == nullptr || order_ == nullptr || cacheKey_ != cacheKeyOf(width, height, frame) ||
        fadeMove(frame.pxPerPt, frame.slowSteps) != fadeThreshold_ ||
        frameMove(frame.pxPerPt, frame.slowSteps) != splitThreshold_)
        return true;
    const double slow = frame.slowProgress.value_or(frame.progress);
    // The cached picture already shows this slow step, so the frame would only copy it, even if
    // the end pictures have been released.
    if (sceneValid_ && slow == lastSlow_) return false;
    return !toValid_ || (fadeChanges_ && slow < 1 && !fromValid_);
}

// Goes through the same preparation as encode, so a frame of another size, view or step count
// discards what was drawn for the last one. At slow 0 with a fading part that changes, the first
// call records the end and the next the start; once both are there it returns false.
bool TreeRenderer::drawAhead(GpuCommandBuffer& commands, int width, int height, const Frame& frame) {
    if (skipWood || woodBuf_ == nullptr || !makeCache(width, height, frame)) return false;
    splitAt(fadeMove(frame.pxPerPt, frame.slowSteps), frameMove(frame.pxPerPt, frame.slowSteps));
    const double slow = frame.slowProgress.value_or(frame.progress);
    const Uniforms real =
        uniforms(frame.view, frame.pxPerPt, frame.progress, slow, frame.now - appEpoch(), frame.ground);
    // One picture a call: each is a whole drawing of most of the plant.
    if (!toValid_) {
        toValid_ = drawEnd(commands, real, to_, 1);
        return true;
    }
    if (fadeChanges_ && slow < 1 && !fromValid_) {
        fromValid_ = drawEnd(commands, real, from_, 0);
        return true;
    }
    return false;
}

// Uses buffers and a target of its own and leaves the loaded scene and the cache alone, which is
// why it can be const. Both rhythms get `progress` and the time is 0, so the picture does not
// depend on the clock.
std::optional<QImage> TreeRenderer::image(const SceneData& scene, const Rect& view, double pxPerPt,
                                          double progress, double ground) const {
    const int w = snapshotSide(view.width, pxPerPt);
    const int h = snapshotSide(view.height, pxPerPt);
    if (w <= 0 || h <= 0) return std::nullopt;
    auto color = makeTarget(GpuPixelFormat::rgba8, w, h);
    auto commands = m_.makeCommandBuffer();
    if (color == nullptr || commands == nullptr) return std::nullopt;

    const auto wood = GpuBuffer::of(scene.wood);
    const auto leaves = GpuBuffer::of(scene.leaves);
    {
        // The encoder lives only in this block, so that recording is over before the commit below.
        auto pass = GpuRenderEncoder::make(*commands, {color.get(), GpuLoadAction::clear, {0, 0, 0, 0}});
        if (pass == nullptr) return std::nullopt;
        const Uniforms u = uniforms(view, pxPerPt, progress, progress, 0, ground);
        drawWood(*pass, u, wood.get(), {nullptr, countOf(scene.wood.size())});
        drawLeaves(*pass, u, leaves.get(), {nullptr, countOf(scene.leaves.size())});
    }
    commands->commit();
    commands->waitUntilCompleted();
    return GpuShared::readImage(*color);
}

std::optional<QImage> TreeRenderer::frameImage(const Rect& view, double pxPerPt, double progress,
                                               double ground) {
    const int w = snapshotSide(view.width, pxPerPt);
    const int h = snapshotSide(view.height, pxPerPt);
    if (w <= 0 || h <= 0) return std::nullopt;
    // A film asks for many frames of one size, so the targets are remade only when the size
    // changes or one is missing.
    if (frameColor_ == nullptr || frameDepth_ == nullptr || frameColor_->width() != w ||
        frameColor_->height() != h) {
        frameColor_ = makeTarget(GpuPixelFormat::rgba8, w, h);
        frameDepth_ = makeTarget(GpuPixelFormat::depth32f, w, h);
    }
    auto commands = m_.makeCommandBuffer();
    if (frameColor_ == nullptr || frameDepth_ == nullptr || commands == nullptr) return std::nullopt;

    // Each leaf takes 2^-19 of depth down from 1: this many stay above 0.5, each depth exact in a float.
    constexpr int64_t kUncoveredLeaves = int64_t(1) << 18;
    // A scene with more leaves than that, or with none to draw, takes the plain path: wood, then
    // leaves, each over what came before.
    const bool uncovered = drawsLeaves() && leafCount_ <= kUncoveredLeaves;
    {
        GpuRenderPass target{frameColor_.get(), GpuLoadAction::clear, {0, 0, 0, 0}};
        if (uncovered) target.depth = frameDepth_.get();
        auto pass = GpuRenderEncoder::make(*commands, target);
        if (pass == nullptr) return std::nullopt;
        const Uniforms u = uniforms(view, pxPerPt, progress, progress, 0, ground);
        const Picks allWood{nullptr, woodCount_};
        const Picks allLeaves{nullptr, leafCount_};
        if (uncovered) {
            // The covering leaves go first and are the only ones to write depth. The two draws
            // after them just test against it, so what lies beneath a later covering leaf is
            // rejected, while the rest still blends in the usual order of wood, then leaves.
            pass->setDepthState({.compare = GpuCompare::less, .write = true});
            drawLeaves(*pass, u, leafBuf_.get(), allLeaves, m_.leafCoverPipe.get());
            pass->setDepthState({.compare = GpuCompare::less, .write = false});
            drawWood(*pass, u, woodBuf_.get(), allWood, m_.uncoveredWoodPipe.get());
            drawLeaves(*pass, u, leafBuf_.get(), allLeaves, m_.uncoveredLeafPipe.get());
        } else {
            drawWood(*pass, u, woodBuf_.get(), allWood);
            drawLeaves(*pass, u, leafBuf_.get(), allLeaves);
        }
    }
    commands->commit();
    commands->waitUntilCompleted();
    return GpuShared::readImage(*frameColor_);
}

// A part that is whole has no list and adds nothing beyond the instance buffers. The species'
// textures, the plain bark and the targets of frameImage are not counted.
TreeRenderer::GpuBytes TreeRenderer::gpuBytes() const {
    GpuBytes bytes;
    bytes.full = lengthOf(woodBuf_) + lengthOf(leafBuf_);
    bytes.buffers = bytes.full;
    for (const Split* split : {&fading_, &stepping_, &moving_})
        bytes.buffers += lengthOf(split->wood.list) + lengthOf(split->leaves.list);
    for (const auto* picture : {&scene_, &order_, &from_.color, &from_.order, &to_.color, &to_.order})
        if (*picture != nullptr) bytes.texture += (*picture)->allocatedBytes();
    return bytes;
}

TreeRenderer::Stats TreeRenderer::takeStats() {
    const auto [frames, seconds] = stats_->take();
    return {frames, seconds * 1000};
}

}  // namespace verdany
