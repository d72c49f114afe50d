/*
 * Allocates textures and renderbuffers with fixed storage and moves pixels in and out by object
 * name, so texture unit bindings are left alone. make chooses between the two kinds, and a
 * renderbuffer then refuses uploads, mipmaps and reads. upload converts a QImage to the texture's
 * byte layout and hands it to replace, which checks the bounds. Both readImage forms make their
 * own checks and share readInto for the copy. The GL work needs a context on the calling thread,
 * and row lengths set for a transfer go back to 0 after it.
 */
#include "platform/gpu_texture.h"

#include <algorithm>
#include <atomic>

#include "platform/gpu_device.h"
#include "platform/gpu_gl.h"

namespace verdany {

namespace {

bool haveContext() {
    GpuDevice* device = GpuDevice::shared();
    return device != nullptr && device->context() != nullptr;
}

size_t bytesPerPixel(GpuPixelFormat format) {
    return format == GpuPixelFormat::r8 || format == GpuPixelFormat::stencil8 ? 1 : 4;
}

GLenum internalFormat(GpuPixelFormat format) {
    switch (format) {
        case GpuPixelFormat::rgba8:
            return GL_RGBA8;
        case GpuPixelFormat::r8:
            return GL_R8;
        case GpuPixelFormat::r32f:
            return GL_R32F;
        case GpuPixelFormat::stencil8:
            return GL_STENCIL_INDEX8;
        case GpuPixelFormat::depth32f:
            return GL_DEPTH_COMPONENT32F;
    }
    return GL_RGBA8;
}

// GL names can be reused after deletion, but a serial number is not handed out again, so it tells
// a new texture from an old one with the same name. Only uniqueness matters, hence the relaxed
// increment.
std::atomic<uint64_t> nextSerial{1};

}  // namespace

// Halves the longer side, rounding down, until it reaches 1. For 300 × 200 the sides are 300, 150,
// 75, 37, 18, 9, 4, 2 and 1, which makes 9 levels.
int gpuMipLevelCount(int width, int height) {
    int levels = 1;
    for (int side = std::max(width, height); side > 1; side /= 2) ++levels;
    return levels;
}

std::shared_ptr<GpuTexture> GpuTexture::make(const GpuTextureDesc& desc) {
    if (desc.width <= 0 || desc.height <= 0 || desc.layers <= 0 || desc.sampleCount < 1) return nullptr;
    if (desc.type == GpuTextureType::plain2D && desc.layers != 1) return nullptr;
    if (!haveContext()) return nullptr;

    // Stencil, depth and multisample targets become renderbuffers, which can be drawn into but not
    // sampled by a shader. The size limit queried next depends on this choice.
    const bool renderbuffer = desc.format == GpuPixelFormat::stencil8 ||
                              desc.format == GpuPixelFormat::depth32f || desc.sampleCount > 1;
    GLint maxSide = 0;
    glGetIntegerv(renderbuffer ? GL_MAX_RENDERBUFFER_SIZE : GL_MAX_TEXTURE_SIZE, &maxSide);
    GLint maxLayers = 0;
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers);
    if (desc.width > maxSide || desc.height > maxSide || desc.layers > maxLayers) return nullptr;

    // Empties the queue of errors left by earlier calls, so that the check after the allocation
    // reports only on this one.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    int levels = 1;
    if (renderbuffer) {
        if (desc.type != GpuTextureType::plain2D || desc.mipmapped || desc.format == GpuPixelFormat::r8 ||
            desc.format == GpuPixelFormat::r32f)
            return nullptr;
        if (desc.sampleCount > 1) {
            GLint maxSamples = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
            if (desc.sampleCount > maxSamples) return nullptr;
        }
        const GLenum internal = internalFormat(desc.format);
        glCreateRenderbuffers(1, &name);
        if (desc.sampleCount > 1) {
            glNamedRenderbufferStorageMultisample(name, desc.sampleCount, internal, desc.width, desc.height);
        } else {
            glNamedRenderbufferStorage(name, internal, desc.width, desc.height);
        }
    } else {
        levels = desc.mipmapped ? gpuMipLevelCount(desc.width, desc.height) : 1;
        const GLenum internal = internalFormat(desc.format);
        if (desc.type == GpuTextureType::plain2D) {
            glCreateTextures(GL_TEXTURE_2D, 1, &name);
            glTextureStorage2D(name, levels, internal, desc.width, desc.height);
        } else {
            glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &name);
            glTextureStorage3D(name, levels, internal, desc.width, desc.height, desc.layers);
        }
        // Levels past the chain must never be sampled, and samplers set the filtering per draw.
        glTextureParameteri(name, GL_TEXTURE_BASE_LEVEL, 0);
        glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, levels - 1);
    }
    // Running out of memory shows up here. No GpuTexture owns the name yet, so it has to be
    // deleted by hand.
    if (glGetError() != GL_NO_ERROR) {
        if (renderbuffer) {
            glDeleteRenderbuffers(1, &name);
        } else {
            glDeleteTextures(1, &name);
        }
        return nullptr;
    }
    return std::shared_ptr<GpuTexture>(new GpuTexture(desc, name, levels));
}

GpuTexture::GpuTexture(const GpuTextureDesc& desc, uint32_t name, int levels)
    : desc_(desc),
      name_(name),
      levels_(levels),
      serial_(nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

GpuTexture::~GpuTexture() {
    // Deleting needs a context, so the last reference should be dropped on a thread that has one.
    if (!haveContext()) return;
    if (isRenderbuffer()) {
        glDeleteRenderbuffers(1, &name_);
    } else {
        glDeleteTextures(1, &name_);
    }
}

bool GpuTexture::replace(int level, int layer, int x, int y, int w, int h, const void* pixels,
                         size_t bytesPerRow, GpuPixelOrder order) {
    if (isRenderbuffer() || pixels == nullptr || level < 0 || level >= levels_) return false;
    if (layer < 0 || layer >= desc_.layers || x < 0 || y < 0 || w <= 0 || h <= 0) return false;
    // Each level halves the size, rounding down but never below 1: level 3 of a 20 × 4 texture is
    // 2 × 1.
    const int levelW = std::max(1, desc_.width >> level);
    const int levelH = std::max(1, desc_.height >> level);
    // Subtracting keeps x + w from overflowing. On a level 128 wide, x = 100 with w = 28 fits,
    // while w = 29 is refused because 100 > 99. A width beyond the level makes the difference
    // negative, which x cannot satisfy.
    if (x > levelW - w || y > levelH - h) return false;
    const size_t pixelBytes = bytesPerPixel(desc_.format);
    // OpenGL takes the row length in pixels, so the stride must be a whole number of them: 10
    // bytes per row cannot describe 4-byte pixels.
    if (bytesPerRow < static_cast<size_t>(w) * pixelBytes || bytesPerRow % pixelBytes != 0) return false;
    if (!haveContext()) return false;

    const bool real = desc_.format == GpuPixelFormat::r32f;
    // The byte order matters only for four-channel pixels; single-channel formats ignore `order`.
    const GLenum format = desc_.format == GpuPixelFormat::r8 || real ? GL_RED
                          : order == GpuPixelOrder::bgra             ? GL_BGRA
                                                                     : GL_RGBA;
    const GLenum type = real ? GL_FLOAT : GL_UNSIGNED_BYTE;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytesPerRow / pixelBytes));
    if (desc_.type == GpuTextureType::plain2D) {
        glTextureSubImage2D(name_, level, x, y, w, h, format, type, pixels);
    } else {
        // In an array texture the layer is the z offset, and one layer is written at a time.
        glTextureSubImage3D(name_, level, x, y, layer, w, h, 1, format, type, pixels);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

bool GpuTexture::upload(const QImage& image, int layer, int x, int y) {
    // Float textures are refused because the conversions below produce 8-bit channels; they are
    // filled through replace instead.
    if (image.isNull() || isRenderbuffer() || desc_.format == GpuPixelFormat::r32f) return false;
    if (desc_.format == GpuPixelFormat::r8) {
        // QImage pads each line to a multiple of four bytes, so its own stride is passed on: a
        // grey image 5 pixels wide has lines of 8 bytes.
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        return replace(0, layer, x, y, grey.width(), grey.height(), grey.constBits(),
                       static_cast<size_t>(grey.bytesPerLine()));
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return replace(0, layer, x, y, rgba.width(), rgba.height(), rgba.constBits(),
                   static_cast<size_t>(rgba.bytesPerLine()));
}

void GpuTexture::generateMipmaps() {
    // Derives the smaller levels from level 0, the one upload writes, so it has to be called again
    // after level 0 changes.
    if (isRenderbuffer() || levels_ <= 1 || !haveContext()) return;
    glGenerateTextureMipmap(name_);
}

QImage GpuTexture::readImage(int level, int layer) const {
    if (isRenderbuffer() || desc_.format == GpuPixelFormat::r32f || level < 0 || level >= levels_ ||
        layer < 0 || layer >= desc_.layers)
        return {};
    if (!haveContext()) return {};
    const int w = std::max(1, desc_.width >> level);
    const int h = std::max(1, desc_.height >> level);
    const bool grey = desc_.format == GpuPixelFormat::r8;
    QImage image(w, h, grey ? QImage::Format_Grayscale8 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    readInto(image, level, layer);
    return image;
}

bool GpuTexture::readImage(QImage& image) const {
    if (isRenderbuffer() || desc_.format == GpuPixelFormat::r32f || !haveContext()) return false;
    const QImage::Format format =
        desc_.format == GpuPixelFormat::r8 ? QImage::Format_Grayscale8 : QImage::Format_ARGB32_Premultiplied;
    // The caller's image is reused only when its size and format match and nobody else shares its
    // pixels. Writing into a shared image would first copy the old pixels, only to overwrite them,
    // so a fresh one is made.
    if (image.width() != desc_.width || image.height() != desc_.height || image.format() != format ||
        !image.isDetached()) {
        QImage made(desc_.width, desc_.height, format);
        if (made.isNull()) return false;
        image = std::move(made);
    }
    readInto(image, 0, 0);
    return true;
}

// The callers have checked the context, level and layer and given the image the size of that
// level; nothing is checked again here.
void GpuTexture::readInto(QImage& image, int level, int layer) const {
    const bool grey = desc_.format == GpuPixelFormat::r8;
    const int w = image.width(), h = image.height();
    const GLenum format = grey ? GL_RED : GL_BGRA;
    const auto rowBytes = static_cast<size_t>(w) * (grey ? 1 : 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(image.bytesPerLine() / (grey ? 1 : 4)));
    // The size passed leaves out the padding after the last row. A grey image of 5 × 3 has a
    // stride of 8 and needs 8 × 2 + 5 = 21 bytes.
    glGetTextureSubImage(name_, level, 0, 0, layer, w, h, 1, format, GL_UNSIGNED_BYTE,
                         static_cast<GLsizei>(static_cast<size_t>(image.bytesPerLine()) * (h - 1) + rowBytes),
                         image.bits());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// Adds up plain pixel sizes, without any padding the driver may use. A 4 × 4 rgba8 texture with
// its full chain has 16 + 4 + 1 = 21 pixels, so 84 bytes; layers and samples multiply that.
size_t GpuTexture::allocatedBytes() const {
    const size_t pixelBytes = bytesPerPixel(desc_.format);
    size_t total = 0;
    for (int level = 0; level < levels_; ++level) {
        const auto w = static_cast<size_t>(std::max(1, desc_.width >> level));
        const auto h = static_cast<size_t>(std::max(1, desc_.height >> level));
        total +=
            w * h * pixelBytes * static_cast<size_t>(desc_.layers) * static_cast<size_t>(desc_.sampleCount);
    }
    return total;
}

}  // namespace verdany
