/*
 * Builds an OpenGL sampler object from filter, wrap and anisotropy settings and ties its life to a
 * GpuSampler. The description is kept as it was requested, while the anisotropy after capping is
 * stored beside it. Creating and deleting the GL object both depend on the calling thread having a
 * context.
 */
#include "platform/gpu_sampler.h"

#include <algorithm>

#include "platform/gpu_device.h"
#include "platform/gpu_gl.h"

namespace verdany {

namespace {

GLint wrapMode(GpuWrap wrap) {
    return wrap == GpuWrap::repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

// OpenGL packs two choices into one value: the filter within a level comes first, the one between
// levels second. With `none`, only the base level is read.
GLint minification(GpuFilter filter, GpuMipFilter mip) {
    const bool linear = filter == GpuFilter::linear;
    switch (mip) {
        case GpuMipFilter::none:
            return linear ? GL_LINEAR : GL_NEAREST;
        case GpuMipFilter::nearest:
            return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        case GpuMipFilter::linear:
            return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    return GL_LINEAR;
}

}  // namespace

std::shared_ptr<GpuSampler> GpuSampler::make(const GpuSamplerDesc& desc) {
    GpuDevice* device = GpuDevice::shared();
    if (device == nullptr || device->context() == nullptr) return nullptr;
    GLuint name = 0;
    glCreateSamplers(1, &name);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, minification(desc.minFilter, desc.mipFilter));
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER,
                        desc.magFilter == GpuFilter::linear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, wrapMode(desc.wrapS));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, wrapMode(desc.wrapT));
    // With a driver limit of 8, a request for 16 becomes 8 and a request for 0 becomes 1. The
    // parameter is set only where the limit exceeds 1.
    const float anisotropy = std::clamp(desc.maxAnisotropy, 1.0f, device->maxAnisotropy());
    if (device->maxAnisotropy() > 1) glSamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
    return std::shared_ptr<GpuSampler>(new GpuSampler(desc, name, anisotropy));
}

GpuSampler::~GpuSampler() {
    GpuDevice* device = GpuDevice::shared();
    if (device != nullptr && device->context() != nullptr) glDeleteSamplers(1, &name_);
}

}  // namespace verdany
