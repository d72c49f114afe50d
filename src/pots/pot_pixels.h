#pragma once

#include <memory>

#include "platform/bitmap_context.h"

namespace verdany {

// One premultiplied RGBA pixel layer of a turning pot (bytes R, G, B, A, row 0 at the top) with the
// context that draws into it. Starts transparent.
class PotPixels {
public:
    // None when either side is below 1 or beyond what a pot picture needs, or the pixels cannot be had.
    static std::unique_ptr<PotPixels> make(int width, int height);

    PotPixels(const PotPixels&) = delete;
    PotPixels& operator=(const PotPixels&) = delete;

    int w() const { return w_; }
    int h() const { return h_; }
    // The pixels, for reading and writing directly; call `flush` after drawing through the context.
    unsigned char* data() { return data_.get(); }
    const unsigned char* data() const { return data_.get(); }
    const unsigned char* texel(int row, int column) const { return data_.get() + (row * w_ + column) * 4; }
    BitmapContext& ctx() { return *ctx_; }
    // Ends the context's drawing so that the bytes hold all of it.
    void flush() { ctx_->image(); }

private:
    PotPixels(int width, int height, std::unique_ptr<unsigned char[]> data);

    int w_ = 0;
    int h_ = 0;
    std::unique_ptr<unsigned char[]> data_;
    std::unique_ptr<BitmapContext> ctx_;
};

}  // namespace verdany
