#include "platform/gpu_texture.h"

#include <algorithm>

#include "platform/gpu_device.h"
#include "platform/gpu_gl.h"

namespace verdany {

namespace {

bool haveContext() {
    GpuDevice* device = GpuDevice::shared();
    return device != nullptr && device->context() != nullptr;
}

size_t bytesPerPixel(GpuPixelFormat format) {
    return format == GpuPixelFormat::rgba8 ? 4 : 1;
}

}  // namespace

int gpuMipLevelCount(int width, int height) {
    int levels = 1;
    for (int side = std::max(width, height); side > 1; side /= 2) ++levels;
    return levels;
}

std::shared_ptr<GpuTexture> GpuTexture::make(const GpuTextureDesc& desc) {
    if (desc.width <= 0 || desc.height <= 0 || desc.layers <= 0) return nullptr;
    if (desc.type == GpuTextureType::plain2D && desc.layers != 1) return nullptr;
    if (!haveContext()) return nullptr;

    GLint maxSide = 0;
    glGetIntegerv(desc.format == GpuPixelFormat::stencil8 ? GL_MAX_RENDERBUFFER_SIZE : GL_MAX_TEXTURE_SIZE,
                  &maxSide);
    GLint maxLayers = 0;
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers);
    if (desc.width > maxSide || desc.height > maxSide || desc.layers > maxLayers) return nullptr;

    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    int levels = 1;
    if (desc.format == GpuPixelFormat::stencil8) {
        if (desc.type != GpuTextureType::plain2D || desc.mipmapped) return nullptr;
        glCreateRenderbuffers(1, &name);
        glNamedRenderbufferStorage(name, GL_STENCIL_INDEX8, desc.width, desc.height);
    } else {
        levels = desc.mipmapped ? gpuMipLevelCount(desc.width, desc.height) : 1;
        const GLenum internal = desc.format == GpuPixelFormat::rgba8 ? GL_RGBA8 : GL_R8;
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
    if (glGetError() != GL_NO_ERROR) {
        if (desc.format == GpuPixelFormat::stencil8) {
            glDeleteRenderbuffers(1, &name);
        } else {
            glDeleteTextures(1, &name);
        }
        return nullptr;
    }
    return std::shared_ptr<GpuTexture>(new GpuTexture(desc, name, levels));
}

GpuTexture::~GpuTexture() {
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
    const int levelW = std::max(1, desc_.width >> level);
    const int levelH = std::max(1, desc_.height >> level);
    if (x > levelW - w || y > levelH - h) return false;
    const size_t pixelBytes = bytesPerPixel(desc_.format);
    if (bytesPerRow < static_cast<size_t>(w) * pixelBytes || bytesPerRow % pixelBytes != 0) return false;
    if (!haveContext()) return false;

    const GLenum format = desc_.format == GpuPixelFormat::r8 ? GL_RED
                          : order == GpuPixelOrder::bgra     ? GL_BGRA
                                                             : GL_RGBA;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytesPerRow / pixelBytes));
    if (desc_.type == GpuTextureType::plain2D) {
        glTextureSubImage2D(name_, level, x, y, w, h, format, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTextureSubImage3D(name_, level, x, y, layer, w, h, 1, format, GL_UNSIGNED_BYTE, pixels);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

bool GpuTexture::upload(const QImage& image, int layer, int x, int y) {
    if (image.isNull() || isRenderbuffer()) return false;
    if (desc_.format == GpuPixelFormat::r8) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        return replace(0, layer, x, y, grey.width(), grey.height(), grey.constBits(),
                       static_cast<size_t>(grey.bytesPerLine()));
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return replace(0, layer, x, y, rgba.width(), rgba.height(), rgba.constBits(),
                   static_cast<size_t>(rgba.bytesPerLine()));
}

void GpuTexture::generateMipmaps() {
    if (isRenderbuffer() || levels_ <= 1 || !haveContext()) return;
    glGenerateTextureMipmap(name_);
}

QImage GpuTexture::readImage(int level, int layer) const {
    if (isRenderbuffer() || level < 0 || level >= levels_ || layer < 0 || layer >= desc_.layers) return {};
    if (!haveContext()) return {};
    const int w = std::max(1, desc_.width >> level);
    const int h = std::max(1, desc_.height >> level);
    const bool grey = desc_.format == GpuPixelFormat::r8;
    QImage image(w, h, grey ? QImage::Format_Grayscale8 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    const GLenum format = grey ? GL_RED : GL_BGRA;
    const auto rowBytes = static_cast<size_t>(w) * (grey ? 1 : 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(image.bytesPerLine() / (grey ? 1 : 4)));
    glGetTextureSubImage(name_, level, 0, 0, layer, w, h, 1, format, GL_UNSIGNED_BYTE,
                         static_cast<GLsizei>(static_cast<size_t>(image.bytesPerLine()) * (h - 1) + rowBytes),
                         image.bits());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return image;
}

size_t GpuTexture::allocatedBytes() const {
    const size_t pixelBytes = bytesPerPixel(desc_.format);
    size_t total = 0;
    for (int level = 0; level < levels_; ++level) {
        const auto w = static_cast<size_t>(std::max(1, desc_.width >> level));
        const auto h = static_cast<size_t>(std::max(1, desc_.height >> level));
        total += w * h * pixelBytes * static_cast<size_t>(desc_.layers);
    }
    return total;
}

}  // namespace verdany
