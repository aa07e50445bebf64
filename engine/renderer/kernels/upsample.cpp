// SPDX-License-Identifier: GPL-3.0-or-later
// Enlarging by a whole factor with bilinear sampling: first the two source rows around a
// destination row are blended into one (per source column), then each destination pixel blends
// its two neighbours in that row. Weights are in 1/256 steps and every blend rounds once, so the
// vector rows give the same pixels as the scalar ones.
#include "engine/renderer/kernels/rows.h"

#if !defined(TINTA_KERNELS_ISA)
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/renderer/kernels.h"

namespace tinta::kernels {
namespace scalar {
namespace {

// A pixel spread into four 16-bit lanes (B, R, G, A), so two-tap blends with weights summing
// to 256 run on all channels at once without overflow.
inline uint64_t spread(uint32_t p) { return (p & 0x00ff00ffu) | (uint64_t(p & 0xff00ff00u) << 24); }
inline uint32_t pack(uint64_t v) { return uint32_t(v & 0x00ff00ffu) | uint32_t((v >> 24) & 0xff00ff00u); }
constexpr uint64_t kLanes = 0x00ff00ff00ff00ffull, kHalf = 0x0080008000800080ull;

inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    return pack(((spread(a) * (256 - w) + spread(b) * w + kHalf) >> 8) & kLanes);
}

}  // namespace

void upsampleRowV(const uint32_t* r0, const uint32_t* r1, uint32_t* out, int n, uint32_t wy) {
    for (int x = 0; x < n; ++x) out[x] = blend(r0[x], r1[x], wy);
}

void upsampleRowH(const uint32_t* row, const int32_t* x0, const uint32_t* wx, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = blend(row[x0[i]], row[x0[i] + 1], wx[i]);
}

}  // namespace scalar

namespace {

// The source tap below (or left of) destination index i and its weight, edges clamped.
void tap(int i, int offset, int factor, int size, int& at, uint32_t& weight) {
    double u = std::clamp((i + offset + 0.5) / factor - 0.5, 0.0, double(size - 1));
    at = std::min(int(u), std::max(0, size - 2));
    weight = uint32_t(std::lround((u - at) * 256));
}

void run(const detail::RowTable& rows, ConstSurfaceView src, SurfaceView dst, int factor, int offX, int offY) {
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0 || factor <= 0) return;
    std::vector<int32_t> x0(size_t(dst.width));
    std::vector<uint32_t> wx(size_t(dst.width));
    int lo = src.width, hi = 0;
    for (int i = 0; i < dst.width; ++i) {
        int a;
        tap(i, offX, factor, src.width, a, wx[size_t(i)]);
        x0[size_t(i)] = a;
        lo = std::min(lo, a);
        hi = std::max(hi, std::min(a + 1, src.width - 1));
    }
    // One source row blended vertically; a one-pixel-wide source repeats its pixel as the right
    // tap, and the vector rows may read a block's worth past the last tap.
    std::vector<uint32_t> row(size_t(src.width) + 1 + 8);
    for (int j = 0; j < dst.height; ++j) {
        int b;
        uint32_t wy;
        tap(j, offY, factor, src.height, b, wy);
        const uint32_t* r0 = src.row(b);
        const uint32_t* r1 = src.row(std::min(b + 1, src.height - 1));
        rows.upsampleV(r0 + lo, r1 + lo, row.data() + lo, hi - lo + 1, wy);
        row[size_t(src.width)] = row[size_t(src.width - 1)];
        rows.upsampleH(row.data(), x0.data(), wx.data(), dst.row(j), dst.width);
    }
}

}  // namespace

void scalar::upsample(ConstSurfaceView src, SurfaceView dst, int factor, int offX, int offY) {
    run(detail::scalarRows(), src, dst, factor, offX, offY);
}
void upsample(ConstSurfaceView src, SurfaceView dst, int factor, int offX, int offY) {
    run(detail::activeRows(), src, dst, factor, offX, offY);
}

}  // namespace tinta::kernels

#else
#include "engine/renderer/kernels/simd.h"

namespace tinta::kernels::TINTA_KERNELS_ISA {
namespace {

using namespace simd;

// (a * (256 - w) + b * w + 128) >> 8 on 16-bit channels: at most 255 * 256 + 128, which fits.
inline I mix(I a, I b, I w, I rest) { return srl16(add16(add16(mul16(a, rest), mul16(b, w)), set16(128)), 8); }

#if defined(__ARM_NEON)
// The taps row[x0[k]] and row[x0[k] + 1] of kPixels pixels, as adjacent pairs loaded whole: a
// table look-up costs NEON more than a few loads.
inline void taps(const uint32_t* row, const int32_t* x0, I& left, I& right) {
    I p01 = vcombine_u32(vld1_u32(row + x0[0]), vld1_u32(row + x0[1]));
    I p23 = vcombine_u32(vld1_u32(row + x0[2]), vld1_u32(row + x0[3]));
    left = vuzp1q_u32(p01, p23);
    right = vuzp2q_u32(p01, p23);
}
#else
// The pixels of `v` at the 32-bit indices in `at` (each below kPixels).
#if defined(__AVX2__)
inline I pick(I v, I at) { return _mm256_permutevar8x32_epi32(v, at); }
#else
inline I pick(I v, I at) { return shuffle8(v, add32(mul32(at, set32(0x04040404)), set32(0x03020100))); }
#endif

inline void taps(const uint32_t* row, const int32_t* x0, I& left, I& right) {
    const int32_t base = x0[0];
    I window = load(row + base);
    I at = sub32(load(reinterpret_cast<const uint32_t*>(x0)), set32(base));
    left = pick(window, at);
    right = pick(window, add32(at, set32(1)));
}
#endif

}  // namespace

void upsampleRowV(const uint32_t* r0, const uint32_t* r1, uint32_t* out, int n, uint32_t wy) {
    const I w = set16(int(wy)), rest = set16(int(256 - wy));
    int x = 0;
    auto block = [&](int at) {
        Halves a = unpack(load(r0 + at)), b = unpack(load(r1 + at));
        return packInRange({mix(a.lo, b.lo, w, rest), mix(a.hi, b.hi, w, rest)});
    };
    if constexpr (kBlocksInFlight > 1)
        for (; x + kBlocksInFlight * kPixels <= n; x += kBlocksInFlight * kPixels) {
            I r[kBlocksInFlight];
            for (int k = 0; k < kBlocksInFlight; ++k) r[k] = block(x + k * kPixels);
            for (int k = 0; k < kBlocksInFlight; ++k) store(out + x + k * kPixels, r[k]);
        }
    for (; x + kPixels <= n; x += kPixels) store(out + x, block(x));
    if (x < n) scalar::upsampleRowV(r0 + x, r1 + x, out + x, n - x, wy);
}

void upsampleRowH(const uint32_t* row, const int32_t* x0, const uint32_t* wx, uint32_t* out, int n) {
    const I k256 = set16(256);
    // The block's taps all lie within kPixels pixels from its first one whenever the factor is 2
    // or more; a block where they do not (the clamped edges) goes pixel by pixel.
    auto inWindow = [&](int at) { return x0[at + kPixels - 1] + 1 - x0[at] < kPixels; };
    auto block = [&](int at) {
        I left, right;
        taps(row, x0 + at, left, right);
        // Each pixel's weight in every 16-bit lane of its channels.
        I w = load(wx + at);
        Halves wh = perPixel(bor(w, sll32(w, 16)));
        Halves l = unpack(left), r = unpack(right);
        return packInRange({mix(l.lo, r.lo, wh.lo, sub16(k256, wh.lo)), mix(l.hi, r.hi, wh.hi, sub16(k256, wh.hi))});
    };
    int i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        if constexpr (kBlocksInFlight > 1) {
            bool all = i + kBlocksInFlight * kPixels <= n;
            for (int k = 0; all && k < kBlocksInFlight; ++k) all = inWindow(i + k * kPixels);
            if (all) {
                I r[kBlocksInFlight];
                for (int k = 0; k < kBlocksInFlight; ++k) r[k] = block(i + k * kPixels);
                for (int k = 0; k < kBlocksInFlight; ++k) store(out + i + k * kPixels, r[k]);
                i += (kBlocksInFlight - 1) * kPixels;
                continue;
            }
        }
        if (inWindow(i)) store(out + i, block(i));
        else scalar::upsampleRowH(row, x0 + i, wx + i, out + i, kPixels);
    }
    if (i < n) scalar::upsampleRowH(row, x0 + i, wx + i, out + i, n - i);
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
