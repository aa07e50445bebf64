// SPDX-License-Identifier: GPL-3.0-or-later
// Multiplying a layer's alpha. Below 1 every premultiplied channel scales by the factor; above
// 1 alpha grows (up to opaque) and colour grows with it, keeping colour / alpha unchanged, so
// soft edges become solid without changing their hue.
#include "engine/renderer/kernels/rows.h"

#if !defined(TINTA_KERNELS_ISA)
#include <algorithm>
#include <cmath>

#include "engine/renderer/kernels.h"

namespace tinta::kernels {
namespace scalar {

void multiplyAlphaRow(uint32_t* px, int n, float f) {
    for (int i = 0; i < n; ++i) {
        uint32_t p = px[i];
        float c[4] = {float(p & 255), float((p >> 8) & 255), float((p >> 16) & 255), float(p >> 24)};
        uint32_t out[4];
        if (f <= 1.0f) {
            for (int k = 0; k < 4; ++k) out[k] = uint32_t(std::nearbyint(c[k] * f));
        } else {
            float a = std::min(std::nearbyint(c[3] * f), 255.0f);
            float k = c[3] > 0 ? a / c[3] : 0.0f;
            for (int j = 0; j < 3; ++j) out[j] = uint32_t(std::min(std::nearbyint(c[j] * k), a));
            out[3] = uint32_t(a);
        }
        px[i] = out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
    }
}

}  // namespace scalar

namespace {
void run(const detail::RowTable& rows, SurfaceView s, double factor) {
    if (factor == 1.0) return;
    // Beyond 255 every visible pixel is opaque already.
    float f = float(std::clamp(factor, 0.0, 256.0));
    for (int y = 0; y < s.height; ++y) rows.multiplyAlpha(s.row(y), s.width, f);
}
}  // namespace

void scalar::multiplyAlpha(SurfaceView s, double factor) { run(detail::scalarRows(), s, factor); }
void multiplyAlpha(SurfaceView s, double factor) { run(detail::activeRows(), s, factor); }

}  // namespace tinta::kernels

#else
#include "engine/renderer/kernels/simd.h"

namespace tinta::kernels::TINTA_KERNELS_ISA {

void multiplyAlphaRow(uint32_t* px, int n, float factor) {
    using namespace simd;
    [[maybe_unused]] const F f = setf(factor), opaque = setf(255.0f);
    const bool grow = factor > 1.0f;
    [[maybe_unused]] auto round = [](F v) { return toFloat(toInt(v)); };
    auto block = [&](I p) {
        Channels c = split(p);
        if (!grow) return join(mulf(c.b, f), mulf(c.g, f), mulf(c.r, f), mulf(c.a, f));
#if defined(__ARM_NEON)
        // The same in integers once rounded: each float step costs emulators several times an
        // integer one, and a rounded value's minimum is the same in either.
        const I a = min32(toInt(mulf(c.a, f)), set32(255));
        F k = selectPositive(c.a, divf(toFloat(a), c.a));
        auto scaled = [&](F v) { return min32(toInt(mulf(v, k)), a); };
        return bor(bor(scaled(c.b), sll32(scaled(c.g), 8)), bor(sll32(scaled(c.r), 16), sll32(a, 24)));
#else
        F a = minf(round(mulf(c.a, f)), opaque);
        F k = selectPositive(c.a, divf(a, c.a));
        return join(minf(round(mulf(c.b, k)), a), minf(round(mulf(c.g, k)), a), minf(round(mulf(c.r, k)), a), a);
#endif
    };
    mapRow(px, n, block);
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
