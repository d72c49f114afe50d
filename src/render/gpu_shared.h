#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "core/look.h"
#include "core/point.h"

namespace verdany {

class GpuBuffer;
class GpuCommandBuffer;
class GpuDevice;
class GpuPipeline;
class GpuSampler;
class GpuTexture;
struct PlantShaderSource;
struct PhotoKit;
struct Species;

// One leaf or flower picture as the GPU textures are made from it: the picture, its grey mask, its base
// and tip in picture pixels from the bottom-left, and its distance-to-edge field (row by row from the
// top, 0 at the margin, 1 deepest inside).
struct SpritePicture {
    QImage img;
    QImage mask;
    Point base;
    Point tip;
    int edgeWidth = 0;
    int edgeHeight = 0;
    std::vector<float> edge;
};

// What one species' textures are made from: the bark picture (null for none) and the sprites, leaves
// first, then flowers.
struct SpeciesArt {
    QImage bark;
    std::vector<SpritePicture> sprites;

    // The kit's bark and its leaves and flowers, each with its edge field (needle sprays by the kit's
    // spray rule).
    static SpeciesArt of(const PhotoKit& kit);
};

// Everything the plants of the process draw with that does not belong to one plant: the OpenGL device,
// the four 2D pipelines, two samplers and the GPU textures of each species.
class GpuShared {
public:
    // The GPU textures of one species; any of them may be absent.
    struct SpeciesTextures {
        std::shared_ptr<GpuTexture> bark;       // RGBA with a full mip chain
        std::shared_ptr<GpuTexture> leaves;     // one RGBA slice per sprite, full mip chain
        std::shared_ptr<GpuTexture> edges;      // one single-channel slice per sprite, full mip chain
        std::shared_ptr<GpuBuffer> spriteInfo;  // two float4 per sprite
        int spriteCount = 0;
    };

    // The process's shared state, made on first use and kept; nullptr without an OpenGL context or when
    // the shader program does not build (then logged).
    static GpuShared* shared();

    // A new shared state on `device`; nullptr without a device (nothing logged) or with `error` set to
    // the shader compiler's text.
    static std::unique_ptr<GpuShared> make(GpuDevice* device, std::string* error);
    // The same with another shader program.
    static std::unique_ptr<GpuShared> make(GpuDevice* device, const PlantShaderSource& source,
                                           std::string* error);

    GpuShared(const GpuShared&) = delete;
    GpuShared& operator=(const GpuShared&) = delete;

    // The command queue of all plant drawing: a new command buffer on the calling thread's context.
    std::shared_ptr<GpuCommandBuffer> makeCommandBuffer() const;

    // The textures of a species, made from its picture kit on the first call and kept for the process
    // lifetime. Takes the texture lock, then (for the kit) the art lock.
    SpeciesTextures textures(const Species& species);

    // The textures kept under `speciesId`, made once from `art` and kept for the process lifetime.
    // Blocks until the GPU has made the mip levels, so any thread may draw with them afterwards.
    SpeciesTextures textures(const std::string& speciesId, const std::function<SpeciesArt()>& art);

    // Textures made from `art` without keeping them.
    static SpeciesTextures makeTextures(const SpeciesArt& art);

    // A one-pixel opaque texture of `colour`, standing in for a missing picture; none without a context.
    static std::shared_ptr<GpuTexture> plainTexture(const RGB& colour);

    // Level 0 of an RGBA texture as a premultiplied sRGB image; none when it cannot be read.
    static std::optional<QImage> readImage(const GpuTexture& texture);

    GpuDevice* const device;
    std::shared_ptr<GpuPipeline> woodPipeS;  // woodVS + woodFS, blended
    std::shared_ptr<GpuPipeline> leafPipe;   // leafVS + leafFS, blended
    std::shared_ptr<GpuPipeline> copyPipe;   // copyVS + copyFS
    std::shared_ptr<GpuPipeline> fadePipe;   // copyVS + fadeFS, writing the drawing order too
    // A drawing that leaves unshaded what later leaves cover wholly: the leaves' depths first, then the
    // wood and the leaves tested against them.
    std::shared_ptr<GpuPipeline> leafCoverPipe;
    std::shared_ptr<GpuPipeline> uncoveredWoodPipe;
    std::shared_ptr<GpuPipeline> uncoveredLeafPipe;
    std::shared_ptr<GpuSampler> repeatSampler;  // linear, mipmapped, repeating, anisotropy up to 4
    std::shared_ptr<GpuSampler> clampSampler;   // the same, clamped to the edge

private:
    explicit GpuShared(GpuDevice* device) : device(device) {}

    std::mutex lock_;
    std::map<std::string, SpeciesTextures> textures_;
};

}  // namespace verdany
