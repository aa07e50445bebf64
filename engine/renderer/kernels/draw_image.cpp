// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a bitmap under an affine map: bilinear samples (7-bit weights, so the four taps fit
// 16-bit products), outside the bitmap transparent, composited source-over. The destination
// span is trimmed to where a sample can touch the bitmap, so a rotated image costs only the
// pixels it covers.
#include "engine/renderer/kernels/rows.h"

#if !defined(TINTA_KERNELS_ISA)
#include <algorithm>
#include <cmath>

#include "engine/renderer/kernels.h"

namespace tinta::kernels {
namespace scalar {

void drawImageRow(uint32_t* dst, int n, const detail::SourceImage& src, const detail::SampleSpan& span,
                  uint32_t opacity) {
    auto at = [&](int64_t x, int64_t y) -> uint32_t {
        if (x < 0 || y < 0 || x >= src.width || y >= src.height) return 0;
        return src.pixels[y * src.stride + x];
    };
    for (int i = 0; i < n; ++i) {
        int64_t u = span.u + i * span.du, v = span.v + i * span.dv;
        int64_t x0 = u >> 16, y0 = v >> 16;
        if (x0 < -1 || y0 < -1 || x0 >= src.width || y0 >= src.height) continue;
        uint32_t wx = uint32_t(u >> 9) & 127, wy = uint32_t(v >> 9) & 127;
        uint32_t p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
        uint32_t s[4];
        for (int c = 0; c < 4; ++c) {
            auto ch = [c](uint32_t p) { return (p >> (8 * c)) & 255; };
            uint32_t l = ch(p00) * (128 - wy) + ch(p01) * wy, r = ch(p10) * (128 - wy) + ch(p11) * wy;
            s[c] = (l * (128 - wx) + r * wx + 8192) >> 14;
            if (opacity < 255) s[c] = detail::div255(s[c] * opacity);
        }
        if (s[3] == 0) continue;
        uint32_t d = dst[i], out = 0;
        for (int c = 0; c < 4; ++c)
            out |= std::min<uint32_t>(255, s[c] + detail::div255(((d >> (8 * c)) & 255) * (255 - s[3]))) << (8 * c);
        dst[i] = out;
    }
}

}  // namespace scalar

namespace {

// The range of t in [0, count) where c0 + t * step lies in (-1, limit), widened by a pixel.
void narrow(double c0, double step, double limit, int count, int& from, int& to) {
    if (std::abs(step) < 1e-12) {
        if (!(c0 > -1 && c0 < limit)) to = from;
        return;
    }
    double t1 = (-1 - c0) / step, t2 = (limit - c0) / step;
    double lo = std::max(std::min(t1, t2) - 1.0, 0.0), hi = std::min(std::max(t1, t2) + 2.0, double(count));
    from = std::max(from, int(std::floor(lo)));
    to = std::min(to, int(std::ceil(hi)));
}

void run(const detail::RowTable& rows, SurfaceView dst, PixelRect clip, ConstSurfaceView src, const Affine& m,
         double opacity) {
    if (!(opacity > 0) || src.width <= 0 || src.height <= 0) return;
    uint32_t op = uint32_t(std::lround(std::min(opacity, 1.0) * 255.0));
    int x0 = std::max(clip.x0, 0), x1 = std::min(clip.x1, dst.width);
    int y0 = std::max(clip.y0, 0), y1 = std::min(clip.y1, dst.height);
    if (op == 0 || x0 >= x1 || y0 >= y1) return;
    // Coordinates far outside the bitmap are clamped before going to fixed point.
    constexpr double kFar = 1 << 28;
    if (!(std::abs(m.a) < kFar && std::abs(m.b) < kFar && std::abs(m.c) < kFar && std::abs(m.d) < kFar)) return;
    detail::SourceImage image{src.pixels, src.width, src.height, src.stride};
    const int64_t du = std::llround(m.a * 65536.0), dv = std::llround(m.b * 65536.0);
    // A rotated bitmap larger than the caches near the core is read across its rows: nearly
    // every destination row needs a few source lines that no earlier row brought in, and the
    // processor cannot guess them. The rows fetch them a few destination rows ahead.
    constexpr int kRowsAhead = 2;
    const bool large = int64_t(src.stride) * src.height * 4 > (int64_t(1) << 20);
    const int64_t aheadU = large && dv != 0 ? std::llround(m.c * kRowsAhead * 65536.0) : 0;
    const int64_t aheadV = large && dv != 0 ? std::llround(m.d * kRowsAhead * 65536.0) : 0;
    // Spans of 64 pixels, each started afresh from the map so that rounding never builds up.
    // When the bitmap is read across its rows they are drawn column by column, top to bottom:
    // the source lines a column reads stay warm while the rows below still need them, and the
    // next ones were fetched early. Read along its rows, whole rows in turn keep the processor's
    // own fetching ahead going. Spans start on multiples of their length whatever the clip, so a
    // part of the target drawn alone gets the samples that a full drawing gives it.
    constexpr int kSpan = 64;
    const int first = x0 - x0 % kSpan;
    auto span = [&](int tx, int y) {
        const int count = std::min(kSpan, x1 - tx);
        // Pixel index space: the centre of source pixel i sits at i.
        double u = m.a * (tx + 0.5) + m.c * (y + 0.5) + m.tx - 0.5;
        double v = m.b * (tx + 0.5) + m.d * (y + 0.5) + m.ty - 0.5;
        int from = std::max(0, x0 - tx), to = count;
        narrow(u, m.a, src.width, count, from, to);
        narrow(v, m.b, src.height, count, from, to);
        if (from >= to || std::abs(u) > kFar || std::abs(v) > kFar) return;
        detail::SampleSpan s{std::llround(u * 65536.0), std::llround(v * 65536.0), du, dv, aheadU, aheadV};
        s.u += from * du;
        s.v += from * dv;
        rows.drawImage(dst.row(y) + tx + from, to - from, image, s, op);
    };
    if (dv != 0) {
        for (int tx = first; tx < x1; tx += kSpan)
            for (int y = y0; y < y1; ++y) span(tx, y);
    } else {
        for (int y = y0; y < y1; ++y)
            for (int tx = first; tx < x1; tx += kSpan) span(tx, y);
    }
}

}  // namespace

void scalar::drawImage(SurfaceView dst, PixelRect clip, ConstSurfaceView src, const Affine& dstToSrc, double opacity) {
    run(detail::scalarRows(), dst, clip, src, dstToSrc, opacity);
}
void drawImage(SurfaceView dst, PixelRect clip, ConstSurfaceView src, const Affine& dstToSrc, double opacity) {
    run(detail::activeRows(), dst, clip, src, dstToSrc, opacity);
}

}  // namespace tinta::kernels

#else
#include "engine/renderer/kernels/simd.h"

namespace tinta::kernels::TINTA_KERNELS_ISA {
namespace {

using namespace simd;

// Two adjacent pixels: the taps of one bitmap row.
#if defined(__aarch64__)
using Pair = uint32x2_t;
inline Pair pair(const uint32_t* p) { return vld1_u32(p); }

inline uint16x4_t div255x(uint16x4_t x) {
    uint16x4_t t = vadd_u16(x, vdup_n_u16(128));
    return vshr_n_u16(vadd_u16(t, vshr_n_u16(t, 8)), 8);
}
#else
using Pair = __m128i;
inline Pair pair(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

inline __m128i div255x(__m128i x) {
    __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
#endif

// Plain helpers rather than <algorithm>'s: a template instantiated in this unit could be shared
// by the linker with code built for a plainer processor.
inline int64_t lesser(int64_t a, int64_t b) { return a < b ? a : b; }
inline int64_t greater(int64_t a, int64_t b) { return a > b ? a : b; }
inline int64_t clamped(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

int64_t floorDiv(int64_t p, int64_t q) {
    int64_t r = p / q;
    return (p % q != 0 && (p < 0) != (q < 0)) ? r - 1 : r;
}
int64_t ceilDiv(int64_t p, int64_t q) {
    int64_t r = p / q;
    return (p % q != 0 && (p < 0) == (q < 0)) ? r + 1 : r;
}

// Narrows [from, to) to the i where lo <= a + i * d <= hi.
void within(int64_t a, int64_t d, int64_t lo, int64_t hi, int64_t& from, int64_t& to) {
    if (d == 0) {
        if (a < lo || a > hi) to = from;
        return;
    }
    int64_t first = d > 0 ? ceilDiv(lo - a, d) : ceilDiv(hi - a, d);
    int64_t last = d > 0 ? floorDiv(hi - a, d) : floorDiv(lo - a, d);
    from = greater(from, first);
    to = lesser(to, last + 1);
}

// One pixel at a time, for the edges of the bitmap where some taps fall outside it.
struct OnePixel {
    const detail::SourceImage& src;
    uint32_t opacity;
    int64_t aheadU, aheadV;

    void operator()(uint32_t* dst, int64_t u, int64_t v) const {
        const int64_t w = src.width, h = src.height;
        if (aheadU | aheadV) {
            const int64_t px = clamped((u + aheadU) >> 16, 0, w - 1), py = clamped((v + aheadV) >> 16, 0, h - 2);
            const char* at = reinterpret_cast<const char*>(src.pixels + py * src.stride + px);
            prefetch(at);
            prefetch(at + src.stride * 4);
        }
        int64_t x0 = u >> 16, y0 = v >> 16;
        if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) return;
        Pair top, bottom;
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
            const uint32_t* p = src.pixels + y0 * src.stride + x0;
            top = pair(p);
            bottom = pair(p + src.stride);
        } else {
            uint32_t t[4] = {};
            for (int j = 0; j < 4; ++j) {
                int64_t x = x0 + (j & 1), y = y0 + (j >> 1);
                if (x >= 0 && y >= 0 && x < w && y < h) t[j] = src.pixels[y * src.stride + x];
            }
            top = pair(t);
            bottom = pair(t + 2);
        }
        int wx = int((u >> 9) & 127);
#if defined(__aarch64__)
        const uint16_t wy = uint16_t((v >> 9) & 127);
        // Vertical step on both columns at once: [left B G R A, right B G R A].
        uint16x8_t col = vaddq_u16(vmulq_n_u16(vmovl_u8(vreinterpret_u8_u32(top)), uint16_t(128 - wy)),
                                   vmulq_n_u16(vmovl_u8(vreinterpret_u8_u32(bottom)), wy));
        uint32x4_t s32 = vaddq_u32(vmull_n_u16(vget_low_u16(col), uint16_t(128 - wx)),
                                   vmull_n_u16(vget_high_u16(col), uint16_t(wx)));
        uint16x4_t s = vmovn_u32(vshrq_n_u32(vaddq_u32(s32, vdupq_n_u32(8192)), 14));
        if (opacity < 255) s = div255x(vmul_n_u16(s, uint16_t(opacity)));
        if (vget_lane_u16(s, 3) == 0) return;
        uint16x4_t d = vget_low_u16(vmovl_u8(vreinterpret_u8_u32(vdup_n_u32(*dst))));
        uint16x4_t ia = vsub_u16(vdup_n_u16(255), vdup_lane_u16(s, 3));
        uint16x4_t out = vadd_u16(s, div255x(vmul_u16(d, ia)));
        *dst = vget_lane_u32(vreinterpret_u32_u8(vqmovn_u16(vcombine_u16(out, out))), 0);
#else
        const __m128i k128 = _mm_set1_epi16(128), k255 = _mm_set1_epi16(255);
        __m128i wy = _mm_set1_epi16(short((v >> 9) & 127));
        // Vertical step on both columns at once: [left B G R A, right B G R A].
        __m128i col = _mm_add_epi16(_mm_mullo_epi16(_mm_cvtepu8_epi16(top), _mm_sub_epi16(k128, wy)),
                                    _mm_mullo_epi16(_mm_cvtepu8_epi16(bottom), wy));
        // Left and right of each channel side by side, then one multiply-add per channel.
        __m128i lr = _mm_unpacklo_epi16(col, _mm_srli_si128(col, 8));
        __m128i s32 = _mm_madd_epi16(lr, _mm_set1_epi32((wx << 16) | (128 - wx)));
        __m128i s = _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(s32, _mm_set1_epi32(8192)), 14), _mm_setzero_si128());
        if (opacity < 255) s = div255x(_mm_mullo_epi16(s, _mm_set1_epi16(short(opacity))));
        if (_mm_extract_epi16(s, 3) == 0) return;
        __m128i d = _mm_cvtepu8_epi16(_mm_cvtsi32_si128(int(*dst)));
        __m128i ia = _mm_sub_epi16(k255, _mm_shufflelo_epi16(s, 0xFF));
        __m128i out = _mm_add_epi16(s, div255x(_mm_mullo_epi16(d, ia)));
        *dst = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(out, out)));
#endif
    }
};

// Two 64-bit pairs side by side.
#if defined(__aarch64__)
inline I pairs(const uint32_t* a, const uint32_t* b) { return vcombine_u32(pair(a), pair(b)); }
#else
inline __m128i pairs(const uint32_t* a, const uint32_t* b) { return _mm_unpacklo_epi64(pair(a), pair(b)); }
#endif

// The left and right taps of kPixels samples, from the rows at `top` and `top + stride`, given
// each sample's offset from `top`. t0 and t1 are laid out so that lo8 and hi8 of them give one
// pixel per 128-bit lane in the order of the 32-bit lanes' own elements: [0 1 | 4 5] and
// [2 3 | 6 7] with AVX2, [0 1] and [2 3] with SSE4.1. (Plain loads: gathers are slower on some
// processors and no faster on others.)
inline void fetchPairs(const uint32_t* top, int64_t stride, I offsets, I& t0, I& t1, I& b0, I& b1) {
    alignas(32) int32_t k[kPixels];
    store(reinterpret_cast<uint32_t*>(k), offsets);
    const uint32_t* bottom = top + stride;
#if defined(__AVX2__)
    t0 = _mm256_setr_m128i(pairs(top + k[0], top + k[1]), pairs(top + k[4], top + k[5]));
    t1 = _mm256_setr_m128i(pairs(top + k[2], top + k[3]), pairs(top + k[6], top + k[7]));
    b0 = _mm256_setr_m128i(pairs(bottom + k[0], bottom + k[1]), pairs(bottom + k[4], bottom + k[5]));
    b1 = _mm256_setr_m128i(pairs(bottom + k[2], bottom + k[3]), pairs(bottom + k[6], bottom + k[7]));
#else
    t0 = pairs(top + k[0], top + k[1]);
    t1 = pairs(top + k[2], top + k[3]);
    b0 = pairs(bottom + k[0], bottom + k[1]);
    b1 = pairs(bottom + k[2], bottom + k[3]);
#endif
}

#if defined(__ARM_NEON)
// fetchPairs, and with `ahead` (bytes) not zero, the same taps' two rows that far on fetched
// early: moved from each tap's own offset, within a pixel of the exact place, which is all a
// fetch needs; a fetch never faults, so its address is formed as a plain number.
inline void fetchPairsAhead(const uint32_t* top, int64_t stride, I offsets, int64_t ahead, I& t0, I& t1, I& b0,
                            I& b1) {
    const int64_t k0 = int32_t(vgetq_lane_u32(offsets, 0)), k1 = int32_t(vgetq_lane_u32(offsets, 1));
    const int64_t k2 = int32_t(vgetq_lane_u32(offsets, 2)), k3 = int32_t(vgetq_lane_u32(offsets, 3));
    const uint32_t* bottom = top + stride;
    if (ahead != 0) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(top) + uintptr_t(ahead), below = uintptr_t(stride * 4);
        for (int64_t k : {k0, k1, k2, k3}) {
            const uintptr_t p = at + uintptr_t(k * 4);
            prefetch(reinterpret_cast<const void*>(p));
            prefetch(reinterpret_cast<const void*>(p + below));
        }
    }
    t0 = pairs(top + k0, top + k1);
    t1 = pairs(top + k2, top + k3);
    b0 = pairs(bottom + k0, bottom + k1);
    b1 = pairs(bottom + k2, bottom + k3);
}
#endif

#if defined(__AVX2__)
inline I laneIndices() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
#elif defined(__SSE4_1__)
inline I laneIndices() { return _mm_setr_epi32(0, 1, 2, 3); }
#else
inline I laneIndices() {
    static constexpr uint32_t kIndices[4] = {0, 1, 2, 3};
    return load(kIndices);
}
#endif

// Bilinear sums of one pixel per 128-bit lane: `top` and `bottom` hold [left, right] taps as
// 16-bit channels, `wy` the vertical weight in every 16-bit lane, `wx` (128 - wx, wx) in every
// 32-bit lane. Gives B, G, R, A rounded, one per 32-bit lane. top * 128 + (bottom - top) * wy
// is top * (128 - wy) + bottom * wy, at most 255 * 128: wrapping 16-bit arithmetic is exact.
inline I bilinear(I top, I bottom, I wy, I wx) {
    I col = add16(sll16(top, 7), mul16(sub16(bottom, top), wy));
    return srl32(add32(madd16(interleaveHalves16(col), wx), set32(8192)), 14);
}

#if defined(__ARM_NEON)
// The kPixels bilinear samples of the taps fetchPairs gives, rounded to 16-bit channels laid out
// as unpack lays out pixels; `wx` and `wy` hold each sample's weights (0..127) in 32-bit lanes.
// With the channels of the taps split into even and odd bytes, each 32-bit lane holds two
// channels of one tap. Each row's left and right taps are blended first: at most 255 * 128 per
// channel, so 16-bit lanes hold it, and a sample's two taps are neighbouring lanes. The sum of
// the four weighted taps is the same integer in either order.
inline Halves samples(I t0, I t1, I b0, I b1, I wx, I wy, I k128) {
    // The weights of the taps [left, right, left, right] of samples 2k and 2k + 1.
    const I rest = sub32(k128, wx), both = set32(0x10001);
    const I h01 = mul32(unpacklo32(rest, wx), both), h23 = mul32(unpackhi32(rest, wx), both);
    auto across = [&](I p01, I p23) -> Halves {
        Halves a = unpack(p01), b = unpack(p23);
        return {addPairs32(mul16(a.lo, h01), mul16(b.lo, h23)), addPairs32(mul16(a.hi, h01), mul16(b.hi, h23))};
    };
    const Halves top = across(t0, t1), bottom = across(b0, b1);
    // Then the rows, in 16 bits: with S = top * (128 - wy) + bottom * wy, (S + 8192) >> 14 is
    // (floor(S / 128) + 64) >> 7, and floor(S / 128) is top + floor((bottom - top) * wy / 128).
    // With bottom - top = 128 * h + l (|h| < 256, 0 <= l < 128) that is top + h * wy +
    // (l * wy >> 7), whose terms fit 16 bits; lanes that wrap meanwhile still end exact, the
    // result lying in 0..32640. (A doubling high-half multiply gives it in one instruction, which
    // emulators run several times slower than these.)
    const I w = mul32(wy, set32(0x10001)), k127 = set16(127);
    auto down = [&](I t, I b) {
        const uint16x8_t d = u16(sub16(b, t));
        const uint16x8_t h = vreinterpretq_u16_s16(vshrq_n_s16(vreinterpretq_s16_u16(d), 7));
        const uint16x8_t f = vmlaq_u16(u16(t), h, u16(w));
        return of(vrshrq_n_u16(vsraq_n_u16(f, vmulq_u16(vandq_u16(d, u16(k127)), u16(w)), 7), 7));
    };
    return {down(top.lo, bottom.lo), down(top.hi, bottom.hi)};
}
#endif

}  // namespace

void drawImageRow(uint32_t* dst, int n, const detail::SourceImage& src, const detail::SampleSpan& span,
                  uint32_t opacity) {
    const int64_t w = src.width, h = src.height;
    const OnePixel one{src, opacity, span.aheadU, span.aheadV};

    // The samples whose four taps all lie inside the bitmap take kPixels at a time. Their
    // coordinates, offsets and weights fit 32-bit lanes when the bitmap is below 32768 pixels a
    // side and 2^31 pixels in all.
    int64_t from = 0, to = 0;
    if (w >= 2 && h >= 2 && w < 32768 && h < 32768 && src.stride >= w && src.stride * h < (int64_t(1) << 31)) {
        to = n;
        within(span.u, span.du, 0, ((w - 1) << 16) - 1, from, to);
        within(span.v, span.dv, 0, ((h - 1) << 16) - 1, from, to);
    }
    if (to <= from) from = to = n;

    int64_t u = span.u, v = span.v;
    int i = 0;
    for (; i < from; ++i, u += span.du, v += span.dv) one(dst + i, u, v);

    // 32-bit lane arithmetic wraps modulo 2^32; every lane of a block inside [from, to) ends at
    // a value that fits, so the wrapped steps still give it exactly.
    const I lanes = laneIndices();
    const I stepU = mul32(lanes, set32(int32_t(uint32_t(span.du)))), stepV = mul32(lanes, set32(int32_t(uint32_t(span.dv))));
    const I stride = set32(int32_t(src.stride)), k127 = set32(127), k128 = set32(128), k255 = set16(255);
    const I op = set16(int(opacity));
    const bool fetchAhead = (span.aheadU | span.aheadV) != 0;
#if defined(__ARM_NEON)
    // NEON fetches the rows ahead with the taps, from the offsets it has at hand.
    constexpr bool kNeon = true;
    const int64_t aheadBytes = fetchAhead ? ((span.aheadV >> 16) * src.stride + (span.aheadU >> 16)) * 4 : 0;
#else
    constexpr bool kNeon = false;
#endif
    const I aheadU = set32(int32_t(uint32_t(span.aheadU))), aheadV = set32(int32_t(uint32_t(span.aheadV)));
    const I lastX = set32(int32_t(w - 1)), lastTop = set32(int32_t(h - 2)), none = zero();
    // kPixels samples at `us`, `vs` (16.16) from the taps at columns `x`, `x + 1` and rows `y`,
    // `y + 1`, composited onto `out`.
    auto block = [&](uint32_t* out, I us, I vs, I x, I y) {
        I wx = band(srl32(us, 9), k127), wy = band(srl32(vs, 9), k127);
#if defined(__ARM_NEON)
        I t0, t1, b0, b1;
        fetchPairsAhead(src.pixels, src.stride, add32(mul32(y, stride), x), aheadBytes, t0, t1, b0, b1);
        Halves s = samples(t0, t1, b0, b1, wx, wy, k128);
        if (opacity < 255) {
            s.lo = div255(mul16(s.lo, op));
            s.hi = div255(mul16(s.hi, op));
        }
        // Opaque samples cover the backdrop whole, as source-over gives them.
        if (opaque(s)) return store(out, packInRange(s));
        // Source-over; a transparent sample is all zeros and leaves the pixel as it was.
        Halves d = unpack(load(out)), sa = alphas(s);
        I lo = add16(s.lo, div255(mul16(d.lo, sub16(k255, sa.lo))));
        I hi = add16(s.hi, div255(mul16(d.hi, sub16(k255, sa.hi))));
        store(out, pack({lo, hi}));
#else
        wy = bor(wy, sll32(wy, 16));
        wx = bor(sub32(k128, wx), sll32(wx, 16));
        I t0, t1, b0, b1;
        fetchPairs(src.pixels, src.stride, add32(mul32(y, stride), x), t0, t1, b0, b1);
        I s0 = packs32(bilinear(lo8(t0), lo8(b0), spread32<0>(wy), spread32<0>(wx)),
                       bilinear(hi8(t0), hi8(b0), spread32<1>(wy), spread32<1>(wx)));
        I s1 = packs32(bilinear(lo8(t1), lo8(b1), spread32<2>(wy), spread32<2>(wx)),
                       bilinear(hi8(t1), hi8(b1), spread32<3>(wy), spread32<3>(wx)));
        if (opacity < 255) {
            s0 = div255(mul16(s0, op));
            s1 = div255(mul16(s1, op));
        }
        // Source-over; a transparent sample is all zeros and leaves the pixel as it was.
        I d = load(out);
        I lo = add16(s0, div255(mul16(lo8(d), sub16(k255, alphas16(s0)))));
        I hi = add16(s1, div255(mul16(hi8(d), sub16(k255, alphas16(s1)))));
        store(out, pack16(lo, hi));
#endif
    };
    for (; i + kPixels <= to; i += kPixels, u += kPixels * span.du, v += kPixels * span.dv) {
        I us = add32(set32(int32_t(u)), stepU), vs = add32(set32(int32_t(v)), stepV);
        if (!kNeon && fetchAhead) {
            // The same samples a few rows down, clamped into the bitmap.
            I ax = min32(max32(sra32(add32(us, aheadU), 16), none), lastX);
            I ay = min32(max32(sra32(add32(vs, aheadV), 16), none), lastTop);
            alignas(32) int32_t ahead[kPixels];
            store(reinterpret_cast<uint32_t*>(ahead), add32(mul32(ay, stride), ax));
            for (int k = 0; k < kPixels; ++k) {
                const char* at = reinterpret_cast<const char*>(src.pixels + ahead[k]);
                prefetch(at);
                prefetch(at + src.stride * 4);
            }
        }
        block(dst + i, us, vs, srl32(us, 16), srl32(vs, 16));
    }
    if (i < to) {
        // The last few inside samples as a whole block on a copy, the lanes past them held
        // inside the bitmap and their results dropped.
        const int left = int(to - i);
#if defined(__ARM_NEON)
        I us = add32(set32(int32_t(u)), stepU), vs = add32(set32(int32_t(v)), stepV);
        I x = min32(max32(sra32(us, 16), none), set32(int32_t(w - 2)));
        I y = min32(max32(sra32(vs, 16), none), lastTop);
        if (i + kPixels <= n) {
            // In place when the row goes on past the block, the pixels past the samples put back.
            const I before = load(dst + i);
            block(dst + i, us, vs, x, y);
            store(dst + i, select(vcgeq_u32(lanes, set32(left)), before, load(dst + i)));
        } else {
            // Pixel by pixel: a library copy of a few bytes costs far more under emulators.
            alignas(32) uint32_t part[kPixels] = {};
            part[0] = dst[i];
            if (left > 1) part[1] = dst[i + 1];
            if (left > 2) part[2] = dst[i + 2];
            block(part, us, vs, x, y);
            dst[i] = part[0];
            if (left > 1) dst[i + 1] = part[1];
            if (left > 2) dst[i + 2] = part[2];
        }
#else
        alignas(32) uint32_t part[kPixels] = {};
        for (int k = 0; k < left; ++k) part[k] = dst[i + k];
        I us = add32(set32(int32_t(u)), stepU), vs = add32(set32(int32_t(v)), stepV);
        I x = min32(max32(sra32(us, 16), none), set32(int32_t(w - 2)));
        I y = min32(max32(sra32(vs, 16), none), lastTop);
        block(part, us, vs, x, y);
        for (int k = 0; k < left; ++k) dst[i + k] = part[k];
#endif
        i = int(to);
        u = span.u + i * span.du;
        v = span.v + i * span.dv;
    }
    for (; i < n; ++i, u += span.du, v += span.dv) one(dst + i, u, v);
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
