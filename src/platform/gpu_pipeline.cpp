/*
 * Builds a GL program from a vertex and a fragment source and ties its lifetime to a shared
 * pointer. make() compiles each stage, links them and returns null on the first failure, with the
 * driver's log in the caller's error string if one was given. Both making and destroying go
 * through the device's context() first, which makes the calling thread's context current.
 */
#include "platform/gpu_pipeline.h"

#include <vector>

#include "platform/gpu_device.h"
#include "platform/gpu_gl.h"

namespace verdany {

namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminator; with no log, one zero byte still makes a valid
    // empty string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

GLuint compile(GLenum stage, const std::string& source, const std::string& what, std::string* error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error != nullptr) *error = what + ": " + shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::shared_ptr<GpuPipeline> GpuPipeline::make(const GpuPipelineDesc& desc, std::string* error) {
    GpuDevice* device = GpuDevice::shared();
    if (device == nullptr || device->context() == nullptr) {
        if (error != nullptr) *error = desc.label + ": no OpenGL context";
        return nullptr;
    }
    GLuint vertex = compile(GL_VERTEX_SHADER, desc.vertexSource, desc.label + " vertex stage", error);
    // compile() has already filled in the error.
    if (vertex == 0) return nullptr;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, desc.fragmentSource, desc.label + " fragment stage", error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The linked program keeps its own executable, so the stages can go before the status is
    // checked, which frees them on both paths. A shader still attached would outlive its deletion.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error != nullptr) *error = desc.label + ": " + programLog(program);
        glDeleteProgram(program);
        return nullptr;
    }
    return std::shared_ptr<GpuPipeline>(new GpuPipeline(program, desc.blend, desc.label));
}

GpuPipeline::~GpuPipeline() {
    GpuDevice* device = GpuDevice::shared();
    // Programs are shared between contexts, so the last owner may be on another thread than the
    // maker. Once that thread's context has ended, context() is null and the name is left alone.
    if (device != nullptr && device->context() != nullptr) glDeleteProgram(program_);
}

}  // namespace verdany
