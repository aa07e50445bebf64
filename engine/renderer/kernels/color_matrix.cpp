// SPDX-License-Identifier: GPL-3.0-or-later
// Colour matrix: unpremultiply, a 4x5 matrix on 0..255 colour, clamp, premultiply.
// The scalar row is the reference. Where the matrix keeps alpha as it is (every colour
// adjustment and preset does), the vector rows work on premultiplied colour in 16-bit fixed
// point with no divide, and agree with the reference within one step of 255. Otherwise they do
// the same float operations as the reference in the same order (no fused multiply-add), and
// agree bit for bit.
#include "engine/renderer/kernels/rows.h"

#if !defined(TINTA_KERNELS_ISA)
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/renderer/kernels.h"

namespace tinta::kernels {
namespace scalar {

void colorMatrixRow(uint32_t* px, int n, const detail::MatrixForm& form) {
    const float* m = form.m;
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

// The fixed-point form with the most fractional bits whose products and sums all fit signed
// 16-bit lanes; none below 3 bits, where the rounding errors could add up to a step.
void makeLean(detail::MatrixForm& form) {
    const float* m = form.m;
    if (!(m[15] == 0 && m[16] == 0 && m[17] == 0 && m[18] == 1 && m[19] == 0)) return;
    constexpr double kMax = 32767 - 16;  // room for the roundings of each term
    for (int shift = 7; shift >= 3; --shift) {
        const double one = std::ldexp(1.0, 9 + shift);
        bool fits = true;
        for (int k = 0; k < 3 && fits; ++k) {
            const float* row = m + 5 * (2 - k);  // memory channel k is matrix row 2 - k
            double colour = 0;
            for (int j = 0; j < 3; ++j) {
                fits = fits && std::abs(row[2 - j]) * one <= kMax;
                colour += std::abs(row[2 - j]);
            }
            double q = std::abs(row[3]) + std::abs(row[4]) / 255.0;  // the alpha term's factor
            fits = fits && std::abs(row[3]) * one * 512 / 255 <= kMax && q * one <= kMax &&
                   (colour + q) * 255 * std::ldexp(1.0, shift) <= kMax;
        }
        if (!fits) continue;
        form.lean = true;
        form.shift = shift;
        for (int k = 0; k < 3; ++k) {
            const float* row = m + 5 * (2 - k);
            for (int j = 0; j < 3; ++j) form.coef[k][j] = int16_t(std::lround(row[2 - j] * one));
            form.alphaCoef[k] = int16_t(std::lround(row[3] * one * 512 / 255));
            form.offset[k] = int16_t(std::lround(row[4] * one / 255));
            form.alphaTerms = form.alphaTerms || form.alphaCoef[k] != 0;
        }
        return;
    }
}

void run(const detail::RowTable& rows, SurfaceView s, const ColorMatrixFilter& f) {
    if (f.isIdentity()) return;
    detail::MatrixForm form;
    for (int i = 0; i < 20; ++i) form.m[i] = float(f.m[size_t(i)]);
    makeLean(form);
    for (int y = 0; y < s.height; ++y) rows.colorMatrix(s.row(y), s.width, form);
}

}  // namespace

void scalar::colorMatrix(SurfaceView s, const ColorMatrixFilter& f) { run(detail::scalarRows(), s, f); }
void colorMatrix(SurfaceView s, const ColorMatrixFilter& f) { run(detail::activeRows(), s, f); }

}  // namespace tinta::kernels

#else
#include "engine/renderer/kernels/simd.h"

namespace tinta::kernels::TINTA_KERNELS_ISA {

namespace {
using namespace simd;

// Sixteen (AVX2) or eight (SSE4.1) pixels at a time, as planes of 16-bit lanes.
template <bool AlphaTerms>
void leanRow(uint32_t* px, int n, const detail::MatrixForm& form) {
    I coef[3][3], alphaCoef[3], offset[3];
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) coef[k][j] = set16(form.coef[k][j]);
        alphaCoef[k] = set16(form.alphaCoef[k]);
        offset[k] = set16(form.offset[k]);
    }
    // A rounding multiply by 2^(15 - shift) is a rounding shift right by `shift`.
    const I unit = set16(1 << (15 - form.shift)), low = set32(0xffff), alpha = set16(0xff00);
    // Multiply-adds of byte pairs that pick the low or the high byte of each 16-bit lane, times 64.
    const I lowByte = set16(64), highByte = set16(64 << 8);
    auto block = [&](uint32_t* p) {
        I p0 = load(p), p1 = load(p + kPixels);
        I gb = packus32(band(p0, low), band(p1, low)), ar = packus32(srl32(p0, 16), srl32(p1, 16));
        // Each channel c as c << 6, so that a rounding multiply by m * 2^(9 + shift) gives
        // c * m in units of 2^-shift.
        const I in[3] = {maddubs16(gb, lowByte), maddubs16(gb, highByte), maddubs16(ar, lowByte)};
        const I a6 = maddubs16(ar, highByte), a = srl16(ar, 8);
        I out[3];
        for (int k = 0; k < 3; ++k) {
            I q = AlphaTerms ? add16(mulhrs16(a6, alphaCoef[k]), offset[k]) : offset[k];
            I v = mulhrs16(a6, q);
            v = add16(v, mulhrs16(in[0], coef[k][0]));
            v = add16(v, mulhrs16(in[1], coef[k][1]));
            v = add16(v, mulhrs16(in[2], coef[k][2]));
            out[k] = mins16(maxs16(mulhrs16(v, unit), zero()), a);
        }
        I lo = bor(out[0], sll16(out[1], 8)), hi = bor(out[2], band(ar, alpha));
        store(p, unpacklo16(lo, hi));
        store(p + kPixels, unpackhi16(lo, hi));
    };
    constexpr int step = 2 * kPixels;
    int i = 0;
    for (; i + step <= n; i += step) block(px + i);
    if (i < n) {
        uint32_t tmp[step] = {};
        for (int j = 0; j < n - i; ++j) tmp[j] = px[i + j];
        block(tmp);
        for (int j = 0; j < n - i; ++j) px[i + j] = tmp[j];
    }
}

}  // namespace

void colorMatrixRow(uint32_t* px, int n, const detail::MatrixForm& form) {
    using namespace simd;
    if (form.lean) return form.alphaTerms ? leanRow<true>(px, n, form) : leanRow<false>(px, n, form);
    const float* m = form.m;
    F k[20];
    for (int i = 0; i < 20; ++i) k[i] = setf(m[i]);
    const F lo = zerof(), hi = setf(255.0f), k255 = setf(1.0f / 255.0f);
#if defined(__ARM_NEON)
    // Each float step costs emulators several times an integer one, so the steps that cannot
    // change a result are left out: a term whose coefficient is zero adds exactly zero (every
    // input is finite, and the sign of a zero never reaches the output), and a colour below
    // zero gives a product below zero, clamped after rounding as well as before.
    F coef[4][4];
    int from[4][4], terms[4];
    for (int j = 0; j < 4; ++j) {
        terms[j] = 0;
        for (int t = 0; t < 4; ++t)
            if (m[5 * j + t] != 0.0f) {
                coef[j][terms[j]] = k[5 * j + t];
                from[j][terms[j]++] = t;
            }
    }
    auto block = [&](I p) {
        Channels c = split(p);
        F inv = selectPositive(c.a, divf(hi, c.a));
        const F in[4] = {mulf(c.r, inv), mulf(c.g, inv), mulf(c.b, inv), c.a};
        F out[4];
        for (int j = 0; j < 4; ++j) {
            F v = terms[j] > 0 ? mulf(coef[j][0], in[from[j][0]]) : lo;
            for (int t = 1; t < terms[j]; ++t) v = addf(v, mulf(coef[j][t], in[from[j][t]]));
            v = addf(v, k[5 * j + 4]);
            out[j] = j == 3 ? minf(maxf(v, lo), hi) : minf(v, hi);
        }
        // Same order as the scalar row: (v * a) * (1 / 255).
        auto channel = [&](int j) { return max32(toInt(mulf(mulf(out[j], out[3]), k255)), zero()); };
        return bor(bor(channel(2), sll32(channel(1), 8)), bor(sll32(channel(0), 16), sll32(toInt(out[3]), 24)));
    };
#else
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
#endif
    mapRow(px, n, block);
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA
#endif
