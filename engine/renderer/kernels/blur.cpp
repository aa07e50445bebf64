// Box blur: running window sums, horizontal then vertical on each pass, pixels outside the
// surface transparent. A window of even width cannot be centred, so it leans one pixel left
// (up) on even passes and right (down) on odd ones; two passes then spread equally both ways.
// Each average is the window sum divided by the width, rounded half up.
#include "engine/renderer/kernels/rows.h"

#if !defined(TINTA_KERNELS_ISA)
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/renderer/kernels.h"

namespace tinta::kernels {
namespace {

int taps(double width) {
    if (!(width > 1.0)) return 0;
    return int(std::lround(std::min(width, 1e6)));
}

detail::BoxWindow window(int width, int pass) {
    detail::BoxWindow w;
    w.width = std::max(width, 1);
    w.left = width % 2 ? (width - 1) / 2 : (pass % 2 == 0 ? width / 2 : width / 2 - 1);
    w.half = uint32_t(width / 2);
    uint64_t most = 255ull * uint64_t(width) + w.half;
    if (width < 2 || most > 65535) return w;
    // The largest shift whose rounded-up reciprocal still fits 16 bits, if its error stays
    // below one over the whole range of sums: then the quotient is exact.
    for (int shift = 15; shift >= 0; --shift) {
        uint64_t k = uint64_t(1) << (16 + shift);
        uint64_t mul = (k + uint64_t(width) - 1) / uint64_t(width);
        if (mul > 65535) continue;
        uint64_t err = mul * uint64_t(width) - k;
        if (most * err < k) {
            w.mul = uint32_t(mul);
            w.shift = shift;
        }
        break;
    }
    return w;
}

// Scratch kept per thread so repeated blurs of the same size touch no fresh memory.
struct Scratch {
    std::vector<uint32_t> copy, row, sums;
};
Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

void run(bool vector, SurfaceView s, double widthX, double widthY, int passes) {
    int wx = taps(widthX), wy = taps(widthY);
    if (passes < 1 || (wx < 2 && wy < 2) || s.width <= 0 || s.height <= 0) return;
    const int w = s.width, h = s.height;
    Scratch& buf = scratch();
    buf.row.resize(size_t(w + std::max(wx, wy) + 8) * 4);
    if (wy >= 2) {
        buf.copy.resize(size_t(w) * size_t(h));
        buf.sums.resize(size_t(w) * 4);
    }
    const detail::RowTable& fast = vector ? detail::activeRows() : detail::scalarRows();
    auto copyRow = [&](int y) { return buf.copy.data() + ptrdiff_t(y) * w; };
    for (int pass = 0; pass < passes; ++pass) {
        if (wx >= 2) {
            detail::BoxWindow win = window(wx, pass);
            const detail::RowTable& rows = win.mul ? fast : detail::scalarRows();
            for (int y = 0; y < h; ++y) rows.blurH(s.row(y), wy >= 2 ? copyRow(y) : s.row(y), w, win, buf.row.data());
        } else {
            for (int y = 0; y < h; ++y) std::memcpy(copyRow(y), s.row(y), size_t(w) * 4);
        }
        if (wy < 2) continue;
        detail::BoxWindow win = window(wy, pass);
        const detail::RowTable& rows = win.mul ? fast : detail::scalarRows();
        const int right = win.width - 1 - win.left;
        uint32_t* sums = buf.sums.data();
        std::fill(buf.sums.begin(), buf.sums.end(), 0u);
        for (int y = 0; y < std::min(right, h); ++y) rows.blurV(sums, copyRow(y), nullptr, nullptr, w, win);
        for (int y = 0; y < h; ++y) {
            const uint32_t* add = y + right < h ? copyRow(y + right) : nullptr;
            const uint32_t* sub = y - win.left - 1 >= 0 ? copyRow(y - win.left - 1) : nullptr;
            rows.blurV(sums, add, sub, s.row(y), w, win);
        }
    }
}

}  // namespace

int blurReach(double width, int passes) {
    int w = taps(width);
    if (w < 2 || passes < 1) return 0;
    // Counted in 64 bits: absurd settings would overflow an int. No layer is ever that large,
    // and the cap leaves room for the sums of several blurs.
    constexpr int64_t kMaxReach = int64_t(1) << 24;
    return int(std::min((int64_t(passes) * (w - 1) + 1) / 2, kMaxReach));
}

namespace scalar {

void blurRowH(const uint32_t* in, uint32_t* out, int n, const detail::BoxWindow& w, uint32_t* scratch) {
    uint32_t* src = scratch;  // the row as it was, since `out` may be `in`
    std::memcpy(src, in, size_t(n) * 4);
    const int right = w.width - 1 - w.left;
    uint32_t sum[4] = {};
    auto add = [&](uint32_t p, int sign) {
        for (int c = 0; c < 4; ++c) sum[c] += uint32_t(sign) * ((p >> (8 * c)) & 255);
    };
    for (int k = 0; k < std::min(right, n); ++k) add(src[k], 1);
    for (int x = 0; x < n; ++x) {
        if (x + right < n) add(src[x + right], 1);
        uint32_t v = 0;
        for (int c = 0; c < 4; ++c) v |= ((sum[c] + w.half) / uint32_t(w.width)) << (8 * c);
        out[x] = v;
        if (x - w.left >= 0) add(src[x - w.left], -1);
    }
}

void blurRowV(uint32_t* sums, const uint32_t* add, const uint32_t* sub, uint32_t* out, int n,
              const detail::BoxWindow& w) {
    for (int i = 0; i < n; ++i) {
        uint32_t v = 0;
        for (int c = 0; c < 4; ++c) {
            uint32_t& s = sums[4 * i + c];
            if (add) s += (add[i] >> (8 * c)) & 255;
            if (sub) s -= (sub[i] >> (8 * c)) & 255;
            v |= ((s + w.half) / uint32_t(w.width)) << (8 * c);
        }
        if (out) out[i] = v;
    }
}

void boxBlur(SurfaceView s, double widthX, double widthY, int passes) { run(false, s, widthX, widthY, passes); }

}  // namespace scalar

void boxBlur(SurfaceView s, double widthX, double widthY, int passes) { run(true, s, widthX, widthY, passes); }

}  // namespace tinta::kernels

#else
#include "engine/renderer/kernels/simd.h"

namespace tinta::kernels::TINTA_KERNELS_ISA {
namespace {
using namespace simd;

struct Divider {
    I half, mul;
    __m128i shift;
    explicit Divider(const detail::BoxWindow& w)
        : half(set16(int(w.half))), mul(set16(int(w.mul))), shift(_mm_cvtsi32_si128(w.shift)) {}
    I operator()(I sum) const { return srl16v(mulhi16(add16(sum, half), mul), shift); }
};

template <bool Add, bool Sub, bool Out>
void columns(uint16_t* sums, const uint32_t* add, const uint32_t* sub, uint32_t* out, int n,
             const detail::BoxWindow& w) {
    const Divider div(w);
    constexpr int L = 2 * kPixels;  // 16-bit lanes per vector
    int i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        uint16_t* s = sums + 4 * i;
        I lo = load16(s), hi = load16(s + L);
        if constexpr (Add) {
            I a = load(add + i);
            lo = add16(lo, lo8(a));
            hi = add16(hi, hi8(a));
        }
        if constexpr (Sub) {
            I b = load(sub + i);
            lo = sub16(lo, lo8(b));
            hi = sub16(hi, hi8(b));
        }
        store16(s, lo);
        store16(s + L, hi);
        if constexpr (Out) store(out + i, pack16(div(lo), div(hi)));
    }
    for (; i < n; ++i) {
        uint32_t v = 0;
        for (int c = 0; c < 4; ++c) {
            uint16_t& s = sums[4 * i + c];
            if constexpr (Add) s = uint16_t(s + ((add[i] >> (8 * c)) & 255));
            if constexpr (Sub) s = uint16_t(s - ((sub[i] >> (8 * c)) & 255));
            v |= ((s + w.half) / uint32_t(w.width)) << (8 * c);
        }
        if constexpr (Out) out[i] = v;
    }
}

inline __m128i widen(uint32_t p) { return _mm_cvtepu8_epi16(_mm_cvtsi32_si128(int(p))); }
inline void put(uint16_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Adds one pixel's four 16-bit sums to `count` consecutive pixels' sums.
void addToAll(uint16_t* p, int count, __m128i offset) {
    const I o = repeat64(offset);
    constexpr int per = kPixels / 2;  // pixels of 16-bit sums per vector
    int i = 0;
    for (; i + per <= count; i += per) store16(p + 4 * i, add16(load16(p + 4 * i), o));
    for (; i < count; ++i) put(p + 4 * i, _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4 * i)), offset));
}

}  // namespace

void blurRowH(const uint32_t* in, uint32_t* out, int n, const detail::BoxWindow& w, uint32_t* scratch) {
    // Prefix sums of the row, in wrapping 16-bit lanes, padded so that the sum of the window
    // at x is sums[x + width] - sums[x]: zeros before the row, the total after it.
    uint16_t* sums = reinterpret_cast<uint16_t*>(scratch);
    const int right = w.width - 1 - w.left;
    for (int j = 0; j <= w.left; ++j) put(sums + 4 * j, _mm_setzero_si128());
    uint16_t* p = sums + 4 * (w.left + 1);
    __m128i run = _mm_setzero_si128();
    const int q = n / 4;
    if (q >= 16) {
        // Four quarters summed side by side, so four additions are in flight instead of one
        // long chain; then each quarter gets the totals of those before it.
        __m128i r0 = run, r1 = run, r2 = run, r3 = run;
        for (int k = 0; k < q; ++k) {
            r0 = _mm_add_epi16(r0, widen(in[k]));
            r1 = _mm_add_epi16(r1, widen(in[q + k]));
            r2 = _mm_add_epi16(r2, widen(in[2 * q + k]));
            r3 = _mm_add_epi16(r3, widen(in[3 * q + k]));
            put(p + 4 * k, r0);
            put(p + 4 * (q + k), r1);
            put(p + 4 * (2 * q + k), r2);
            put(p + 4 * (3 * q + k), r3);
        }
        for (int k = 4 * q; k < n; ++k) {
            r3 = _mm_add_epi16(r3, widen(in[k]));
            put(p + 4 * k, r3);
        }
        __m128i o1 = r0, o2 = _mm_add_epi16(o1, r1), o3 = _mm_add_epi16(o2, r2);
        addToAll(p + 4 * q, q, o1);
        addToAll(p + 8 * q, q, o2);
        addToAll(p + 12 * q, n - 3 * q, o3);
        run = _mm_add_epi16(o3, r3);
    } else {
        for (int k = 0; k < n; ++k) {
            run = _mm_add_epi16(run, widen(in[k]));
            put(p + 4 * k, run);
        }
    }
    p += 4 * n;
    for (int j = 0; j < right; ++j) put(p + 4 * j, run);

    const Divider div(w);
    const uint16_t* far = sums + 4 * w.width;
    constexpr int L = 2 * kPixels;
    int x = 0;
    for (; x + kPixels <= n; x += kPixels) {
        I lo = sub16(load16(far + 4 * x), load16(sums + 4 * x));
        I hi = sub16(load16(far + 4 * x + L), load16(sums + 4 * x + L));
        store(out + x, pack16Ordered(div(lo), div(hi)));
    }
    for (; x < n; ++x) {
        uint32_t v = 0;
        for (int c = 0; c < 4; ++c) {
            uint32_t s = uint16_t(far[4 * x + c] - sums[4 * x + c]);
            v |= ((s + w.half) / uint32_t(w.width)) << (8 * c);
        }
        out[x] = v;
    }
}

void blurRowV(uint32_t* sums32, const uint32_t* add, const uint32_t* sub, uint32_t* out, int n,
              const detail::BoxWindow& w) {
    uint16_t* sums = reinterpret_cast<uint16_t*>(sums32);
    if (add && sub) {
        if (out) return columns<true, true, true>(sums, add, sub, out, n, w);
        return columns<true, true, false>(sums, add, sub, out, n, w);
    }
    if (add) {
        if (out) return columns<true, false, true>(sums, add, sub, out, n, w);
        return columns<true, false, false>(sums, add, sub, out, n, w);
    }
    if (sub) {
        if (out) return columns<false, true, true>(sums, add, sub, out, n, w);
        return columns<false, true, false>(sums, add, sub, out, n, w);
    }
    if (out) return columns<false, false, true>(sums, add, sub, out, n, w);
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
