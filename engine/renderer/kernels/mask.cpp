// SPDX-License-Identifier: GPL-3.0-or-later
// Masking: every channel of a pixel times the mask pixel's alpha.
#include "engine/renderer/kernels/rows.h"

#if !defined(TINTA_KERNELS_ISA)
#include <algorithm>

#include "engine/renderer/kernels.h"

namespace tinta::kernels {
namespace scalar {

void maskRow(uint32_t* px, const uint32_t* mask, int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t m = mask[i] >> 24, p = px[i], out = 0;
        for (int sh = 0; sh < 32; sh += 8) out |= detail::div255(((p >> sh) & 255) * m) << sh;
        px[i] = out;
    }
}

}  // namespace scalar

namespace {
void run(const detail::RowTable& rows, SurfaceView s, ConstSurfaceView mask) {
    int w = std::min(s.width, mask.width), h = std::min(s.height, mask.height);
    for (int y = 0; y < h; ++y) rows.mask(s.row(y), mask.row(y), w);
}
}  // namespace

void scalar::applyMask(SurfaceView s, ConstSurfaceView mask) { run(detail::scalarRows(), s, mask); }
void applyMask(SurfaceView s, ConstSurfaceView mask) { run(detail::activeRows(), s, mask); }

}  // namespace tinta::kernels

#else
#include "engine/renderer/kernels/simd.h"

namespace tinta::kernels::TINTA_KERNELS_ISA {

void maskRow(uint32_t* px, const uint32_t* mask, int n) {
    using namespace simd;
#if defined(__ARM_NEON)
    // The odd channels' quotient is wanted a byte up: masking the sum that div255 shifts down
    // gives it in place, a step fewer.
    const I k128 = set16(128), highBytes = set16(0xff00);
    auto block = [&](I p, I m) {
        Halves c = unpack(p), a = alphasOf(m);
        I lo = add16(mul16(c.lo, a.lo), k128), hi = add16(mul16(c.hi, a.hi), k128);
        lo = srl16(add16(lo, srl16(lo, 8)), 8);
        hi = band(add16(hi, srl16(hi, 8)), highBytes);
        return bor(lo, hi);
    };
#else
    auto block = [](I p, I m) {
        Halves c = unpack(p), a = alphasOf(m);
        return packInRange({div255(mul16(c.lo, a.lo)), div255(mul16(c.hi, a.hi))});
    };
#endif
    mapRow(px, mask, n, block);
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
