// SPDX-License-Identifier: GPL-3.0-or-later
// Halving for mip chains: each output pixel is the rounded mean of a 2x2 block; an odd last
// column or row is averaged with itself.
#include "engine/renderer/kernels/rows.h"

#if !defined(TINTA_KERNELS_ISA)
#include "engine/renderer/kernels.h"

namespace tinta::kernels {
namespace scalar {

void downsampleRow(const uint32_t* r0, const uint32_t* r1, uint32_t* out, int srcWidth) {
    for (int x = 0; 2 * x < srcWidth; ++x) {
        int x0 = 2 * x, x1 = x0 + 1 < srcWidth ? x0 + 1 : x0;
        uint32_t v = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            uint32_t sum = ((r0[x0] >> sh) & 255) + ((r0[x1] >> sh) & 255) + ((r1[x0] >> sh) & 255) + ((r1[x1] >> sh) & 255);
            v |= ((sum + 2) >> 2) << sh;
        }
        out[x] = v;
    }
}

}  // namespace scalar

namespace {
void run(const detail::RowTable& rows, ConstSurfaceView src, SurfaceView dst) {
    int h = (src.height + 1) / 2;
    if (dst.width < (src.width + 1) / 2 || dst.height < h) return;
    for (int y = 0; y < h; ++y) {
        int y1 = 2 * y + 1 < src.height ? 2 * y + 1 : 2 * y;
        rows.downsample(src.row(2 * y), src.row(y1), dst.row(y), src.width);
    }
}
}  // namespace

void scalar::downsample2x(ConstSurfaceView src, SurfaceView dst) { run(detail::scalarRows(), src, dst); }
void downsample2x(ConstSurfaceView src, SurfaceView dst) { run(detail::activeRows(), src, dst); }

}  // namespace tinta::kernels

#else
#include "engine/renderer/kernels/simd.h"

namespace tinta::kernels::TINTA_KERNELS_ISA {

void downsampleRow(const uint32_t* r0, const uint32_t* r1, uint32_t* out, int srcWidth) {
    using namespace simd;
    const I two = set16(2);
    int x = 0;
#if defined(__ARM_NEON)
    // Two vectors of each row give one block of kPixels: with the channels split into even and
    // odd bytes, a block's sums of a channel are sums of adjacent 32-bit lanes, and no 16-bit
    // lane overflows. Several blocks at a time, side by side.
    for (; x + 2 * kBlocksInFlight * kPixels <= srcWidth; x += 2 * kBlocksInFlight * kPixels) {
        I r[kBlocksInFlight];
        for (int k = 0; k < kBlocksInFlight; ++k) {
            const int at = x + 2 * k * kPixels;
            I a0 = load(r0 + at), a1 = load(r0 + at + kPixels), b0 = load(r1 + at), b1 = load(r1 + at + kPixels);
            Halves p0 = unpack(a0), p1 = unpack(a1), q0 = unpack(b0), q1 = unpack(b1);
            I even = addPairs32(add16(p0.lo, q0.lo), add16(p1.lo, q1.lo));
            I odd = addPairs32(add16(p0.hi, q0.hi), add16(p1.hi, q1.hi));
            r[k] = packInRange({srl16(add16(even, two), 2), srl16(add16(odd, two), 2)});
        }
        for (int k = 0; k < kBlocksInFlight; ++k) store(out + x / 2 + k * kPixels, r[k]);
    }
#endif
    for (; x + kPixels <= srcWidth; x += kPixels) {
#if !defined(__ARM_NEON)
        // Two rows of a large photo come from memory faster fetched early than left to the
        // processor, which follows the two streams too timidly for a halving's pace.
        prefetch(r0 + x + 512);
        prefetch(r1 + x + 512);
#endif
        I a = load(r0 + x), b = load(r1 + x);
        I lo = add16(lo8(a), lo8(b)), hi = add16(hi8(a), hi8(b));
        // Even pixels of each lane beside the odd ones, then the pairs summed.
        I sum = add16(unpacklo64(lo, hi), unpackhi64(lo, hi));
        I r = srl16(add16(sum, two), 2);
        storeHalf(out + x / 2, pack16(r, r));
    }
    if (x < srcWidth) scalar::downsampleRow(r0 + x, r1 + x, out + x / 2, srcWidth - x);
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
