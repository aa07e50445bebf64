// SPDX-License-Identifier: GPL-3.0-or-later
// Compositing with the separable blend modes and source-over, on premultiplied colour:
//   result = (1 - as) * cb + (1 - ab) * cs + as * ab * B(Cb, Cs)
// with as * ab * B written in premultiplied terms (cs = as * Cs, cb = ab * Cb) so each channel
// is one sum of 8-bit products, divided by 255 once with rounding. The alpha channel follows
// the same sum and comes out as as + ab - as * ab. Add is a saturating sum of the premultiplied
// channels (alpha becomes min(1, as + ab)).
//
// Inputs are valid premultiplied pixels (colour <= alpha); then every sum lies in 0..255 * 255,
// which lets the vector rows use wrapping 16-bit arithmetic and still agree with the scalar rows.
#include "engine/renderer/kernels/rows.h"

#if !defined(TINTA_KERNELS_ISA)
#include <algorithm>
#include <cmath>

#include "engine/renderer/kernels.h"

namespace tinta::kernels {
namespace scalar {
namespace {

using detail::div255;

// as * ab * B(Cb, Cs) in units of 255 * 255, from premultiplied 8-bit channels.
int blendTerm(BlendMode mode, int s, int sa, int d, int da) {
    switch (mode) {
        case BlendMode::Multiply: return s * d;
        case BlendMode::Screen: return s * da + d * sa - s * d;
        case BlendMode::Overlay: return 2 * d < da ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s);
        case BlendMode::Darken: return std::min(s * da, d * sa);
        case BlendMode::Lighten: return std::max(s * da, d * sa);
        case BlendMode::HardLight: return 2 * s < sa ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s);
        default: return 0;
    }
}

uint32_t channel(uint32_t p, int shift) { return (p >> shift) & 255; }

}  // namespace

void compositeRow(uint32_t* dst, const uint32_t* src, int n, BlendMode mode, uint32_t opacity) {
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i], d = dst[i];
        if (opacity < 255) {
            uint32_t scaled = 0;
            for (int sh = 0; sh < 32; sh += 8) scaled |= div255(channel(s, sh) * opacity) << sh;
            s = scaled;
        }
        int sa = int(s >> 24), da = int(d >> 24);
        uint32_t out = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            int cs = int(channel(s, sh)), cd = int(channel(d, sh));
            uint32_t r;
            if (mode == BlendMode::Normal) {
                r = std::min<uint32_t>(255, uint32_t(cs) + div255(uint32_t(cd * (255 - sa))));
            } else if (mode == BlendMode::Add) {
                r = std::min(255, cs + cd);
            } else {
                int sum = (255 - sa) * cd + (255 - da) * cs + blendTerm(mode, cs, sa, cd, da);
                r = div255(uint32_t(std::clamp(sum, 0, 255 * 255)));
            }
            out |= r << sh;
        }
        dst[i] = out;
    }
}

}  // namespace scalar

namespace {
void run(const detail::RowTable& rows, SurfaceView dst, ConstSurfaceView src, BlendMode mode, double opacity) {
    if (!(opacity > 0)) return;
    uint32_t op = uint32_t(std::lround(std::min(opacity, 1.0) * 255.0));
    if (op == 0) return;
    int w = std::min(dst.width, src.width), h = std::min(dst.height, src.height);
    for (int y = 0; y < h; ++y) rows.composite(dst.row(y), src.row(y), w, mode, op);
}
}  // namespace

void scalar::composite(SurfaceView dst, ConstSurfaceView src, BlendMode mode, double opacity) {
    run(detail::scalarRows(), dst, src, mode, opacity);
}
void composite(SurfaceView dst, ConstSurfaceView src, BlendMode mode, double opacity) {
    run(detail::activeRows(), dst, src, mode, opacity);
}

}  // namespace tinta::kernels

#else
#include "engine/renderer/kernels/simd.h"

namespace tinta::kernels::TINTA_KERNELS_ISA {
namespace {
using namespace simd;

template <BlendMode M>
I blendTerm(I s, I sa, I d, I da) {
    if constexpr (M == BlendMode::Multiply) {
        return mul16(s, d);
    } else if constexpr (M == BlendMode::Screen) {
        return sub16(add16(mul16(s, da), mul16(d, sa)), mul16(s, d));
    } else if constexpr (M == BlendMode::Darken) {
        return min16(mul16(s, da), mul16(d, sa));
    } else if constexpr (M == BlendMode::Lighten) {
        return max16(mul16(s, da), mul16(d, sa));
    } else {
        // Overlay is hard light with the layers swapped: the test is on the backdrop.
        I test = M == BlendMode::Overlay ? gt16(da, sll16(d, 1)) : gt16(sa, sll16(s, 1));
        I dark = sll16(mul16(s, d), 1);
        I light = sub16(mul16(sa, da), sll16(mul16(sub16(da, d), sub16(sa, s)), 1));
        return select(test, dark, light);
    }
}

// One half (16-bit lanes) of a block, with each lane's source and backdrop alpha.
template <BlendMode M>
I blendHalf(I s, I sa, I d, I da) {
    I mask255 = set16(255);
    if constexpr (M == BlendMode::Normal) {
        return add16(s, div255(mul16(d, bxor(sa, mask255))));
    } else {
        I sum = add16(add16(mul16(bxor(sa, mask255), d), mul16(bxor(da, mask255), s)), blendTerm<M>(s, sa, d, da));
        return div255(sum);
    }
}

template <BlendMode M>
void compositeLoop(uint32_t* dst, const uint32_t* src, int n, uint32_t opacity) {
    const I op = set16(int(opacity));
    const bool scale = opacity < 255;
    // Without opacity an addition is one saturating add per block, kept out of the blocks'
    // branch so that several run side by side.
    if constexpr (M == BlendMode::Add) {
        if (!scale) return mapRow(dst, src, n, [](I d, I s) { return adds8(s, d); });
    }
    auto block = [&](I s, I d) {
        if constexpr (M == BlendMode::Add) {
            if (!scale) return adds8(s, d);
        }
        Halves sh = unpack(s);
        if (scale) {
            sh.lo = div255(mul16(sh.lo, op));
            sh.hi = div255(mul16(sh.hi, op));
        }
        if constexpr (M == BlendMode::Add) {
            return adds8(packInRange(sh), d);
        } else {
            Halves dh = unpack(d), sa = alphas(sh), da = alphas(dh);
            return pack({blendHalf<M>(sh.lo, sa.lo, dh.lo, da.lo), blendHalf<M>(sh.hi, sa.hi, dh.hi, da.hi)});
        }
    };
    mapRow(dst, src, n, [&](I d, I s) { return block(s, d); });
}

}  // namespace

void compositeRow(uint32_t* dst, const uint32_t* src, int n, BlendMode mode, uint32_t opacity) {
    switch (mode) {
        case BlendMode::Normal: return compositeLoop<BlendMode::Normal>(dst, src, n, opacity);
        case BlendMode::Multiply: return compositeLoop<BlendMode::Multiply>(dst, src, n, opacity);
        case BlendMode::Screen: return compositeLoop<BlendMode::Screen>(dst, src, n, opacity);
        case BlendMode::Overlay: return compositeLoop<BlendMode::Overlay>(dst, src, n, opacity);
        case BlendMode::Darken: return compositeLoop<BlendMode::Darken>(dst, src, n, opacity);
        case BlendMode::Lighten: return compositeLoop<BlendMode::Lighten>(dst, src, n, opacity);
        case BlendMode::HardLight: return compositeLoop<BlendMode::HardLight>(dst, src, n, opacity);
        case BlendMode::Add: return compositeLoop<BlendMode::Add>(dst, src, n, opacity);
    }
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
