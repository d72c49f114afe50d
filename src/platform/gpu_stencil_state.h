#pragma once

namespace verdany {

enum class GpuCompare { always, equal, less };
enum class GpuStencilOp { keep, replace };

// A stencil test, the same for front and back faces; the stencil is kept where the test fails and
// nothing is depth tested. The reference value is given with the state when it is set on a pass.
struct GpuStencilState {
    GpuCompare compare = GpuCompare::always;
    GpuStencilOp onPass = GpuStencilOp::keep;
    friend bool operator==(const GpuStencilState&, const GpuStencilState&) = default;
};

// A depth test for passes with a depth target: a fragment passes when `compare` holds between its depth
// and the stored one, and then writes its depth when `write` is set. Passes start with none (every
// fragment passes, nothing written), as Metal's default state does.
struct GpuDepthState {
    GpuCompare compare = GpuCompare::always;
    bool write = false;
    friend bool operator==(const GpuDepthState&, const GpuDepthState&) = default;
};

}  // namespace verdany
