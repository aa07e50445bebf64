// SPDX-License-Identifier: GPL-3.0-or-later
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
    std::vector<uint32_t> ring, rows, sums;
};
Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// Each pass runs the horizontal window over groups of rows into a ring of rows just tall enough
// for the vertical window, which follows a few rows behind and writes back into the surface:
// the pass reads and writes the surface once and its rows stay in the cache between the two.
// Writing in place is safe because every row is read before the vertical window reaches it.
void run(bool vector, SurfaceView s, double widthX, double widthY, int passes) {
    int wx = taps(widthX), wy = taps(widthY);
    if (passes < 1 || (wx < 2 && wy < 2) || s.width <= 0 || s.height <= 0) return;
    const int w = s.width, h = s.height;
    Scratch& buf = scratch();
    const detail::RowTable& fast = vector ? detail::activeRows() : detail::scalarRows();
    // The vertical window's rows, the eight that it moves on by and the group of rows that the
    // horizontal window may have made ahead of them.
    const int ringRows = std::min(wy, h) + 2 * detail::kBlurRows;
    // Whole cache lines, one more than the row needs, so that rows written together do not
    // compete for the same few cache sets whenever the width is a multiple of a page.
    const ptrdiff_t ringStride = ((w + 15) & ~15) + 16;
    if (wy >= 2) {
        buf.ring.resize(size_t(ringStride) * size_t(ringRows) + 32);
        buf.sums.resize(size_t(w) * 4);
    }
    // The ring's rows meet cache lines where the surface's rows do, so that the vector rows,
    // which line their blocks up with the rows they read and write, find both lined up.
    auto line = [](const void* p) { return size_t(reinterpret_cast<uintptr_t>(p) & 63) / 4; };
    uint32_t* ringBase = buf.ring.data() + (16 - line(buf.ring.data())) % 16;
    if (s.stride % 16 == 0) ringBase += line(s.pixels);
    auto ringRow = [&](int y) { return ringBase + ptrdiff_t(y % ringRows) * ringStride; };
    for (int pass = 0; pass < passes; ++pass) {
        detail::BoxWindow winX = window(wx, pass);
        const detail::RowTable& rowsX = winX.mul ? fast : detail::scalarRows();
        if (wx >= 2) buf.rows.resize(std::max(buf.rows.size(), detail::blurScratchWords(w, winX)));
        // Rows [y, y + count) blurred horizontally (or copied) into the ring, or in place.
        auto horizontal = [&](int y, int count) {
            const uint32_t* in[detail::kBlurRows];
            uint32_t* out[detail::kBlurRows];
            for (int i = 0; i < count; ++i) {
                in[i] = s.row(y + i);
                out[i] = wy >= 2 ? ringRow(y + i) : s.row(y + i);
            }
            if (wx >= 2) rowsX.blurH(in, out, count, w, winX, buf.rows.data());
            else
                for (int i = 0; i < count; ++i) std::memcpy(out[i], in[i], size_t(w) * 4);
        };
        if (wy < 2) {
            for (int y = 0; y < h; y += detail::kBlurRows) horizontal(y, std::min(detail::kBlurRows, h - y));
            continue;
        }
        int ready = 0;  // rows in the ring so far
        auto need = [&](int rows) {
            for (rows = std::min(rows, h); ready < rows; ready += std::min(detail::kBlurRows, h - ready))
                horizontal(ready, std::min(detail::kBlurRows, h - ready));
        };
        detail::BoxWindow win = window(wy, pass);
        const detail::RowTable& rows = win.mul ? fast : detail::scalarRows();
        const int right = win.width - 1 - win.left;
        uint32_t* sums = buf.sums.data();
        rows.blurV(sums, nullptr, nullptr, nullptr, w, win);
        for (int y = 0; y < std::min(right, h); ++y) {
            need(y + 1);
            rows.blurV(sums, ringRow(y), nullptr, nullptr, w, win);
        }
        // Rows whose window has a row to add and one to remove go eight at a time.
        const int first = std::min(win.left + 1, h), last = std::max(first, h - right);
        for (int y = 0; y < h;) {
            if (y >= first && y < last) {
                // As many as run on in the ring without wrapping round.
                const int addSlot = (y + right) % ringRows, subSlot = (y - win.left - 1) % ringRows;
                const int count = std::min({detail::kBlurRows, last - y, ringRows - addSlot, ringRows - subSlot});
                need(y + count + right);
                rows.blurRowsV(sums, ringRow(y + right), ringRow(y - win.left - 1), ringStride, s.row(y), s.stride,
                               count, w, win);
                y += count;
                continue;
            }
            need(y + right + 1);
            const uint32_t* add = y + right < h ? ringRow(y + right) : nullptr;
            const uint32_t* sub = y - win.left - 1 >= 0 ? ringRow(y - win.left - 1) : nullptr;
            rows.blurV(sums, add, sub, s.row(y), w, win);
            ++y;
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

namespace {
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

}  // namespace

void blurRowsH(const uint32_t* const* in, uint32_t* const* out, int rows, int n, const detail::BoxWindow& w,
               uint32_t* scratch) {
    for (int i = 0; i < rows; ++i) blurRowH(in[i], out[i], n, w, scratch);
}

void blurRowV(uint32_t* sums, const uint32_t* add, const uint32_t* sub, uint32_t* out, int n,
              const detail::BoxWindow& w) {
    if (!add && !sub && !out) return std::fill(sums, sums + 4 * size_t(n), 0u);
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

void blurRowsV(uint32_t* sums, const uint32_t* add, const uint32_t* sub, ptrdiff_t inStride, uint32_t* out,
               ptrdiff_t outStride, int rows, int n, const detail::BoxWindow& w) {
    for (int r = 0; r < rows; ++r) blurRowV(sums, add + r * inStride, sub + r * inStride, out + r * outStride, n, w);
}

void boxBlur(SurfaceView s, double widthX, double widthY, int passes) { run(false, s, widthX, widthY, passes); }

}  // namespace scalar

void boxBlur(SurfaceView s, double widthX, double widthY, int passes) { run(true, s, widthX, widthY, passes); }

}  // namespace tinta::kernels

#else
#include <algorithm>
#include <cstring>

#include "engine/renderer/kernels/simd.h"

namespace tinta::kernels::TINTA_KERNELS_ISA {
namespace {
using namespace simd;

// The vector sums start at half the width, so that a multiply-shift of the sum rounds.
struct Divider {
    I mul;
    Shift shift;
    explicit Divider(const detail::BoxWindow& w) : mul(set16(int(w.mul))), shift(shiftBy(w.shift)) {}
    I operator()(I sum) const { return srl16v(mulhi16(sum, mul), shift); }
};


#if !defined(__AVX512BW__)
template <bool Add, bool Sub, bool Out>
void columns(uint16_t* sums, const uint32_t* add, const uint32_t* sub, uint32_t* out, int n,
             const detail::BoxWindow& w) {
    const Divider div(w);
    constexpr int L = 2 * kPixels;  // 16-bit lanes per vector
    int i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        uint16_t* s = sums + 4 * i;
        I lo = load16(s), hi = load16(s + L);
        if constexpr (Add && Sub) {
            I a = load(add + i), b = load(sub + i);
            Halves d = difference(a, b);
            lo = add16(lo, d.lo);
            hi = add16(hi, d.hi);
        } else if constexpr (Add) {
            Halves a = unpack(load(add + i));
            lo = add16(lo, a.lo);
            hi = add16(hi, a.hi);
        } else if constexpr (Sub) {
            Halves b = unpack(load(sub + i));
            lo = sub16(lo, b.lo);
            hi = sub16(hi, b.hi);
        }
        store16(s, lo);
        store16(s + L, hi);
        if constexpr (Out) store(out + i, packInRange({div(lo), div(hi)}));
    }
    for (; i < n; ++i) {
        uint32_t v = 0;
        for (int c = 0; c < 4; ++c) {
            uint16_t& s = sums[4 * i + c];
            if constexpr (Add) s = uint16_t(s + ((add[i] >> (8 * c)) & 255));
            if constexpr (Sub) s = uint16_t(s - ((sub[i] >> (8 * c)) & 255));
            v |= (s / uint32_t(w.width)) << (8 * c);
        }
        if constexpr (Out) out[i] = v;
    }
}
#endif

#if defined(__AVX512BW__)
// Sixteen rows of sixteen pixels become sixteen columns: v[j] gets pixel j of each row, row i
// in element i, as transpose4 and the lanes of loadLanes leave them. Its own inverse.
inline void transpose16(I (&v)[16]) {
    for (int m = 0; m < 4; ++m) {
        I q[4] = {v[4 * m], v[4 * m + 1], v[4 * m + 2], v[4 * m + 3]};
        transpose4(q);
        for (int k = 0; k < 4; ++k) v[4 * m + k] = q[k];
    }
    // Now v[4m + q] holds, in lane l, column 4l + q of rows 4m to 4m + 3: the lanes go across.
    I t[16];
    for (int q = 0; q < 4; ++q) {
        I b0 = _mm512_shuffle_i32x4(v[q], v[4 + q], 0x44), b1 = _mm512_shuffle_i32x4(v[q], v[4 + q], 0xEE);
        I b2 = _mm512_shuffle_i32x4(v[8 + q], v[12 + q], 0x44), b3 = _mm512_shuffle_i32x4(v[8 + q], v[12 + q], 0xEE);
        t[q] = _mm512_shuffle_i32x4(b0, b2, 0x88);
        t[4 + q] = _mm512_shuffle_i32x4(b0, b2, 0xDD);
        t[8 + q] = _mm512_shuffle_i32x4(b1, b3, 0x88);
        t[12 + q] = _mm512_shuffle_i32x4(b1, b3, 0xDD);
    }
    for (int j = 0; j < 16; ++j) v[j] = t[j];
}
constexpr bool kWholeTranspose = true;
#else
inline void transpose16(I (&)[16]) {}
constexpr bool kWholeTranspose = false;
#endif

// One group of up to kPixels rows: each vector holds one column of the group, a pixel of each
// row, so the running window sums of every row advance together. Zero columns pad the row on
// both sides, so that the window at x is cols[x + 1] to cols[x + width]; each average goes into
// cols[x], which nothing reads again. Four columns at a time go in and out through a transpose
// within each 128-bit lane, lane l holding rows 4l to 4l + 3.
// AllRows: the group has kPixels rows (all but the last group of a surface).
template <bool AllRows>
void groupH(const uint32_t* const* inRows, uint32_t* const* outRows, int rows, int n, const detail::BoxWindow& w,
            I* cols) {
    static_assert(kPixels == 4 * kLanes);
    static const uint32_t kZeros[4] = {};
    uint32_t sink[4];
    // The row pointers in locals: vector stores may alias anything, the caller's arrays too.
    const uint32_t* in[kPixels];
    uint32_t* out[kPixels];
    for (int r = 0; r < kPixels; ++r) {
        in[r] = inRows[r < rows ? r : 0];
        out[r] = outRows[r < rows ? r : 0];
    }
    const I none = zero();
    const int start = w.left + 1, total = n + w.width;
    for (int j = 0; j < start; ++j) cols[j] = none;
    // Columns x to x + 3 from rows whose pixel x is at from[r] (or from rows of zeros).
    auto columnsIn = [&](const uint32_t* const* from, int x) {
        I v[4];
        for (int q = 0; q < 4; ++q) {
            const uint32_t* p[kLanes];
            for (int l = 0; l < kLanes; ++l) p[l] = AllRows || q + 4 * l < rows ? from[q + 4 * l] : kZeros;
            v[q] = loadLanes(p);
        }
        transpose4(v);
        for (int j = 0; j < 4; ++j) cols[start + x + j] = v[j];
    };
    auto columnsOut = [&](uint32_t* const* to, int x) {
        I v[4] = {cols[x], cols[x + 1], cols[x + 2], cols[x + 3]};
        transpose4(v);
        for (int q = 0; q < 4; ++q) {
            uint32_t* p[kLanes];
            for (int l = 0; l < kLanes; ++l) p[l] = AllRows || q + 4 * l < rows ? to[q + 4 * l] : sink;
            storeLanes(p, v[q]);
        }
    };
    // The three phases go through the row a chunk at a time, the columns going in a window's
    // width ahead of the sums and out just behind them, so the live columns stay in the
    // nearest cache however long the row.
    uint32_t part[kPixels][4] = {};  // the last few pixels of each row, zero padded
    const int tail = n % 4;
    // Whole vectors start where the first row meets a cache line, when four-pixel steps reach it.
    int lead = int(((64 - (reinterpret_cast<uintptr_t>(in[0]) & 63)) & 63) / 4);
    if (lead % 4) lead = 0;
    int filled = start;  // cols[0, filled) hold their columns
    auto fill = [&](int limit) {
        for (limit = std::min(limit, total); filled < limit;) {
            const int x = filled - start;
            const uint32_t* from[kPixels];
            if (kWholeTranspose && x >= lead && x + 16 <= n) {
                // Whole vectors of sixteen rows, transposed in registers.
                I v[16];
                for (int r = 0; r < 16; ++r) v[r] = AllRows || r < rows ? load(in[r] + x) : none;
                transpose16(v);
                for (int j = 0; j < 16; ++j) cols[start + x + j] = v[j];
                filled += 16;
            } else if (x + 4 <= n) {
                for (int r = 0; r < kPixels; ++r) from[r] = in[r] + x;
                columnsIn(from, x);
                filled += 4;
            } else if (x < n) {
                for (int r = 0; r < kPixels; ++r) {
                    if (r < rows) std::memcpy(part[r], in[r] + x, size_t(tail) * 4);
                    from[r] = part[r];
                }
                columnsIn(from, x);
                filled += 4;  // past the row's end, zeros from the padding
            } else {
                for (; filled < total; ++filled) cols[filled] = none;
            }
        }
    };

    const Divider div(w);
    const int width = w.width;  // in a local, since the stores below could alias `w`
    fill(width);
    I lo = set16(int(w.half)), hi = lo;
    for (int j = 0; j < width; ++j) {
        Halves c = unpack(cols[j]);
        lo = add16(lo, c.lo);
        hi = add16(hi, c.hi);
    }
    auto step = [&](I* col) {
        I a = col[width], b = col[0];
        Halves d = difference(a, b);
        lo = add16(lo, d.lo);
        hi = add16(hi, d.hi);
        col[0] = packInRange({div(lo), div(hi)});
    };
    constexpr int kChunk = 32;
    int x = 0;  // pixels written out
    for (int done = 0; done < n;) {
        const int to = std::min(n, done + kChunk);
        fill(to + width);
        for (; done < to; ++done) step(cols + done);
        // The same split into whole and four-pixel steps as on the way in.
        for (;;) {
            if (kWholeTranspose && x >= lead && x + 16 <= n) {
                if (x + 16 > done) break;
                I v[16];
                for (int j = 0; j < 16; ++j) v[j] = cols[x + j];
                transpose16(v);
                for (int r = 0; r < 16; ++r)
                    if (AllRows || r < rows) store(out[r] + x, v[r]);
                x += 16;
            } else {
                if (x + 4 > done) break;
                uint32_t* at[kPixels];
                for (int r = 0; r < kPixels; ++r) at[r] = out[r] + x;
                columnsOut(at, x);
                x += 4;
            }
        }
    }
    if (tail > 0) {
        // Past the row's end the columns hold leftovers; only the row's own pixels go out.
        uint32_t* at[kPixels];
        for (int r = 0; r < kPixels; ++r) at[r] = part[r];
        columnsOut(at, x);
        for (int r = 0; r < rows; ++r) std::memcpy(out[r] + x, part[r], size_t(tail) * 4);
    }
}

}  // namespace

void blurRowsH(const uint32_t* const* in, uint32_t* const* out, int rows, int n, const detail::BoxWindow& w,
               uint32_t* scratch) {
    // Vectors aligned within the scratch, which is a vector of words.
    auto base = reinterpret_cast<uintptr_t>(scratch);
    I* cols = reinterpret_cast<I*>((base + sizeof(I) - 1) / sizeof(I) * sizeof(I));
    for (int r = 0; r < rows; r += kPixels) {
        if (rows - r >= kPixels) groupH<true>(in + r, out + r, kPixels, n, w, cols);
        else groupH<false>(in + r, out + r, rows - r, n, w, cols);
    }
}

#if defined(__AVX512BW__)
namespace {
// The column sums lie pixel by pixel, B and R of each pixel in one plane and G and A in the
// next, so that a block may start at any pixel: each row's blocks start where its output meets
// a cache line, and the pixels before and after them go masked.
struct Planes {
    uint16_t* even;  // 2 lanes a pixel: B, R
    uint16_t* odd;   // G, A
    Planes(uint16_t* sums, int n) : even(sums), odd(sums + 2 * size_t(n)) {}
};
inline I evens(I v) { return band(v, set16(255)); }
inline I odds(I v) { return srl16(v, 8); }
// Averages are within 0..255, so neither spills into the other's byte.
inline I joined(I e, I o) { return bor(e, sll16(o, 8)); }
inline int leadOf(const void* p) { return int(((64 - (reinterpret_cast<uintptr_t>(p) & 63)) & 63) / 4); }

// Pixels [i, i + count) of one row, count at most 16.
template <bool Add, bool Sub, bool Out>
inline void partBlock(Planes s, const uint32_t* add, const uint32_t* sub, uint32_t* out, int i, int count,
                      const Divider& div) {
    const __mmask16 px = __mmask16((1u << count) - 1);
    const __mmask32 lanes = __mmask32((uint64_t(1) << (2 * count)) - 1);
    I e = _mm512_maskz_loadu_epi16(lanes, s.even + 2 * i), o = _mm512_maskz_loadu_epi16(lanes, s.odd + 2 * i);
    if constexpr (Add) {
        I a = _mm512_maskz_loadu_epi32(px, add + i);
        e = add16(e, evens(a));
        o = add16(o, odds(a));
    }
    if constexpr (Sub) {
        I b = _mm512_maskz_loadu_epi32(px, sub + i);
        e = sub16(e, evens(b));
        o = sub16(o, odds(b));
    }
    _mm512_mask_storeu_epi16(s.even + 2 * i, lanes, e);
    _mm512_mask_storeu_epi16(s.odd + 2 * i, lanes, o);
    if constexpr (Out) _mm512_mask_storeu_epi32(out + i, px, joined(div(e), div(o)));
}

template <bool Add, bool Sub, bool Out>
void columns(uint16_t* sums, const uint32_t* add, const uint32_t* sub, uint32_t* out, int n,
             const detail::BoxWindow& w) {
    const Divider div(w);
    const Planes s(sums, n);
    int i = std::min(n, leadOf(Out ? static_cast<const void*>(out) : Add ? add : sub));
    if (i > 0) partBlock<Add, Sub, Out>(s, add, sub, out, 0, i, div);
    for (; i + kPixels <= n; i += kPixels) partBlock<Add, Sub, Out>(s, add, sub, out, i, kPixels, div);
    if (i < n) partBlock<Add, Sub, Out>(s, add, sub, out, i, n - i, div);
}

// The sums of each block of columns stay in registers down all the rows.
template <bool AllRows>
void rowsV(uint16_t* sums, const uint32_t* add, const uint32_t* sub, ptrdiff_t inStride, uint32_t* out,
           ptrdiff_t outStride, int rows, int n, const detail::BoxWindow& w) {
    const Divider div(w);
    const Planes s(sums, n);
    const int count = AllRows ? detail::kBlurRows : rows;
    int i = std::min(n, leadOf(out));
    if (i > 0)
        for (int r = 0; r < count; ++r)
            partBlock<true, true, true>(s, add + r * inStride, sub + r * inStride, out + r * outStride, 0, i, div);
    // Two blocks of pixels side by side, so that each row's cache lines are used up in one visit.
    for (; i + 2 * kPixels <= n; i += 2 * kPixels) {
        uint16_t *se = s.even + 2 * i, *so = s.odd + 2 * i;
        I e0 = load16(se), e1 = load16(se + 32), o0 = load16(so), o1 = load16(so + 32);
        const uint32_t *a = add + i, *b = sub + i;
        uint32_t* o = out + i;
        for (int r = 0; r < count; ++r, a += inStride, b += inStride, o += outStride) {
            I x0 = load(a), y0 = load(b), x1 = load(a + kPixels), y1 = load(b + kPixels);
            e0 = add16(e0, sub16(evens(x0), evens(y0)));
            o0 = add16(o0, sub16(odds(x0), odds(y0)));
            e1 = add16(e1, sub16(evens(x1), evens(y1)));
            o1 = add16(o1, sub16(odds(x1), odds(y1)));
            store(o, joined(div(e0), div(o0)));
            store(o + kPixels, joined(div(e1), div(o1)));
        }
        store16(se, e0);
        store16(se + 32, e1);
        store16(so, o0);
        store16(so + 32, o1);
    }
    for (; i < n; i += kPixels) {
        const int part = std::min(kPixels, n - i);
        for (int r = 0; r < count; ++r)
            partBlock<true, true, true>(s, add + r * inStride, sub + r * inStride, out + r * outStride, i, part, div);
    }
}
}  // namespace
#else
namespace {
// The sums of each block of columns stay in registers down all the rows.
template <bool AllRows>
void rowsV(uint16_t* sums, const uint32_t* add, const uint32_t* sub, ptrdiff_t inStride, uint32_t* out,
           ptrdiff_t outStride, int rows, int n, const detail::BoxWindow& w) {
    const Divider div(w);
    constexpr int L = 2 * kPixels;
    const int count = AllRows ? detail::kBlurRows : rows;
    int i = 0;
    // Two blocks of pixels side by side, so that each row's cache line is used up in one visit.
    for (; i + 2 * kPixels <= n; i += 2 * kPixels) {
        uint16_t* s = sums + 4 * i;
        I lo0 = load16(s), hi0 = load16(s + L), lo1 = load16(s + 2 * L), hi1 = load16(s + 3 * L);
        const uint32_t *a = add + i, *b = sub + i;
        uint32_t* o = out + i;
        for (int r = 0; r < count; ++r, a += inStride, b += inStride, o += outStride) {
            I x0 = load(a), y0 = load(b), x1 = load(a + kPixels), y1 = load(b + kPixels);
            Halves d0 = difference(x0, y0), d1 = difference(x1, y1);
            lo0 = add16(lo0, d0.lo);
            hi0 = add16(hi0, d0.hi);
            lo1 = add16(lo1, d1.lo);
            hi1 = add16(hi1, d1.hi);
            store(o, packInRange({div(lo0), div(hi0)}));
            store(o + kPixels, packInRange({div(lo1), div(hi1)}));
        }
        store16(s, lo0);
        store16(s + L, hi0);
        store16(s + 2 * L, lo1);
        store16(s + 3 * L, hi1);
    }
    for (; i + kPixels <= n; i += kPixels) {
        uint16_t* s = sums + 4 * i;
        I lo = load16(s), hi = load16(s + L);
        const uint32_t *a = add + i, *b = sub + i;
        uint32_t* o = out + i;
        for (int r = 0; r < count; ++r, a += inStride, b += inStride, o += outStride) {
            I x = load(a), y = load(b);
            Halves d = difference(x, y);
            lo = add16(lo, d.lo);
            hi = add16(hi, d.hi);
            store(o, packInRange({div(lo), div(hi)}));
        }
        store16(s, lo);
        store16(s + L, hi);
    }
    if (i < n)
        for (int r = 0; r < count; ++r)
            columns<true, true, true>(sums + 4 * i, add + r * inStride + i, sub + r * inStride + i,
                                      out + r * outStride + i, n - i, w);
}
}  // namespace
#endif

void blurRowsV(uint32_t* sums, const uint32_t* add, const uint32_t* sub, ptrdiff_t inStride, uint32_t* out,
               ptrdiff_t outStride, int rows, int n, const detail::BoxWindow& w) {
    uint16_t* s = reinterpret_cast<uint16_t*>(sums);
    if (rows == detail::kBlurRows) rowsV<true>(s, add, sub, inStride, out, outStride, rows, n, w);
    else rowsV<false>(s, add, sub, inStride, out, outStride, rows, n, w);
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
    // Nothing to add, remove or write: the sums of an empty window.
    std::fill(sums, sums + 4 * size_t(n), uint16_t(w.half));
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
