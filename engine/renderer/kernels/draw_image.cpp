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
    // Square tiles keep the source rows a tile reads few and warm, which matters once the
    // bitmap is far larger than the caches (a rotated photo read across its rows).
    constexpr int kTile = 64;
    for (int ty = y0; ty < y1; ty += kTile)
        for (int tx = x0; tx < x1; tx += kTile) {
            const int count = std::min(kTile, x1 - tx);
            for (int y = ty; y < std::min(ty + kTile, y1); ++y) {
                // Pixel index space: the centre of source pixel i sits at i.
                double u = m.a * (tx + 0.5) + m.c * (y + 0.5) + m.tx - 0.5;
                double v = m.b * (tx + 0.5) + m.d * (y + 0.5) + m.ty - 0.5;
                int from = 0, to = count;
                narrow(u, m.a, src.width, count, from, to);
                narrow(v, m.b, src.height, count, from, to);
                if (from >= to || std::abs(u) > kFar || std::abs(v) > kFar) continue;
                detail::SampleSpan span{std::llround(u * 65536.0), std::llround(v * 65536.0), du, dv};
                span.u += from * du;
                span.v += from * dv;
                rows.drawImage(dst.row(y) + tx + from, to - from, image, span, op);
            }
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

inline __m128i pair(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

inline __m128i div255x(__m128i x) {
    __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

}  // namespace

void drawImageRow(uint32_t* dst, int n, const detail::SourceImage& src, const detail::SampleSpan& span,
                  uint32_t opacity) {
    const int64_t w = src.width, h = src.height;
    const __m128i round = _mm_set1_epi32(8192), k128 = _mm_set1_epi16(128), k255 = _mm_set1_epi16(255);
    const __m128i op = _mm_set1_epi16(short(opacity));
    int64_t u = span.u, v = span.v;
    // Samples a few pixels ahead are fetched early when the bitmap is larger than the caches
    // near the core: read across its rows it misses on nearly every sample, and the misses
    // overlap only if asked for in advance.
    constexpr int kAhead = 12;
    const bool fetchAhead = src.stride * h * 4 > (int64_t(1) << 20);
    const int64_t aheadU = kAhead * span.du, aheadV = kAhead * span.dv;
    const int64_t nextRow = h > 1 ? src.stride * 4 : 0, lastTop = h > 1 ? h - 2 : 0;
    for (int i = 0; i < n; ++i, u += span.du, v += span.dv) {
        if (fetchAhead) {
            int64_t px = (u + aheadU) >> 16, py = (v + aheadV) >> 16;
            px = px < 0 ? 0 : px >= w ? w - 1 : px;
            py = py < 0 ? 0 : py > lastTop ? lastTop : py;
            const char* at = reinterpret_cast<const char*>(src.pixels + py * src.stride + px);
            _mm_prefetch(at, _MM_HINT_T0);
            _mm_prefetch(at + nextRow, _MM_HINT_T0);
        }
        int64_t x0 = u >> 16, y0 = v >> 16;
        if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) continue;
        __m128i top, bottom;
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
        __m128i wy = _mm_set1_epi16(short((v >> 9) & 127));
        int wx = int((u >> 9) & 127);
        // Vertical step on both columns at once: [left B G R A, right B G R A].
        __m128i col = _mm_add_epi16(_mm_mullo_epi16(_mm_cvtepu8_epi16(top), _mm_sub_epi16(k128, wy)),
                                    _mm_mullo_epi16(_mm_cvtepu8_epi16(bottom), wy));
        // Left and right of each channel side by side, then one multiply-add per channel.
        __m128i lr = _mm_unpacklo_epi16(col, _mm_srli_si128(col, 8));
        __m128i s32 = _mm_madd_epi16(lr, _mm_set1_epi32((wx << 16) | (128 - wx)));
        __m128i s = _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(s32, round), 14), _mm_setzero_si128());
        if (opacity < 255) s = div255x(_mm_mullo_epi16(s, op));
        if (_mm_extract_epi16(s, 3) == 0) continue;
        __m128i d = _mm_cvtepu8_epi16(_mm_cvtsi32_si128(int(dst[i])));
        __m128i ia = _mm_sub_epi16(k255, _mm_shufflelo_epi16(s, 0xFF));
        __m128i out = _mm_add_epi16(s, div255x(_mm_mullo_epi16(d, ia)));
        dst[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(out, out)));
    }
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
