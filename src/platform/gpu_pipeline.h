#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace verdany {

// Blending of a pipeline's colour output. `premultiplied` is source one, destination one minus source
// alpha for both colour and alpha: the fragment stage returns premultiplied colour.
enum class GpuBlend { off, premultiplied };

struct GpuPipelineDesc {
    std::string label;           // names the pipeline in error texts
    std::string vertexSource;    // complete GLSL of the vertex stage
    std::string fragmentSource;  // complete GLSL of the fragment stage
    GpuBlend blend = GpuBlend::off;
};

// A linked GLSL program with the fixed-function state that goes with it. Programs are shared by every
// context; their inputs are bound by binding points (storage buffers, uniform blocks, texture units),
// never by program uniforms, so one program can serve several threads at once.
class GpuPipeline {
public:
    // The pipeline, or nullptr with `error` set to the compiler's or linker's text.
    static std::shared_ptr<GpuPipeline> make(const GpuPipelineDesc& desc, std::string* error);
    ~GpuPipeline();
    GpuPipeline(const GpuPipeline&) = delete;
    GpuPipeline& operator=(const GpuPipeline&) = delete;

    GpuBlend blend() const { return blend_; }
    const std::string& label() const { return label_; }
    uint32_t glProgram() const { return program_; }

private:
    GpuPipeline(uint32_t program, GpuBlend blend, std::string label)
        : program_(program), blend_(blend), label_(std::move(label)) {}
    uint32_t program_;
    GpuBlend blend_;
    std::string label_;
};

}  // namespace verdany
