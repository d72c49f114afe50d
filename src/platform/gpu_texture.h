#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QImage>

namespace verdany {

// Pixel formats: 8-bit RGBA (kept as sRGB values, no conversion), one 8-bit channel, one 32-bit float
// channel (drawn into and read by shaders only), and an 8-bit stencil and a 32-bit float depth that only
// a render pass can use.
enum class GpuPixelFormat { rgba8, r8, r32f, stencil8, depth32f };

enum class GpuTextureType { plain2D, array2D };

// Byte order of pixels handed to or taken from an rgba8 texture.
enum class GpuPixelOrder { rgba, bgra };

struct GpuTextureDesc {
    GpuTextureType type = GpuTextureType::plain2D;
    GpuPixelFormat format = GpuPixelFormat::rgba8;
    int width = 0;
    int height = 0;
    int layers = 1;             // slices of an array texture
    bool mipmapped = false;     // the full chain down to 1 by 1
    bool renderTarget = false;  // may be drawn into by a render pass
    int sampleCount = 1;        // above 1: a multisample render target that only a pass can use
};

// A GPU texture. Rows are addressed top first throughout the gpu layer: the first row handed to
// `replace` is texture coordinate t = 0, render passes put clip-space y = +1 in that row, and
// `readImage` returns it as the image's top row, as Metal does. Stencil, depth and multisample
// textures live only inside render passes, like Metal's memoryless ones: they cannot be sampled, read
// or written, and their content is dropped at the end of every pass.
class GpuTexture : public std::enable_shared_from_this<GpuTexture> {
public:
    // A texture of the given shape; nullptr when a side is not positive or above the driver's limit,
    // or without a context.
    static std::shared_ptr<GpuTexture> make(const GpuTextureDesc& desc);

    ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    const GpuTextureDesc& desc() const { return desc_; }
    int width() const { return desc_.width; }
    int height() const { return desc_.height; }
    int layers() const { return desc_.layers; }
    int mipLevels() const { return levels_; }

    // Copies a w by h block of pixels (32-bit floats for r32f), rows top first and `bytesPerRow` apart,
    // into (x, y) of one level and layer. False when the block does not fit or the texture is a stencil.
    bool replace(int level, int layer, int x, int y, int w, int h, const void* pixels, size_t bytesPerRow,
                 GpuPixelOrder order = GpuPixelOrder::rgba);

    // Copies an image into level 0 of a layer at (x, y), converted to premultiplied RGBA for an rgba8
    // texture and to grey for an r8 one.
    bool upload(const QImage& image, int layer = 0, int x = 0, int y = 0);

    // Fills every level below 0 from level 0, each layer on its own.
    void generateMipmaps();

    // One level and layer as an image: premultiplied ARGB32 (BGRA bytes) for rgba8, Grayscale8 for r8;
    // a null image for r32f, a stencil or a level that does not exist.
    QImage readImage(int level = 0, int layer = 0) const;
    // Level 0 of layer 0 read into `image`, whose pixels are written over when it already has the
    // size and format and no other image shares them, so that frames read one after another need no
    // new memory. False, and `image` unchanged, where `readImage` would give a null image.
    bool readImage(QImage& image) const;

    // Bytes the texture occupies with all its levels, as far as the format tells.
    size_t allocatedBytes() const;

    uint32_t glName() const { return name_; }
    // A number no other texture of the process ever has, unlike GL names, which are reused.
    uint64_t serial() const { return serial_; }
    int sampleCount() const { return desc_.sampleCount; }
    bool isRenderbuffer() const {
        return desc_.format == GpuPixelFormat::stencil8 || desc_.format == GpuPixelFormat::depth32f ||
               desc_.sampleCount > 1;
    }

private:
    GpuTexture(const GpuTextureDesc& desc, uint32_t name, int levels);
    // Reads `level` and `layer` into `image`, which has their size and the format that fits.
    void readInto(QImage& image, int level, int layer) const;
    GpuTextureDesc desc_;
    uint32_t name_;
    int levels_;
    uint64_t serial_;
};

// The number of levels of a full mip chain for a w by h picture.
int gpuMipLevelCount(int width, int height);

}  // namespace verdany
