#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace verdany {

// An immutable GPU buffer holding a copy of some bytes, read by the shader stages as a storage buffer.
class GpuBuffer {
public:
    // A buffer with a copy of `length` bytes; nullptr for no bytes, without a context, or when the
    // driver refuses the size. Needs the calling thread's context (made if needed).
    static std::shared_ptr<GpuBuffer> make(const void* bytes, size_t length);

    // A buffer with a copy of the values (count times the element's stride); nullptr for an empty list.
    template <class T>
    static std::shared_ptr<GpuBuffer> of(const std::vector<T>& values) {
        return make(values.data(), values.size() * sizeof(T));
    }

    ~GpuBuffer();
    GpuBuffer(const GpuBuffer&) = delete;
    GpuBuffer& operator=(const GpuBuffer&) = delete;

    size_t length() const { return length_; }
    // The buffer's bytes as values of `T`, as many as fit whole; empty when they cannot be read. For
    // what is kept only in the buffer and needed again rarely. Needs the calling thread's context.
    template <class T>
    std::vector<T> values() const {
        std::vector<T> read(length_ / sizeof(T));
        if (!read.empty() && !readInto(read.data(), read.size() * sizeof(T))) read.clear();
        return read;
    }
    uint32_t glName() const { return name_; }

private:
    bool readInto(void* bytes, size_t length) const;
    GpuBuffer(uint32_t name, size_t length) : name_(name), length_(length) {}
    uint32_t name_;
    size_t length_;
};

}  // namespace verdany
