#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <string>

#include "platform/gpu_command_buffer.h"
#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_pipeline.h"
#include "platform/gpu_render_encoder.h"
#include "platform/gpu_texture.h"

namespace verdany::test {

// Every machine the tests run on has Mesa's surfaceless EGL; a missing context is a failure, not a skip.
class GpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = GpuDevice::shared();
        ASSERT_NE(device, nullptr) << "no OpenGL 4.5 core context through EGL";
        context = device->context();
        ASSERT_NE(context, nullptr);
    }

    static std::shared_ptr<GpuTexture> target(int w, int h) {
        GpuTextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.renderTarget = true;
        return GpuTexture::make(desc);
    }

    static std::shared_ptr<GpuTexture> stencil(int w, int h) {
        GpuTextureDesc desc;
        desc.format = GpuPixelFormat::stencil8;
        desc.width = w;
        desc.height = h;
        desc.renderTarget = true;
        return GpuTexture::make(desc);
    }

    static std::shared_ptr<GpuPipeline> pipeline(const std::string& vs, const std::string& fs,
                                                 GpuBlend blend = GpuBlend::off) {
        std::string error;
        auto made = GpuPipeline::make({"test", vs, fs, blend}, &error);
        EXPECT_NE(made, nullptr) << error;
        return made;
    }

    GpuDevice* device = nullptr;
    GpuContext* context = nullptr;
};

// A pixel of a premultiplied image as (r, g, b, a) bytes.
inline std::array<int, 4> rgba(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
}

// A vertex stage that draws rectangles given in clip space, one vec4 (x0, y0, x1, y1) per instance
// from storage buffer 0, as 4-vertex strips.
inline const char* rectVS = R"(#version 450 core
layout(std430, binding = 0) readonly buffer Rects { vec4 rects[]; };
void main() {
    vec4 r = rects[gl_InstanceID];
    float x = (gl_VertexID & 1) != 0 ? r.z : r.x;
    float y = (gl_VertexID & 2) != 0 ? r.w : r.y;
    gl_Position = vec4(x, y, 0.0, 1.0);
}
)";

// A fragment stage returning the colour in uniform block 1.
inline const char* colorFS = R"(#version 450 core
layout(std140, binding = 1) uniform U { vec4 color; };
out vec4 result;
void main() { result = color; }
)";

}  // namespace verdany::test
