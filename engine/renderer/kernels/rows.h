// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Per-row functions behind the kernels. Each kernel file defines its row function once per
// instruction set: the scalar reference (namespace `scalar`) and the vector versions built from
// the same source with different compiler flags (namespaces `sse41`, `avx2`, `avx512` on x86-64, `neon` on
// aarch64; each build defines only its processor's). The surface-level
// entry points in kernels.h loop over rows and call the table of the active instruction set.
//
// Only raw pointers and plain values cross this boundary, so the vector translation units never
// need an inline function of another header (which the linker could otherwise share with code
// built for a plainer processor).
#include <cstddef>
#include <cstdint>

#include "engine/blend_mode.h"

namespace tinta::kernels::detail {

// Division of a window sum by the window width as a multiply-shift on 16-bit lanes:
// (sum + half) / width == ((sum + half) * mul) >> (16 + shift) for every sum the window can hold.
struct BoxWindow {
    int width = 1;         // taps
    int left = 0;          // taps before the centre pixel; right = width - 1 - left
    uint32_t half = 0;     // width / 2, added before dividing so the result rounds
    uint32_t mul = 0;      // 0 when no exact 16-bit reciprocal exists (vector rows then unusable)
    int shift = 0;
};

// A colour matrix as the rows take it. `m`: the 20 coefficients row by row (R, G, B, A), offsets
// in 0..255 units. When the alpha row is the identity, the premultiplied result needs no
// unpremultiply: each colour is clamp(sum_j m[k][j] * c_j + a * (m[k][3] * a + offset_k) / 255,
// 0, a) on premultiplied c. `lean` then holds that form in 16-bit fixed point with `shift`
// fractional bits, its arrays indexed by channel in memory order (0 blue, 1 green, 2 red).
struct MatrixForm {
    float m[20] = {};
    bool lean = false;
    bool alphaTerms = false;  // some colour row reads alpha (m[k][3] != 0)
    int shift = 0;
    int16_t coef[3][3] = {};  // [out][in]: m * 2^(9 + shift), to multiply c << 6
    int16_t alphaCoef[3] = {};  // m[k][3] * 2^(18 + shift) / 255
    int16_t offset[3] = {};     // offset_k * 2^(9 + shift) / 255
};

// Rows that the horizontal blur takes at once: a vector row works across them, one column of
// pixels per vector, since along a row each window sum depends on the one before it.
constexpr int kBlurRows = 16;
// Only the vector rows (w.mul set) need room for the window beside the row.
constexpr size_t blurScratchWords(int n, const BoxWindow& w) {
    return (size_t(n) + size_t(w.mul ? w.width : 0) + 16) * kBlurRows;
}

// Bilinear sampling state of one destination span, in 16.16 fixed point of source pixel index
// space (a pixel's centre at its index).
struct SampleSpan {
    int64_t u = 0, v = 0;    // first destination pixel
    int64_t du = 0, dv = 0;  // per destination pixel
    // From each sample to the same pixel a few destination rows further on, whose source rows
    // the vector rows fetch early into the cache; both 0 when the bitmap is small or is read
    // along its rows (the processor then fetches ahead by itself).
    int64_t aheadU = 0, aheadV = 0;
};

struct SourceImage {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int64_t stride = 0;  // pixels
};

}  // namespace tinta::kernels::detail

#define TINTA_KERNEL_ROW_DECLARATIONS                                                                 \
    void colorMatrixRow(uint32_t* px, int n, const detail::MatrixForm& m);                           \
    void multiplyAlphaRow(uint32_t* px, int n, float factor);                                        \
    /* opacity in 0..255 */                                                                           \
    void compositeRow(uint32_t* dst, const uint32_t* src, int n, ::tinta::BlendMode mode,             \
                      uint32_t opacity);                                                              \
    /* out gets ceil(srcWidth / 2) pixels; r1 may equal r0 */                                         \
    void downsampleRow(const uint32_t* r0, const uint32_t* r1, uint32_t* out, int srcWidth);        \
    /* Up to kBlurRows rows at once; in[i] may equal out[i]; scratch holds                     \
       blurScratchWords(n, w) words */                                                                \
    void blurRowsH(const uint32_t* const* in, uint32_t* const* out, int rows, int n,               \
                   const detail::BoxWindow& w, uint32_t* scratch);                                   \
    /* Adds row `add` to and removes row `sub` from the running column sums (either may be null), \
       then writes the averages to `out` unless it is null; with all three null, starts the sums  \
       of an empty window. `sums` holds n * 4 words; its layout belongs to each instruction set. */ \
    void blurRowV(uint32_t* sums, const uint32_t* add, const uint32_t* sub, uint32_t* out, int n,   \
                  const detail::BoxWindow& w);                                                        \
    /* The same for up to kBlurRows rows at once, each with a row to add, one to remove and one  \
       to write: row r adds add + r * inStride, removes sub + r * inStride and writes             \
       out + r * outStride (strides in pixels). */                                                  \
    void blurRowsV(uint32_t* sums, const uint32_t* add, const uint32_t* sub, ptrdiff_t inStride,    \
                   uint32_t* out, ptrdiff_t outStride, int rows, int n, const detail::BoxWindow& w); \
    void drawImageRow(uint32_t* dst, int n, const detail::SourceImage& src,                          \
                      const detail::SampleSpan& span, uint32_t opacity);                             \
    void maskRow(uint32_t* px, const uint32_t* mask, int n);                                          \
    /* out[x] = r0[x] * (256 - wy) + r1[x] * wy, rounded, in 1/256 steps */                          \
    void upsampleRowV(const uint32_t* r0, const uint32_t* r1, uint32_t* out, int n, uint32_t wy);    \
    /* out[i] blends row[x0[i]] and row[x0[i] + 1] by wx[i] / 256; x0 never falls, and row holds  \
       x0[n - 1] + 9 pixels */                                                                        \
    void upsampleRowH(const uint32_t* row, const int32_t* x0, const uint32_t* wx, uint32_t* out, int n);

namespace tinta::kernels {
namespace scalar {
TINTA_KERNEL_ROW_DECLARATIONS
}
namespace sse41 {
TINTA_KERNEL_ROW_DECLARATIONS
}
namespace avx2 {
TINTA_KERNEL_ROW_DECLARATIONS
}
namespace avx512 {  // the blur and colour matrix rows; the others are avx2's
TINTA_KERNEL_ROW_DECLARATIONS
}
namespace neon {
TINTA_KERNEL_ROW_DECLARATIONS
}
}  // namespace tinta::kernels

namespace tinta::kernels::detail {

struct RowTable {
    decltype(&scalar::colorMatrixRow) colorMatrix;
    decltype(&scalar::multiplyAlphaRow) multiplyAlpha;
    decltype(&scalar::compositeRow) composite;
    decltype(&scalar::downsampleRow) downsample;
    decltype(&scalar::blurRowsH) blurH;
    decltype(&scalar::blurRowV) blurV;
    decltype(&scalar::blurRowsV) blurRowsV;
    decltype(&scalar::drawImageRow) drawImage;
    decltype(&scalar::maskRow) mask;
    decltype(&scalar::upsampleRowV) upsampleV;
    decltype(&scalar::upsampleRowH) upsampleH;
};

const RowTable& scalarRows();
// The table chosen for this processor (or by setActiveIsa).
const RowTable& activeRows();

// 8-bit helpers shared by the scalar rows.
constexpr uint32_t div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

}  // namespace tinta::kernels::detail
