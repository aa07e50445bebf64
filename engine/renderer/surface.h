// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>

namespace tinta {

// A view of premultiplied ARGB32 pixels (cairo's layout); stride in pixels. Does not own.
struct SurfaceView {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    ptrdiff_t stride = 0;
    uint32_t* row(int y) const { return pixels + ptrdiff_t(y) * stride; }
};

struct ConstSurfaceView {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    ptrdiff_t stride = 0;
    ConstSurfaceView() = default;
    ConstSurfaceView(const uint32_t* p, int w, int h, ptrdiff_t s) : pixels(p), width(w), height(h), stride(s) {}
    ConstSurfaceView(const SurfaceView& v) : pixels(v.pixels), width(v.width), height(v.height), stride(v.stride) {}
    const uint32_t* row(int y) const { return pixels + ptrdiff_t(y) * stride; }
};

}  // namespace tinta
