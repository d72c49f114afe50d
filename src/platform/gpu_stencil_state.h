#pragma once

namespace verdany {

enum class GpuCompare { always, equal };
enum class GpuStencilOp { keep, replace };

// A stencil test, the same for front and back faces; the stencil is kept where the test fails and
// nothing is depth tested. The reference value is given with the state when it is set on a pass.
struct GpuStencilState {
    GpuCompare compare = GpuCompare::always;
    GpuStencilOp onPass = GpuStencilOp::keep;
    friend bool operator==(const GpuStencilState&, const GpuStencilState&) = default;
};

}  // namespace verdany
