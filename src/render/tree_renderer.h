#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QImage>

#include "core/look.h"
#include "core/rect.h"
#include "render/gpu_shared.h"
#include "render/scene_data.h"

namespace verdany {

class GpuBuffer;
class GpuCommandBuffer;
class GpuRenderEncoder;
class GpuTexture;

// GPU time of the frames of one renderer; written when a frame completes, read by the report.
class GPUStats {
public:
    void add(double seconds);
    // (frames, GPU seconds) since the last call, then both back to 0.
    std::pair<int64_t, double> take();

private:
    std::mutex lock_;
    double total_ = 0;
    int64_t frames_ = 0;
};

// Draws one flat plant. Each cycle it is loaded with the scene of the cycle; each frame it draws the scene
// at the cycle's fraction, the GPU interpolating every instance. What does not move is kept as a cached
// picture, and only the tiles where wood changes and the leaves that move are drawn anew.
class TreeRenderer {
public:
    // What the kit of the species contributes to the drawing.
    struct KitValues {
        double barkSize = 26;  // points covered by one repeat of the bark picture
        double barkTint = 0;   // how strongly the bark picture takes the bark colour
    };

    struct GpuBytes {
        size_t buffers = 0;  // all nine buffers
        size_t full = 0;     // the buffers of every wood piece and every leaf
        size_t texture = 0;  // the cached picture
    };

    struct Stats {
        int64_t frames = 0;
        double gpuMs = 0;
    };

    // The renderer of a plant of `species` whose form (the species scaled by the model) is `form`: the
    // look follows the form, kit and textures the species. nullptr without the shared GPU state.
    static std::unique_ptr<TreeRenderer> make(const Species& species, const Species& form);

    // A renderer drawing with `look`, the kit's values and the given textures; nullptr without the
    // shared GPU state.
    static std::unique_ptr<TreeRenderer> make(GpuShared* shared, const Look& look, KitValues kit,
                                              GpuShared::SpeciesTextures textures);

    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;
    ~TreeRenderer();

    // Takes the scene of a new cycle; the cached picture is kept but no longer valid.
    void load(const SceneData& scene);
    // Drops the scene and the cached picture.
    void unload();
    // Drops the cached picture; the next frame draws it anew.
    void dropCache();

    // Encodes one frame into `target` (an rgba8 render target): the view in points, pixels per point,
    // the growth fraction, the slow-rhythm fraction (the growth fraction when absent), the time in
    // seconds since the reference date and the ground line. The caller commits `commands`.
    void encode(GpuCommandBuffer& commands, GpuTexture& target, const Rect& view, double pxPerPt,
                double progress, std::optional<double> slowProgress, double now, double ground);

    // The scene drawn alone at `progress` into a new premultiplied image; none for an empty view or
    // when the GPU cannot make the picture. Blocks until the GPU is done; any thread with a context.
    std::optional<QImage> image(const SceneData& scene, const Rect& view, double pxPerPt, double progress,
                                double ground) const;

    GpuBytes gpuBytes() const;
    // Frames and GPU milliseconds since the last call.
    Stats takeStats();

    bool skipWood = false;    // draw no wood; rosette leaves are still drawn
    bool skipLeaves = false;  // draw no leaves, rosette leaves included

    // For the tests and the debug report: the cached picture, whether it is valid, how often it was
    // drawn and how often a new one was made.
    const GpuTexture* cachedPicture() const { return scene_.get(); }
    bool cacheValid() const { return sceneValid_; }
    int64_t cachePasses() const { return cachePasses_; }
    int64_t cachePicturesMade() const { return cachePicturesMade_; }

private:
    TreeRenderer(GpuShared& shared, const Look& look, KitValues kit, GpuShared::SpeciesTextures textures);

    // The five vectors of the 2D program and a sixth of switches: rosette leaves hidden, other wood hidden.
    struct Uniforms {
        float u[6][4];
    };
    Uniforms uniforms(const Rect& view, double pxPerPt, double progress, double slow, double time,
                      double ground) const;
    void drawWood(GpuRenderEncoder& pass, const GpuBuffer* buffer, int64_t count) const;
    void drawLeaves(GpuRenderEncoder& pass, const GpuBuffer* buffer, int64_t count) const;
    void markTiles(GpuRenderEncoder& pass, const GpuBuffer* buffer, int64_t count) const;
    bool drawsLeaves() const;

    GpuShared& m_;
    std::shared_ptr<GpuBuffer> slowTileBuf_;
    std::shared_ptr<GpuBuffer> slowWoodBuf_;
    std::shared_ptr<GpuBuffer> fastTileBuf_;
    std::shared_ptr<GpuBuffer> fastWoodBuf_;
    std::shared_ptr<GpuBuffer> fastLeafBuf_;
    int64_t slowTileCount_ = 0;
    int64_t slowWoodCount_ = 0;
    int64_t fastTileCount_ = 0;
    int64_t fastWoodCount_ = 0;
    int64_t fastLeafCount_ = 0;
    std::shared_ptr<GpuBuffer> movingBuf_;
    std::shared_ptr<GpuBuffer> stillBuf_;
    int64_t movingCount_ = 0;
    int64_t stillCount_ = 0;
    std::shared_ptr<GpuTexture> scene_;
    std::shared_ptr<GpuTexture> stencil_;
    std::string cacheKey_;
    bool sceneValid_ = false;
    double lastSlow_ = -1;
    GpuShared::SpeciesTextures tex_;
    std::shared_ptr<GpuTexture> plainBark_;  // stands in for a missing bark picture
    std::shared_ptr<GpuBuffer> woodBuf_;
    std::shared_ptr<GpuBuffer> leafBuf_;
    int64_t woodCount_ = 0;
    int64_t leafCount_ = 0;
    bool hasRibbons_ = false;  // the scene holds rosette leaves, which are leaves drawn by the wood stage
    Look look_;
    KitValues kit_;
    std::shared_ptr<GPUStats> stats_;
    int64_t cachePasses_ = 0;
    int64_t cachePicturesMade_ = 0;
};

}  // namespace verdany
