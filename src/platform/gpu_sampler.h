#pragma once

#include <cstdint>
#include <memory>

namespace verdany {

enum class GpuFilter { nearest, linear };
enum class GpuMipFilter { none, nearest, linear };
enum class GpuWrap { repeat, clampToEdge };

struct GpuSamplerDesc {
    GpuFilter minFilter = GpuFilter::linear;
    GpuFilter magFilter = GpuFilter::linear;
    GpuMipFilter mipFilter = GpuMipFilter::linear;
    GpuWrap wrapS = GpuWrap::clampToEdge;
    GpuWrap wrapT = GpuWrap::clampToEdge;
    float maxAnisotropy = 1;  // capped at what the driver offers
};

// How a shader stage reads a texture, bound to a texture unit next to the texture.
class GpuSampler {
public:
    // nullptr without a context.
    static std::shared_ptr<GpuSampler> make(const GpuSamplerDesc& desc);
    ~GpuSampler();
    GpuSampler(const GpuSampler&) = delete;
    GpuSampler& operator=(const GpuSampler&) = delete;

    const GpuSamplerDesc& desc() const { return desc_; }
    // The anisotropy the driver was asked for, after capping.
    float anisotropy() const { return anisotropy_; }
    uint32_t glName() const { return name_; }

private:
    GpuSampler(const GpuSamplerDesc& desc, uint32_t name, float anisotropy)
        : desc_(desc), name_(name), anisotropy_(anisotropy) {}
    GpuSamplerDesc desc_;
    uint32_t name_;
    float anisotropy_;
};

}  // namespace verdany
