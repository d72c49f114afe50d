#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "core/look.h"
#include "core/rect.h"
#include "render/gpu_shared.h"
#include "render/scene_data.h"

namespace verdany {

class GpuBuffer;
class GpuCommandBuffer;
class GpuPipeline;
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
// at the cycle's fraction, the GPU interpolating every instance. What changes by at most a pixel between
// two slow steps is kept in a cached picture brought to each slow step; only what moves more is drawn at
// every frame, over the cached picture and under whatever comes later in the drawing order. Most of a
// plant moves by less than a pixel in a whole cycle: that part is drawn twice a cycle, at its start and
// end states, and the cached picture fades between the two, so that a slow step redraws only the wood
// and leaves that move by more than a pixel.
class TreeRenderer {
public:
    // What the kit of the species contributes to the drawing.
    struct KitValues {
        double barkSize = 26;  // points covered by one repeat of the bark picture
        double barkTint = 0;   // how strongly the bark picture takes the bark colour
    };

    struct GpuBytes {
        size_t buffers = 0;  // every buffer of the scene: instances and the lists of moving and still ones
        size_t full = 0;     // the buffers of every wood piece and every leaf
        size_t texture = 0;  // the cached picture and its drawing order
    };

    struct Stats {
        int64_t frames = 0;
        double gpuMs = 0;
    };

    // One frame: what is seen, at which pixel size and at which moment of the cycle.
    struct Frame {
        Rect view;                           // points
        double pxPerPt = 1;                  // pixels per point
        double progress = 0;                 // growth fraction of the cycle, 0 to 1
        std::optional<double> slowProgress;  // slow-rhythm fraction; the growth fraction when absent
        double slowSteps = 0;                // slow-rhythm steps per cycle; 0 for none
        double now = 0;                      // seconds since the reference date
        double ground = 0;                   // the ground line, points
    };

    // The renderer of a plant of `species` whose form (the species scaled by the model) is `form`: the
    // look follows the form, kit and textures the species. nullptr without the shared GPU state.
    static std::unique_ptr<TreeRenderer> make(const Species& species, const Species& form);

    // A renderer drawing with `look`, the kit's values and the given textures; nullptr without the
    // shared GPU state.
    static std::unique_ptr<TreeRenderer> make(GpuShared* shared, const Look& look, KitValues kit,
                                              GpuShared::SpeciesTextures textures);

    // A renderer with this one's look, kit, textures and switches and no scene, which shares its GPU
    // time: it takes a scene ahead of its cycle and draws what that cycle's first frame needs, so that
    // the two can change places when the cycle starts.
    std::unique_ptr<TreeRenderer> twin() const;

    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;
    ~TreeRenderer();

    // Takes the scene of a new cycle; the cached picture is kept but no longer valid.
    void load(const SceneData& scene);
    // Drops the scene and the cached picture.
    void unload();
    // Drops the cached picture; the next frame draws it anew.
    void dropCache();

    // Records one frame into `target` (an rgba8 render target); the caller commits `commands`. Waits
    // for nothing: the cached picture and the frame are drawn by the GPU in the order recorded.
    void encode(GpuCommandBuffer& commands, GpuTexture& target, const Frame& frame);

    // Whether a frame like `frame` into a `width` x `height` target would first draw a picture of the
    // part that fades; a frame that samples such a picture waits until the GPU has drawn it.
    bool needsStill(int width, int height, const Frame& frame) const;
    // Draws ahead, for frames like `frame` into a `width` x `height` target, one of the pictures of the
    // part that fades which such a frame would draw (the end, then the start), so that the frame finds
    // it drawn; false when none is missing. Waits for nothing, and what it draws is exactly what that
    // frame would have drawn.
    bool drawAhead(GpuCommandBuffer& commands, int width, int height, const Frame& frame);

    // The scene drawn alone at `progress` into a new premultiplied image; none for an empty view or
    // when the GPU cannot make the picture. Blocks until the GPU is done; any thread with a context.
    std::optional<QImage> image(const SceneData& scene, const Rect& view, double pxPerPt, double progress,
                                double ground) const;

    // The loaded scene drawn alone at `progress`, as `image` draws it, into targets kept from one call
    // to the next for frames of one size. Whatever a later leaf covers wholly is left unshaded, which
    // changes no pixel: a film's plant is mostly leaves over leaves. Blocks until the GPU is done.
    std::optional<QImage> frameImage(const Rect& view, double pxPerPt, double progress, double ground);

    GpuBytes gpuBytes() const;
    // Frames and GPU milliseconds since the last call.
    Stats takeStats();

    bool skipWood = false;    // draw no wood; rosette leaves are still drawn
    bool skipLeaves = false;  // draw no leaves, rosette leaves included

    // For the tests and the debug report: the cached picture, whether it is valid, how often it was
    // drawn and how often a new one was made, how often a picture of the part that fades was drawn, how
    // many wood pieces and leaves the last frame drew over it and how many the cached picture drew at
    // its slow step over the fade.
    const GpuTexture* cachedPicture() const { return scene_.get(); }
    bool cacheValid() const { return sceneValid_; }
    int64_t cachePasses() const { return cachePasses_; }
    int64_t cachePicturesMade() const { return cachePicturesMade_; }
    int64_t fadePasses() const { return fadePasses_; }
    int64_t framedWood() const { return moving_.wood.count; }
    int64_t framedLeaves() const { return moving_.leaves.count; }
    int64_t steppedWood() const { return stepping_.wood.count; }
    int64_t steppedLeaves() const { return stepping_.leaves.count; }

private:
    TreeRenderer(GpuShared& shared, const Look& look, KitValues kit, GpuShared::SpeciesTextures textures);

    // The five vectors of the 2D program and a sixth of switches: rosette leaves hidden, other wood
    // hidden, instances picked from a list, wood kept under what the order picture holds.
    struct Uniforms {
        float u[6][4];
    };
    // Some of a buffer's instances: all of them (no list) or those the list names.
    struct Picks {
        std::shared_ptr<GpuBuffer> list;
        int64_t count = 0;
    };
    struct Split {
        Picks wood;
        Picks leaves;
    };
    // A picture and the drawing order of what covers each of its pixels.
    struct Picture {
        std::shared_ptr<GpuTexture> color;
        std::shared_ptr<GpuTexture> order;
    };
    Uniforms uniforms(const Rect& view, double pxPerPt, double progress, double slow, double time,
                      double ground) const;
    void splitAt(double fade, double move);
    bool makeCache(int w, int h, const Frame& frame);
    bool makePicture(Picture& picture, int w, int h) const;
    bool drawEnd(GpuCommandBuffer& commands, const Uniforms& real, Picture& picture, float t);
    void drawStep(GpuCommandBuffer& commands, const Uniforms& real, double slow);
    void drawWood(GpuRenderEncoder& pass, Uniforms u, const GpuBuffer* wood, const Picks& picks,
                  const GpuPipeline* pipeline = nullptr) const;
    void drawLeaves(GpuRenderEncoder& pass, Uniforms u, const GpuBuffer* leaves, const Picks& picks,
                    const GpuPipeline* pipeline = nullptr) const;
    bool drawsLeaves() const;

    GpuShared& m_;
    std::shared_ptr<GpuTexture> scene_;  // the cached picture
    std::shared_ptr<GpuTexture> order_;  // per pixel, the place in the drawing order of what covers it
    Picture from_;                       // the part that fades at the start of the cycle, while needed
    Picture to_;                         // and at its end
    std::string cacheKey_;
    bool sceneValid_ = false;
    bool fromValid_ = false;    // `from_` shows the loaded scene at the current split
    bool toValid_ = false;      // and so does `to_`
    bool fadeChanges_ = false;  // the part that fades differs between the start and the end of the cycle
    double lastSlow_ = -1;
    GpuShared::SpeciesTextures tex_;
    std::shared_ptr<GpuTexture> plainBark_;  // stands in for a missing bark picture
    std::shared_ptr<GpuBuffer> woodBuf_;
    std::shared_ptr<GpuBuffer> leafBuf_;
    int64_t woodCount_ = 0;
    int64_t leafCount_ = 0;
    std::vector<float> woodMove_;  // how far each wood piece and each leaf changes in the cycle
    std::vector<float> leafMove_;
    std::vector<bool> woodChanges_;  // whether each wood piece and each leaf differs at all in the cycle
    std::vector<bool> leafChanges_;
    // The changes that part `fading_` from `stepping_` and `stepping_` from `moving_`; below 0 not yet
    // parted.
    double fadeThreshold_ = -1;
    double splitThreshold_ = -1;
    Split fading_;
    Split stepping_;
    Split moving_;
    bool hasRibbons_ = false;  // the scene holds rosette leaves, which are leaves drawn by the wood stage
    Look look_;
    KitValues kit_;
    std::shared_ptr<GPUStats> stats_;
    int64_t cachePasses_ = 0;
    int64_t cachePicturesMade_ = 0;
    int64_t fadePasses_ = 0;
    // The targets of `frameImage`: its colour and the depths of what later leaves cover.
    std::shared_ptr<GpuTexture> frameColor_;
    std::shared_ptr<GpuTexture> frameDepth_;
};

}  // namespace verdany
