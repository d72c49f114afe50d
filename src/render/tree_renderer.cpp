#include "render/tree_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gpu_buffer.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_render_encoder.h"
#include "platform/gpu_texture.h"
#include "render/colors.h"
#include "render/looks.h"
#include "render/photo_kit.h"
#include "render/snapshot_side.h"

namespace verdany {

namespace {

std::vector<Float4> tileRecords(const std::vector<Rect>& tiles) {
    std::vector<Float4> records;
    records.reserve(tiles.size());
    for (const Rect& t : tiles) records.push_back({float(t.x), float(t.y), float(t.width), float(t.height)});
    return records;
}

int64_t countOf(size_t n) {
    return static_cast<int64_t>(n);
}

size_t lengthOf(const std::shared_ptr<GpuBuffer>& buffer) {
    return buffer != nullptr ? buffer->length() : 0;
}

std::shared_ptr<GpuTexture> makeTarget(GpuPixelFormat format, int w, int h) {
    GpuTextureDesc desc;
    desc.format = format;
    desc.width = w;
    desc.height = h;
    desc.renderTarget = true;
    return GpuTexture::make(desc);
}

}  // namespace

void GPUStats::add(double seconds) {
    std::lock_guard<std::mutex> guard(lock_);
    total_ += seconds;
    frames_ += 1;
}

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

void TreeRenderer::load(const SceneData& scene) {
    woodBuf_ = GpuBuffer::of(scene.wood);
    leafBuf_ = GpuBuffer::of(scene.leaves);
    woodCount_ = countOf(scene.wood.size());
    leafCount_ = countOf(scene.leaves.size());
    hasRibbons_ = std::any_of(scene.wood.begin(), scene.wood.end(),
                              [](const WoodInst& w) { return w.misc.x > float(woodRibbon) - 0.5f; });
    slowTileBuf_ = GpuBuffer::of(tileRecords(scene.slowTiles));
    slowWoodBuf_ = GpuBuffer::of(scene.slowWood);
    slowTileCount_ = countOf(scene.slowTiles.size());
    slowWoodCount_ = countOf(scene.slowWood.size());
    fastTileBuf_ = GpuBuffer::of(tileRecords(scene.fastTiles));
    fastWoodBuf_ = GpuBuffer::of(scene.fastWood);
    fastTileCount_ = countOf(scene.fastTiles.size());
    fastWoodCount_ = countOf(scene.fastWood.size());
    fastLeafBuf_ = GpuBuffer::of(scene.fastLeaves);
    fastLeafCount_ = countOf(scene.fastLeaves.size());
    movingBuf_ = GpuBuffer::of(scene.movingLeaves);
    stillBuf_ = GpuBuffer::of(scene.stillLeaves);
    movingCount_ = countOf(scene.movingLeaves.size());
    stillCount_ = countOf(scene.stillLeaves.size());
    sceneValid_ = false;
}

void TreeRenderer::unload() {
    for (auto* buffer : {&slowTileBuf_, &slowWoodBuf_, &fastTileBuf_, &fastWoodBuf_, &fastLeafBuf_,
                         &movingBuf_, &stillBuf_, &woodBuf_, &leafBuf_}) {
        buffer->reset();
    }
    slowTileCount_ = slowWoodCount_ = fastTileCount_ = fastWoodCount_ = fastLeafCount_ = 0;
    movingCount_ = stillCount_ = woodCount_ = leafCount_ = 0;
    hasRibbons_ = false;
    scene_.reset();
    stencil_.reset();
    sceneValid_ = false;
}

void TreeRenderer::dropCache() {
    scene_.reset();
    stencil_.reset();
    sceneValid_ = false;
}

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

bool TreeRenderer::drawsLeaves() const {
    return !skipLeaves && tex_.leaves != nullptr && tex_.edges != nullptr && tex_.spriteInfo != nullptr;
}

void TreeRenderer::drawWood(GpuRenderEncoder& pass, const GpuBuffer* buffer, int64_t count) const {
    const GpuTexture* bark = tex_.bark != nullptr ? tex_.bark.get() : plainBark_.get();
    if (buffer == nullptr || count <= 0 || bark == nullptr) return;
    pass.setPipeline(*m_.woodPipeS);
    pass.setStorageBuffer(0, *buffer);
    pass.setTexture(0, *bark);
    pass.setSampler(0, *m_.repeatSampler);
    pass.drawTriangleStrip(4, static_cast<int>(count));
}

void TreeRenderer::drawLeaves(GpuRenderEncoder& pass, const GpuBuffer* buffer, int64_t count) const {
    if (buffer == nullptr || count <= 0 || !drawsLeaves()) return;
    pass.setPipeline(*m_.leafPipe);
    pass.setStorageBuffer(0, *buffer);
    pass.setStorageBuffer(2, *tex_.spriteInfo);
    pass.setTexture(0, *tex_.leaves);
    pass.setTexture(1, *tex_.edges);
    pass.setSampler(0, *m_.clampSampler);
    pass.setSampler(1, *m_.clampSampler);
    pass.drawTriangleStrip(4, static_cast<int>(count));
}

void TreeRenderer::markTiles(GpuRenderEncoder& pass, const GpuBuffer* buffer, int64_t count) const {
    if (buffer == nullptr || count <= 0) return;
    pass.setPipeline(*m_.tilePipe);
    pass.setStencilState(m_.dsMark, 1);
    pass.setStorageBuffer(0, *buffer);
    pass.drawTriangleStrip(4, static_cast<int>(count));
    pass.setStencilState(m_.dsTest, 1);
}

void TreeRenderer::encode(GpuCommandBuffer& commands, GpuTexture& target, const Rect& view, double pxPerPt,
                          double progress, std::optional<double> slowProgress, double now, double ground) {
    const double slow = slowProgress.value_or(progress);
    const Uniforms real = uniforms(view, pxPerPt, progress, slow, now - appEpoch(), ground);
    const int w = target.width();
    const int h = target.height();
    if (stencil_ == nullptr || stencil_->width() != w || stencil_->height() != h) {
        stencil_ = makeTarget(GpuPixelFormat::stencil8, w, h);
    }

    std::unique_ptr<GpuRenderEncoder> pass;
    if (skipWood || woodBuf_ == nullptr) {
        pass =
            GpuRenderEncoder::make(commands, {&target, GpuLoadAction::clear, {0, 0, 0, 0}, stencil_.get()});
        if (pass == nullptr) return;
        pass->setStencilState(m_.dsNone, 1);
        if (hasRibbons_ && !skipLeaves) {
            Uniforms leavesOnly = real;
            leavesOnly.u[5][1] = 1;
            pass->setBytes(1, &leavesOnly, sizeof leavesOnly);
            drawWood(*pass, woodBuf_.get(), woodCount_);
        }
        pass->setBytes(1, &real, sizeof real);
        drawLeaves(*pass, leafBuf_.get(), leafCount_);
    } else {
        char key[160];
        std::snprintf(key, sizeof key, "%dx%d %.17g %.17g %.17g %.17g @%.17g", w, h, view.x, view.y,
                      view.width, view.height, pxPerPt);
        if (scene_ == nullptr || cacheKey_ != key) {
            scene_ = makeTarget(GpuPixelFormat::rgba8, w, h);
            if (scene_ == nullptr) return;
            ++cachePicturesMade_;
            cacheKey_ = key;
            sceneValid_ = false;
        }

        if (!sceneValid_ || slow != lastSlow_) {
            auto cache = GpuRenderEncoder::make(
                commands, {scene_.get(), GpuLoadAction::clear, {0, 0, 0, 0}, stencil_.get()});
            if (cache != nullptr) {
                // Everything in its end state first; the tiles that change then get the wood at its
                // slow-rhythm fraction on a cleared ground.
                Uniforms ended = real;
                ended.u[1][1] = 1;
                ended.u[4][3] = 1;
                cache->setBytes(1, &ended, sizeof ended);
                cache->setStencilState(m_.dsNone, 1);
                drawWood(*cache, woodBuf_.get(), woodCount_);
                cache->setBytes(1, &real, sizeof real);
                markTiles(*cache, slowTileBuf_.get(), slowTileCount_);
                drawWood(*cache, slowWoodBuf_.get(), slowWoodCount_);
                cache->setStencilState(m_.dsNone, 1);
                drawLeaves(*cache, stillBuf_.get(), stillCount_);
                cache->endEncoding();
                sceneValid_ = true;
                lastSlow_ = slow;
                ++cachePasses_;
            }
        }

        pass = GpuRenderEncoder::make(commands,
                                      {&target, GpuLoadAction::dontCare, {0, 0, 0, 0}, stencil_.get()});
        if (pass == nullptr) return;
        pass->setBytes(1, &real, sizeof real);
        pass->setPipeline(*m_.copyPipe);
        pass->setStencilState(m_.dsNone, 1);
        pass->setTexture(0, *scene_);
        pass->drawTriangles(3);
        markTiles(*pass, fastTileBuf_.get(), fastTileCount_);
        drawWood(*pass, fastWoodBuf_.get(), fastWoodCount_);
        drawLeaves(*pass, fastLeafBuf_.get(), fastLeafCount_);
        pass->setStencilState(m_.dsNone, 1);
        drawLeaves(*pass, movingBuf_.get(), movingCount_);
    }
    pass->endEncoding();

    commands.addCompletedHandler([stats = stats_](const GpuCommandBuffer& done) {
        stats->add(done.gpuEndTime() - done.gpuStartTime());
    });
}

std::optional<QImage> TreeRenderer::image(const SceneData& scene, const Rect& view, double pxPerPt,
                                          double progress, double ground) const {
    const int w = snapshotSide(view.width, pxPerPt);
    const int h = snapshotSide(view.height, pxPerPt);
    if (w <= 0 || h <= 0) return std::nullopt;
    auto color = makeTarget(GpuPixelFormat::rgba8, w, h);
    auto stencil = makeTarget(GpuPixelFormat::stencil8, w, h);
    auto commands = m_.makeCommandBuffer();
    if (color == nullptr || stencil == nullptr || commands == nullptr) return std::nullopt;

    const auto wood = GpuBuffer::of(scene.wood);
    const auto leaves = GpuBuffer::of(scene.leaves);
    {
        auto pass = GpuRenderEncoder::make(*commands,
                                           {color.get(), GpuLoadAction::clear, {0, 0, 0, 0}, stencil.get()});
        if (pass == nullptr) return std::nullopt;
        const Uniforms u = uniforms(view, pxPerPt, progress, progress, 0, ground);
        pass->setBytes(1, &u, sizeof u);
        pass->setStencilState(m_.dsNone, 1);
        drawWood(*pass, wood.get(), countOf(scene.wood.size()));
        drawLeaves(*pass, leaves.get(), countOf(scene.leaves.size()));
    }
    commands->commit();
    commands->waitUntilCompleted();
    return GpuShared::readImage(*color);
}

TreeRenderer::GpuBytes TreeRenderer::gpuBytes() const {
    GpuBytes bytes;
    bytes.full = lengthOf(woodBuf_) + lengthOf(leafBuf_);
    bytes.buffers = bytes.full + lengthOf(slowTileBuf_) + lengthOf(slowWoodBuf_) + lengthOf(fastTileBuf_) +
                    lengthOf(fastWoodBuf_) + lengthOf(fastLeafBuf_) + lengthOf(movingBuf_) +
                    lengthOf(stillBuf_);
    bytes.texture = scene_ != nullptr ? scene_->allocatedBytes() : 0;
    return bytes;
}

TreeRenderer::Stats TreeRenderer::takeStats() {
    const auto [frames, seconds] = stats_->take();
    return {frames, seconds * 1000};
}

}  // namespace verdany
