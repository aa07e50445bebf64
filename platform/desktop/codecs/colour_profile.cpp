// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/codecs/colour_profile.h"

#include <lcms2.h>
#include <libheif/heif.h>
#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tinta::codecs {

namespace {

// ---- the colour science, by lcms2 ---------------------------------------------------------

struct ContextDeleter {
    void operator()(cmsContext c) const { cmsDeleteContext(c); }
};
using ContextPtr = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter>;

struct ProfileDeleter {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using ProfilePtr = std::unique_ptr<void, ProfileDeleter>;

struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using TransformPtr = std::unique_ptr<void, TransformDeleter>;

struct CurveDeleter {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
using CurvePtr = std::unique_ptr<cmsToneCurve, CurveDeleter>;

// A damaged profile is not worth a line in the log: the photo opens as if untagged.
void quiet(cmsContext, cmsUInt32Number, const char*) {}

// White, red, green, blue (CIE x, y) of the colour primaries H.273 numbers; false for others.
bool cicpPrimaries(int code, std::array<double, 8>& xy) {
    switch (code) {
        case 1: case 2: xy = {0.3127, 0.3290, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060}; return true;
        case 4: xy = {0.310, 0.316, 0.67, 0.33, 0.21, 0.71, 0.14, 0.08}; return true;
        case 5: xy = {0.3127, 0.3290, 0.64, 0.33, 0.29, 0.60, 0.15, 0.06}; return true;
        case 6: case 7: xy = {0.3127, 0.3290, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070}; return true;
        case 9: xy = {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046}; return true;
        case 11: xy = {0.314, 0.351, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}; return true;
        case 12: xy = {0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}; return true;
        case 22: xy = {0.3127, 0.3290, 0.630, 0.340, 0.295, 0.605, 0.155, 0.077}; return true;
        default: return false;
    }
}

// Display light for the HDR transfers, with the reference white (203 cd/m2) at 1; brighter
// light is clipped, as an sRGB photo cannot hold it.
double pqToLinear(double e) {
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                 c3 = 2392.0 / 4096 * 32;
    const double p = std::pow(std::max(e, 0.0), 1 / m2);
    return std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1) * 10000 / 203;
}
double hlgToLinear(double e) {
    const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
    const double scene = e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
    // A 1000 cd/m2 display: system gamma 1.2 on the scene light (grey stands for luminance).
    return 1000 * std::pow(scene, 1.2) / 203;
}

// The tone curve of an H.273 transfer characteristic; null for one this does not know.
cmsToneCurve* cicpCurve(cmsContext ctx, int code) {
    switch (code) {
        case 1: case 6: case 14: case 15: {
            const double p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
            return cmsBuildParametricToneCurve(ctx, 4, p);
        }
        case 2: case 13: {
            const double p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
            return cmsBuildParametricToneCurve(ctx, 4, p);
        }
        case 4: return cmsBuildGamma(ctx, 2.2);
        case 5: return cmsBuildGamma(ctx, 2.8);
        case 8: return cmsBuildGamma(ctx, 1.0);
        case 16: case 18: {
            std::vector<float> table(4096);
            for (size_t i = 0; i < table.size(); ++i) {
                const double e = double(i) / double(table.size() - 1);
                table[i] = float(std::min(1.0, code == 16 ? pqToLinear(e) : hlgToLinear(e)));
            }
            return cmsBuildTabulatedToneCurveFloat(ctx, cmsUInt32Number(table.size()), table.data());
        }
        default: return nullptr;
    }
}

// An RGB profile from primaries and one curve for the three channels.
cmsHPROFILE rgbProfile(cmsContext ctx, const std::array<double, 8>& xy, cmsToneCurve* curve) {
    if (!curve) return nullptr;
    CurvePtr owned(curve);
    const cmsCIExyY white{xy[0], xy[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{xy[2], xy[3], 1.0}, {xy[4], xy[5], 1.0}, {xy[6], xy[7], 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    return cmsCreateRGBProfileTHR(ctx, &white, &primaries, curves);
}

bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

constexpr std::array<double, 8> kSrgbChromaticities = {0.3127, 0.3290, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060};

// PNG's gAMA near 1/2.2 is how writers have long said "sRGB"; read as such, like the sRGB chunk.
bool gammaMeansSrgb(double gamma) { return near(gamma, 1 / 2.2, 0.001); }

bool chromaticitiesAreSrgb(const std::array<double, 8>& xy) {
    for (size_t i = 0; i < xy.size(); ++i)
        if (!near(xy[i], kSrgbChromaticities[i], 0.0011)) return false;
    return true;
}

// The profile a tag describes; null for sRGB, for no tag, and for what cannot be read.
cmsHPROFILE sourceProfile(cmsContext ctx, const ColourTag& tag) {
    if (tag.cicp) {
        if ((tag.cicp->primaries == 1 || tag.cicp->primaries == 2) && (tag.cicp->transfer == 13 || tag.cicp->transfer == 2))
            return nullptr;
        std::array<double, 8> xy{};
        if (cicpPrimaries(tag.cicp->primaries, xy))
            if (cmsToneCurve* curve = cicpCurve(ctx, tag.cicp->transfer)) return rgbProfile(ctx, xy, curve);
        // Code points this does not know: a profile, when there is one, may still say it.
    }
    if (!tag.icc.empty()) return cmsOpenProfileFromMemTHR(ctx, tag.icc.data(), cmsUInt32Number(tag.icc.size()));
    if (tag.srgb) return nullptr;
    const std::array<double, 8> xy = tag.chromaticities.value_or(kSrgbChromaticities);
    const bool srgbPrimaries = chromaticitiesAreSrgb(xy);
    if (tag.gamma && *tag.gamma > 0) {
        if (gammaMeansSrgb(*tag.gamma) && srgbPrimaries) return nullptr;
        return rgbProfile(ctx, xy, cmsBuildGamma(ctx, 1 / *tag.gamma));
    }
    if (tag.chromaticities && !srgbPrimaries) {
        const double p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return rgbProfile(ctx, xy, cmsBuildParametricToneCurve(ctx, 4, p));
    }
    return nullptr;
}

double srgbEncode(double linear) {
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// ---- the fast path for matrix-shaper profiles ---------------------------------------------
// Each of a pixel's three bytes indexes a table of its contribution to the three linear sRGB
// channels, packed as 21-bit fields of one 64-bit word; the sum of three words holds the three
// channels, offset so that each field stays positive, and each indexes the table that
// encodes linear light as sRGB bytes, clipping what lies outside the gamut.

constexpr int kFieldBits = 21;
constexpr uint64_t kFieldMask = (uint64_t(1) << kFieldBits) - 1;
constexpr double kOne = 1 << 14;  // linear light 1.0 in table units

struct MatrixTables {
    std::array<std::array<uint64_t, 256>, 3> byOrder[2];  // [ByteOrder][byte position][value]
    std::vector<uint8_t> encode;
    int64_t bias = 0;
    // For 16-bit sources: the matrix and the curves, read when first needed.
    double m[3][3] = {};
    std::array<const cmsToneCurve*, 3> curves{};
    mutable std::once_flag madeDeep;
    mutable std::vector<float> deepLinear[3];  // linear light of each 16-bit value, by channel

    // For the vector rows, when the three channels share one curve: its 16-bit linear light
    // for each byte value as low and high bytes; the matrix between byte positions (from
    // 16-bit light); the sRGB byte as a line on each of 64 segments of sqrt(linear light),
    // where the curve is nearly straight.
    bool oneCurve = false;
    alignas(64) uint8_t linearLow[256], linearHigh[256];
    float vectorMatrix[2][3][3];
    alignas(64) float segmentStart[64], segmentSlope[64];
};

// The channel (R 0, G 1, B 2) at each byte position.
int channelAt(ByteOrder order, int position) { return order == ByteOrder::Rgba ? position : 2 - position; }

void buildMatrixTables(MatrixTables& t, const double m[3][3], const double lin[3][256]) {
    double lowest = 0, highest = 0;
    for (int i = 0; i < 3; ++i) {
        double lo = 0, hi = 0;
        for (int j = 0; j < 3; ++j) (m[i][j] < 0 ? lo : hi) += m[i][j];
        lowest = std::min(lowest, lo);
        highest = std::max(highest, hi);
    }
    const int64_t bias = int64_t(std::ceil(-lowest * kOne)) + 4;
    t.bias = bias;
    std::memcpy(t.m, m, sizeof t.m);
    t.encode.resize(size_t(bias + int64_t(std::ceil(highest * kOne)) + 8));
    for (size_t f = 0; f < t.encode.size(); ++f)
        t.encode[f] = uint8_t(std::lround(255 * srgbEncode((double(f) - double(bias)) / kOne)));
    for (ByteOrder order : {ByteOrder::Rgba, ByteOrder::Bgra})
        for (int pos = 0; pos < 3; ++pos) {
            const int in = channelAt(order, pos);
            for (int v = 0; v < 256; ++v) {
                uint64_t word = 0;
                for (int outPos = 0; outPos < 3; ++outPos) {
                    int64_t part = std::llround(m[channelAt(order, outPos)][in] * lin[in][v] * kOne);
                    if (pos == 0) part += bias;
                    word += uint64_t(part) << (kFieldBits * outPos);
                }
                t.byOrder[int(order)][pos][size_t(v)] = word;
            }
        }
    t.oneCurve = true;
    for (int v = 0; v < 256; ++v) {
        t.oneCurve = t.oneCurve && lin[0][v] == lin[1][v] && lin[0][v] == lin[2][v];
        const auto light = uint16_t(std::lround(lin[0][v] * 65535));
        t.linearLow[v] = uint8_t(light), t.linearHigh[v] = uint8_t(light >> 8);
    }
    for (ByteOrder order : {ByteOrder::Rgba, ByteOrder::Bgra})
        for (int outPos = 0; outPos < 3; ++outPos)
            for (int pos = 0; pos < 3; ++pos)
                t.vectorMatrix[int(order)][outPos][pos] = float(m[channelAt(order, outPos)][channelAt(order, pos)] / 65535);
    // Each segment's line is its chord moved by half its largest gap to the curve, which
    // halves the worst error (a tenth of a step, in the quadratic toe near black).
    for (int i = 0; i < 64; ++i) {
        auto g = [](double y) { return 255 * srgbEncode(y * y); };
        const double a = g(i / 64.0), slope = g((i + 1) / 64.0) - a;
        double over = 0, under = 0;
        for (int k = 0; k <= 64; ++k) {
            const double gap = g((i + k / 64.0) / 64.0) - (a + slope * k / 64.0);
            over = std::max(over, gap), under = std::min(under, gap);
        }
        t.segmentStart[i] = float(a + (over + under) / 2);
        t.segmentSlope[i] = float(slope);
    }
}

#if defined(__x86_64__)
// Sixteen pixels at a time with AVX-512's byte permutes for the tables (gathers are slow):
// the curve by two 256-entry byte lookups of all four bytes at once, the matrix in floating
// point, the encoding through sqrt and a line per segment. Returns how many pixels it did.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int matrixRowVector(const MatrixTables& t, uint8_t* row,
                                                                            int width, ByteOrder order) {
    const auto* low = reinterpret_cast<const __m512i*>(t.linearLow);
    const auto* high = reinterpret_cast<const __m512i*>(t.linearHigh);
    const __m512i lo0 = _mm512_loadu_si512(low), lo1 = _mm512_loadu_si512(low + 1), lo2 = _mm512_loadu_si512(low + 2),
                  lo3 = _mm512_loadu_si512(low + 3);
    const __m512i hi0 = _mm512_loadu_si512(high), hi1 = _mm512_loadu_si512(high + 1), hi2 = _mm512_loadu_si512(high + 2),
                  hi3 = _mm512_loadu_si512(high + 3);
    const __m512 a0 = _mm512_loadu_ps(t.segmentStart), a1 = _mm512_loadu_ps(t.segmentStart + 16),
                 a2 = _mm512_loadu_ps(t.segmentStart + 32), a3 = _mm512_loadu_ps(t.segmentStart + 48);
    const __m512 s0 = _mm512_loadu_ps(t.segmentSlope), s1 = _mm512_loadu_ps(t.segmentSlope + 16),
                 s2 = _mm512_loadu_ps(t.segmentSlope + 32), s3 = _mm512_loadu_ps(t.segmentSlope + 48);
    // For byte position k: each pixel's word made of its low then its high byte of light.
    __m512i pick[3];
    for (int k = 0; k < 3; ++k) {
        alignas(64) uint8_t index[64] = {};
        for (int j = 0; j < 16; ++j) index[4 * j] = uint8_t(4 * j + k), index[4 * j + 1] = uint8_t(64 + 4 * j + k);
        pick[k] = _mm512_loadu_si512(index);
    }
    __m512 m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = _mm512_set1_ps(t.vectorMatrix[int(order)][i][j]);
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1), segments = _mm512_set1_ps(64);
    const __m512i lastSegment = _mm512_set1_epi32(63), half = _mm512_set1_epi32(32),
                  alpha = _mm512_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        uint8_t* at = row + size_t(x) * 4;
        const __m512i p = _mm512_loadu_si512(at);
        const __mmask64 upper = _mm512_movepi8_mask(p);
        const __m512i lo = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(lo0, p, lo1), _mm512_permutex2var_epi8(lo2, p, lo3));
        const __m512i hi = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(hi0, p, hi1), _mm512_permutex2var_epi8(hi2, p, hi3));
        __m512 light[3];
        for (int k = 0; k < 3; ++k)
            light[k] = _mm512_cvtepi32_ps(_mm512_maskz_permutex2var_epi8(0x3333333333333333ull, lo, pick[k], hi));
        __m512i out = _mm512_and_si512(p, alpha);
        for (int i = 0; i < 3; ++i) {
            __m512 v = _mm512_fmadd_ps(m[i][0], light[0], _mm512_fmadd_ps(m[i][1], light[1], _mm512_mul_ps(m[i][2], light[2])));
            v = _mm512_sqrt_ps(_mm512_min_ps(_mm512_max_ps(v, zero), one));
            v = _mm512_mul_ps(v, segments);
            const __m512i segment = _mm512_min_epi32(_mm512_cvttps_epi32(v), lastSegment);
            const __m512 along = _mm512_sub_ps(v, _mm512_cvtepi32_ps(segment));
            const __mmask16 second = _mm512_test_epi32_mask(segment, half);
            const __m512 a = _mm512_mask_blend_ps(second, _mm512_permutex2var_ps(a0, segment, a1), _mm512_permutex2var_ps(a2, segment, a3));
            const __m512 s = _mm512_mask_blend_ps(second, _mm512_permutex2var_ps(s0, segment, s1), _mm512_permutex2var_ps(s2, segment, s3));
            const __m512i e = _mm512_cvtps_epi32(_mm512_fmadd_ps(s, along, a));
            out = _mm512_or_si512(out, i == 0 ? e : _mm512_slli_epi32(e, 8 * i));
        }
        _mm512_storeu_si512(at, out);
    }
    return x;
}

bool hasVectorRows() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}
#endif

void matrixRow(const MatrixTables& t, uint8_t* row, int width, ByteOrder order) {
    const auto& [t0, t1, t2] = t.byOrder[int(order)];
    const uint8_t* enc = t.encode.data();
    auto* px = reinterpret_cast<uint32_t*>(row);
    int x = 0;
#if defined(__x86_64__)
    if (t.oneCurve && hasVectorRows()) x = matrixRowVector(t, row, width, order);
#endif
    auto one = [&](uint32_t p) {
        const uint64_t s = t0[p & 255] + t1[(p >> 8) & 255] + t2[(p >> 16) & 255];
        return (p & 0xFF000000u) | uint32_t(enc[s & kFieldMask]) | uint32_t(enc[(s >> kFieldBits) & kFieldMask]) << 8 |
               uint32_t(enc[s >> (2 * kFieldBits)]) << 16;
    };
    for (; x + 2 <= width; x += 2) {  // two pixels a read and a write
        uint64_t two;
        std::memcpy(&two, px + x, 8);
        two = uint64_t(one(uint32_t(two))) | uint64_t(one(uint32_t(two >> 32))) << 32;
        std::memcpy(px + x, &two, 8);
    }
    if (x < width) px[x] = one(px[x]);
}

// A row of 16-bit RGBA through the matrix in floating point; the curves of each 16-bit value
// are tabulated once (lcms2's own 16-bit transforms lose whole steps near a curve's toe).
void matrixRow16(const MatrixTables& t, const uint16_t* src, uint8_t* dst, int width, ByteOrder order) {
    std::call_once(t.madeDeep, [&] {
        for (int c = 0; c < 3; ++c) {
            t.deepLinear[c].resize(65536);
            for (size_t v = 0; v < 65536; ++v)
                t.deepLinear[c][v] = std::clamp(cmsEvalToneCurveFloat(t.curves[size_t(c)], float(double(v) / 65535)), 0.0f, 1.0f);
        }
    });
    const int64_t last = int64_t(t.encode.size()) - 1;
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
        const double l[3] = {t.deepLinear[0][src[0]], t.deepLinear[1][src[1]], t.deepLinear[2][src[2]]};
        for (int i = 0; i < 3; ++i) {
            const double v = t.m[i][0] * l[0] + t.m[i][1] * l[1] + t.m[i][2] * l[2];
            const int64_t f = std::clamp<int64_t>(std::llround(v * kOne) + t.bias, 0, last);
            dst[order == ByteOrder::Rgba ? i : 2 - i] = t.encode[size_t(f)];
        }
        dst[3] = uint8_t((uint32_t(src[3]) * 255 + 32767) / 65535);
    }
}

// Reads a matrix-shaper RGB profile into tables; false when its conversion is not what the
// tables compute (a black above zero, which black-point compensation would move).
bool matrixShaper(cmsHPROFILE src, double m[3][3], double lin[3][256]) {
    static const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    static const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    static const double* srgbInverse = [] {
        // lcms2's own sRGB, D50-adapted as every profile's colorants are, inverted once.
        static double inv[9];
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        double a[3][3];
        for (int j = 0; j < 3; ++j) {
            const auto* c = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, colorants[j]));
            a[0][j] = c->X, a[1][j] = c->Y, a[2][j] = c->Z;
        }
        cmsCloseProfile(srgb);
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
                inv[i * 3 + j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
            }
        return inv;
    }();
    double xyz[3][3];
    for (int j = 0; j < 3; ++j) {
        const auto* c = static_cast<const cmsCIEXYZ*>(cmsReadTag(src, colorants[j]));
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(src, curves[j]));
        if (!c || !curve) return false;
        xyz[0][j] = c->X, xyz[1][j] = c->Y, xyz[2][j] = c->Z;
        for (int v = 0; v < 256; ++v) lin[j][v] = std::clamp(double(cmsEvalToneCurveFloat(curve, float(v / 255.0))), 0.0, 1.0);
        if (lin[j][0] > 1e-4) return false;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            m[i][j] = srgbInverse[i * 3] * xyz[0][j] + srgbInverse[i * 3 + 1] * xyz[1][j] + srgbInverse[i * 3 + 2] * xyz[2][j];
            // The packed fields hold sums of a few units; stranger primaries go through lcms2.
            if (!(std::abs(m[i][j]) <= 8)) return false;
        }
    return true;
}

// Whether the tables leave every pixel as it is, to within half a step: the profile is sRGB
// under another name (cameras and web tools embed sRGB profiles of their own making, some
// with a curve of a few dozen points).
bool isSrgbAfterAll(const double m[3][3], const double lin[3][256]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!near(m[i][j], i == j ? 1 : 0, 1e-3)) return false;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            if (!near(255 * srgbEncode(lin[c][v]), v, 0.5)) return false;
    return true;
}

// Splits rows into bands converted on several threads, when there are enough of them to pay
// for starting the threads.
template <class Band>
void inBands(int height, int64_t pixels, Band&& band) {
    constexpr int64_t kPixelsPerThread = int64_t(1) << 19;
    if (pixels < 2 * kPixelsPerThread || height < 2) {  // a row at a time, as PNG's, stays cheap
        band(0, height);
        return;
    }
    static const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
    const int threads = int(std::clamp<int64_t>(pixels / kPixelsPerThread, 1, std::min<int64_t>({cores, 8, height})));
    if (threads <= 1) {
        band(0, height);
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads - 1));
    const int rows = (height + threads - 1) / threads;
    for (int i = 1; i < threads; ++i) {
        const int from = std::min(height, i * rows), to = std::min(height, from + rows);
        try {
            helpers.emplace_back([&band, from, to] { band(from, to); });
        } catch (const std::system_error&) {
            band(from, to);  // no thread to be had: this one does the band
        }
    }
    band(0, std::min(height, rows));
    for (auto& helper : helpers) helper.join();
}

}  // namespace

struct ColourConversion::Impl {
    enum class Kind { Matrix, PerChannel, Lcms } kind = Kind::Lcms;
    ContextPtr context;
    ProfilePtr source;
    cmsUInt32Number intent = INTENT_RELATIVE_COLORIMETRIC;
    cmsUInt32Number flags = 0;
    MatrixTables matrix;
    std::array<uint8_t, 256> perChannel{};
    // Made when first asked for: most photos never need the 16-bit or the general transforms.
    mutable std::once_flag made[4];
    mutable TransformPtr transforms[4];  // 8-bit RGBA, 8-bit BGRA, 16-bit to RGBA, 16-bit to BGRA
    mutable std::once_flag madeDeep;
    mutable std::vector<uint8_t> perChannel16;

    cmsHTRANSFORM transform(bool deep, ByteOrder order) const {
        const int i = (deep ? 2 : 0) + (order == ByteOrder::Bgra ? 1 : 0);
        std::call_once(made[i], [&] {
            const cmsUInt32Number out = order == ByteOrder::Bgra ? TYPE_BGRA_8 : TYPE_RGBA_8;
            const cmsUInt32Number in = deep ? TYPE_RGBA_16 : out;
            ProfilePtr srgb(cmsCreate_sRGBProfileTHR(context.get()));
            if (srgb)
                transforms[i].reset(cmsCreateTransformTHR(context.get(), source.get(), in, srgb.get(), out, intent,
                                                          flags | cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE));
        });
        return transforms[i].get();
    }

    const std::vector<uint8_t>& deepPerChannel() const {
        std::call_once(madeDeep, [&] {
            std::vector<uint16_t> grey(65536);
            for (size_t v = 0; v < grey.size(); ++v) grey[v] = uint16_t(v);
            std::vector<uint8_t> rgb(grey.size() * 3);
            ProfilePtr srgb(cmsCreate_sRGBProfileTHR(context.get()));
            TransformPtr t(srgb ? cmsCreateTransformTHR(context.get(), source.get(), TYPE_GRAY_16, srgb.get(),
                                                        TYPE_RGB_8, intent, flags | cmsFLAGS_NOOPTIMIZE)
                                : nullptr);
            perChannel16.resize(grey.size());
            if (t) cmsDoTransform(t.get(), grey.data(), rgb.data(), cmsUInt32Number(grey.size()));
            for (size_t v = 0; v < grey.size(); ++v) perChannel16[v] = t ? rgb[v * 3 + 1] : uint8_t(v >> 8);
        });
        return perChannel16;
    }
};

ColourConversion ColourConversion::toSrgb(const ColourTag& tag) {
    if (tag.empty()) return {};
    auto impl = std::make_shared<Impl>();
    impl->context.reset(cmsCreateContext(nullptr, nullptr));
    if (!impl->context) return {};
    cmsSetLogErrorHandlerTHR(impl->context.get(), quiet);
    impl->source.reset(sourceProfile(impl->context.get(), tag));
    cmsHPROFILE src = impl->source.get();
    if (!src) return {};
    const cmsColorSpaceSignature space = cmsGetColorSpace(src);
    if (space != cmsSigRgbData && space != cmsSigGrayData) return {};  // not for the RGB rows decoders give
    // The photographer's rendering when the profile has one; otherwise the colours themselves,
    // with the source's black mapped to sRGB's.
    if (cmsIsCLUT(src, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT)) {
        impl->intent = INTENT_PERCEPTUAL;
    } else {
        impl->intent = INTENT_RELATIVE_COLORIMETRIC;
        impl->flags = cmsFLAGS_BLACKPOINTCOMPENSATION;
    }
    if (space == cmsSigGrayData) {
        // A grey photo decodes with three equal channels: one table serves each, made once by
        // lcms2's exact pipeline (its faster one loses steps near black).
        ProfilePtr srgb(cmsCreate_sRGBProfileTHR(impl->context.get()));
        TransformPtr t(srgb ? cmsCreateTransformTHR(impl->context.get(), src, TYPE_GRAY_8, srgb.get(), TYPE_RGB_8,
                                                    impl->intent, impl->flags | cmsFLAGS_NOOPTIMIZE)
                            : nullptr);
        if (!t) return {};
        uint8_t grey[256], rgb[256 * 3];
        for (int v = 0; v < 256; ++v) grey[v] = uint8_t(v);
        cmsDoTransform(t.get(), grey, rgb, 256);
        bool same = true;
        for (int v = 0; v < 256; ++v) {
            impl->perChannel[size_t(v)] = rgb[v * 3 + 1];
            same = same && rgb[v * 3 + 1] == v;
        }
        if (same) return {};
        impl->kind = Impl::Kind::PerChannel;
    } else if (cmsIsMatrixShaper(src) && impl->intent == INTENT_RELATIVE_COLORIMETRIC) {
        double m[3][3], lin[3][256];
        if (matrixShaper(src, m, lin)) {
            if (isSrgbAfterAll(m, lin)) return {};
            buildMatrixTables(impl->matrix, m, lin);
            for (int c = 0; c < 3; ++c)
                impl->matrix.curves[size_t(c)] = static_cast<const cmsToneCurve*>(
                    cmsReadTag(src, std::array{cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}[size_t(c)]));
            impl->kind = Impl::Kind::Matrix;
        }
    }
    if (impl->kind == Impl::Kind::Lcms && !impl->transform(false, ByteOrder::Rgba)) return {};
    ColourConversion made;
    made.impl_ = std::move(impl);
    return made;
}

void ColourConversion::convert(uint8_t* pixels, ptrdiff_t strideBytes, int width, int height, ByteOrder order) const {
    if (!impl_ || width <= 0 || height <= 0) return;
    const Impl& impl = *impl_;
    cmsHTRANSFORM lcms = impl.kind == Impl::Kind::Lcms ? impl.transform(false, order) : nullptr;
    inBands(height, int64_t(width) * height, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            uint8_t* row = pixels + ptrdiff_t(y) * strideBytes;
            switch (impl.kind) {
                case Impl::Kind::Matrix: matrixRow(impl.matrix, row, width, order); break;
                case Impl::Kind::PerChannel:
                    for (int x = 0; x < width; ++x)
                        for (int c = 0; c < 3; ++c) row[x * 4 + c] = impl.perChannel[row[x * 4 + c]];
                    break;
                case Impl::Kind::Lcms:
                    if (lcms) cmsDoTransform(lcms, row, row, cmsUInt32Number(width));
                    break;
            }
        }
    });
}

void ColourConversion::convertRow16(const uint16_t* src, uint8_t* dst, int width, ByteOrder order) const {
    auto alpha = [](uint16_t a) { return uint8_t((uint32_t(a) * 255 + 32767) / 65535); };
    if (impl_ && impl_->kind == Impl::Kind::PerChannel) {
        const std::vector<uint8_t>& table = impl_->deepPerChannel();
        for (int x = 0; x < width; ++x, src += 4, dst += 4) {
            for (int c = 0; c < 3; ++c) dst[order == ByteOrder::Rgba ? c : 2 - c] = table[src[c]];
            dst[3] = alpha(src[3]);
        }
        return;
    }
    if (impl_ && impl_->kind == Impl::Kind::Matrix) {
        matrixRow16(impl_->matrix, src, dst, width, order);
        return;
    }
    cmsHTRANSFORM lcms = impl_ ? impl_->transform(true, order) : nullptr;
    if (lcms) {
        cmsDoTransform(lcms, src, dst, cmsUInt32Number(width));
        return;
    }
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
        for (int c = 0; c < 3; ++c) dst[order == ByteOrder::Rgba ? c : 2 - c] = alpha(src[c]);
        dst[3] = alpha(src[3]);
    }
}

void jpegToSrgb(std::span<const uint8_t> jpeg, PixelBuffer& image) {
    ColourConversion::toSrgb(detail::jpegColourTag(jpeg))
        .convert(reinterpret_cast<uint8_t*>(image.data()), ptrdiff_t(image.stride()) * 4, image.width(), image.height(),
                 ByteOrder::Bgra);
}

namespace detail {

ColourTag jpegColourTag(std::span<const uint8_t> jpeg) {
    // Each APP2 segment: "ICC_PROFILE\0", its number (from 1), the count, then its part.
    static constexpr char kName[] = "ICC_PROFILE";
    std::vector<std::span<const uint8_t>> parts;
    size_t pos = 2;
    const size_t n = jpeg.size();
    while (pos + 4 <= n && jpeg[pos] == 0xFF) {
        const uint8_t marker = jpeg[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        const size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        if (length < 2 || pos + 2 + length > n) break;
        std::span<const uint8_t> payload = jpeg.subspan(pos + 4, length - 2);
        if (marker == 0xE2 && payload.size() > 14 && std::memcmp(payload.data(), kName, sizeof kName) == 0) {
            const int number = payload[12], count = payload[13];
            if (count == 0 || number == 0 || number > count || (!parts.empty() && int(parts.size()) != count)) return {};
            if (parts.empty()) parts.resize(size_t(count));
            if (!parts[size_t(number - 1)].empty()) return {};
            parts[size_t(number - 1)] = payload.subspan(14);
        }
        pos += 2 + length;
    }
    ColourTag tag;
    for (const auto& part : parts) {
        if (part.empty()) return {};
        tag.icc.insert(tag.icc.end(), part.begin(), part.end());
    }
    return tag;
}

ColourTag webpColourTag(std::span<const uint8_t> webp) {
    auto le32 = [](const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; };
    ColourTag tag;
    size_t at = 12;  // "RIFF", size, "WEBP"
    while (at + 8 <= webp.size()) {
        const uint8_t* chunk = webp.data() + at;
        const size_t size = le32(chunk + 4);
        if (size > webp.size() - at - 8) break;
        if (std::memcmp(chunk, "ICCP", 4) == 0) {
            tag.icc.assign(chunk + 8, chunk + 8 + size);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return tag;
}

void keepPngColourChunks(spng_ctx* png) { spng_set_option(png, SPNG_KEEP_UNKNOWN_CHUNKS, 1); }

int pngColourTag(spng_ctx* png, ColourTag& tag) {
    // cICP is newer than this libspng: it comes as an unknown chunk of four bytes (primaries,
    // transfer, matrix, full range). Only RGB (matrix 0) is valid in a PNG. Asking for it
    // reads the chunks before the image, whose faults are the decoder's to report.
    uint32_t count = 0;
    if (int rc = spng_get_unknown_chunks(png, nullptr, &count); rc != 0 && rc != SPNG_ECHUNKAVAIL) return rc;
    if (count > 0) {
        std::vector<spng_unknown_chunk> chunks(count);
        if (spng_get_unknown_chunks(png, chunks.data(), &count) == 0)
            for (const auto& chunk : chunks)
                if (std::memcmp(chunk.type, "cICP", 4) == 0 && chunk.length == 4) {
                    const auto* c = static_cast<const uint8_t*>(chunk.data);
                    if (c[2] == 0) tag.cicp = ColourTag::Cicp{c[0], c[1]};
                }
    }
    spng_iccp iccp{};
    if (spng_get_iccp(png, &iccp) == 0 && iccp.profile && iccp.profile_len > 0)
        tag.icc.assign(reinterpret_cast<const uint8_t*>(iccp.profile), reinterpret_cast<const uint8_t*>(iccp.profile) + iccp.profile_len);
    uint8_t intent = 0;
    tag.srgb = spng_get_srgb(png, &intent) == 0;
    double gamma = 0;
    if (spng_get_gama(png, &gamma) == 0 && gamma > 0) tag.gamma = gamma;
    spng_chrm chrm{};
    if (spng_get_chrm(png, &chrm) == 0)
        tag.chromaticities = {chrm.white_point_x, chrm.white_point_y, chrm.red_x, chrm.red_y,
                              chrm.green_x,       chrm.green_y,       chrm.blue_x, chrm.blue_y};
    return 0;
}

ColourTag heifColourTag(const heif_image_handle* handle) {
    ColourTag tag;
    // Both may be present; the ICC profile says more.
    if (size_t size = heif_image_handle_get_raw_color_profile_size(handle); size > 0) {
        tag.icc.resize(size);
        if (heif_image_handle_get_raw_color_profile(handle, tag.icc.data()).code != heif_error_Ok) tag.icc.clear();
    }
    if (tag.icc.empty()) {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx)
            tag.cicp = ColourTag::Cicp{int(nclx->color_primaries), int(nclx->transfer_characteristics)};
        heif_nclx_color_profile_free(nclx);
    }
    return tag;
}

void unpremultiply(uint8_t* pixels, ptrdiff_t strideBytes, int width, int height) {
    for (int y = 0; y < height; ++y) {
        uint8_t* p = pixels + ptrdiff_t(y) * strideBytes;
        for (int x = 0; x < width; ++x, p += 4) {
            const uint32_t a = p[3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (p[c] * 255 + a / 2) / a));
        }
    }
}

}  // namespace detail

}  // namespace tinta::codecs
