// Colour matrix: unpremultiply, a 4x5 matrix on 0..255 colour, clamp, premultiply.
// The scalar and vector rows do the same float operations in the same order (no fused
// multiply-add), so their results agree bit for bit.
#include "engine/renderer/kernels/rows.h"

#if !defined(TINTA_KERNELS_ISA)
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/renderer/kernels.h"

namespace tinta::kernels {
namespace scalar {

void colorMatrixRow(uint32_t* px, int n, const float* m) {
    for (int i = 0; i < n; ++i) {
        uint32_t p = px[i];
        float a = float(p >> 24);
        // A transparent pixel is transparent black: the matrix still applies to it, so an
        // alpha offset can make it visible.
        float inv = a > 0 ? 255.0f / a : 0.0f;
        float c[4] = {float((p >> 16) & 255) * inv, float((p >> 8) & 255) * inv, float(p & 255) * inv, a};
        float out[4];
        for (int k = 0; k < 4; ++k) {
            const float* row = m + 5 * k;
            float v = row[0] * c[0];
            v = v + row[1] * c[1];
            v = v + row[2] * c[2];
            v = v + row[3] * c[3];
            v = v + row[4];
            out[k] = std::min(std::max(v, 0.0f), 255.0f);
        }
        const float k255 = 1.0f / 255.0f;
        auto premul = [&](float v) { return uint32_t(std::nearbyint(v * out[3] * k255)); };
        px[i] = (uint32_t(std::nearbyint(out[3])) << 24) | (premul(out[0]) << 16) | (premul(out[1]) << 8) | premul(out[2]);
    }
}

}  // namespace scalar

namespace {
void run(const detail::RowTable& rows, SurfaceView s, const ColorMatrixFilter& f) {
    if (f.isIdentity()) return;
    std::array<float, 20> m;
    for (int i = 0; i < 20; ++i) m[i] = float(f.m[i]);
    for (int y = 0; y < s.height; ++y) rows.colorMatrix(s.row(y), s.width, m.data());
}
}  // namespace

void scalar::colorMatrix(SurfaceView s, const ColorMatrixFilter& f) { run(detail::scalarRows(), s, f); }
void colorMatrix(SurfaceView s, const ColorMatrixFilter& f) { run(detail::activeRows(), s, f); }

}  // namespace tinta::kernels

#else
#include "engine/renderer/kernels/simd.h"

namespace tinta::kernels::TINTA_KERNELS_ISA {

void colorMatrixRow(uint32_t* px, int n, const float* m) {
    using namespace simd;
    F k[20];
    for (int i = 0; i < 20; ++i) k[i] = setf(m[i]);
    const F lo = zerof(), hi = setf(255.0f), k255 = setf(1.0f / 255.0f);
    auto block = [&](I p) {
        Channels c = split(p);
        F inv = selectPositive(c.a, divf(hi, c.a));
        F r = mulf(c.r, inv), g = mulf(c.g, inv), b = mulf(c.b, inv);
        F out[4];
        for (int j = 0; j < 4; ++j) {
            const F* row = k + 5 * j;
            F v = mulf(row[0], r);
            v = addf(v, mulf(row[1], g));
            v = addf(v, mulf(row[2], b));
            v = addf(v, mulf(row[3], c.a));
            v = addf(v, row[4]);
            out[j] = minf(maxf(v, lo), hi);
        }
        // Same order as the scalar row: (v * a) * (1 / 255).
        return join(mulf(mulf(out[2], out[3]), k255), mulf(mulf(out[1], out[3]), k255),
                    mulf(mulf(out[0], out[3]), k255), out[3]);
    };
    mapRow(px, n, block);
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
