// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pixel kernels of the renderer. Each has a plain scalar reference (namespace `scalar`) that the
// tests compare against; the unqualified entry points dispatch at run time to the best vector
// version for this processor (AVX2, SSE4.1, else scalar). All surfaces are premultiplied ARGB32
// and valid (colour <= alpha); the vector versions give the same pixels as the scalar ones.
#include <cstdint>
#include <string_view>

#include "engine/blend_mode.h"
#include "engine/filters.h"
#include "engine/geometry.h"
#include "engine/renderer/surface.h"

namespace tinta::kernels {

// Instruction sets the kernels are built for. The best one this processor has is chosen at the
// first call; tests and benchmarks may switch to another to compare them.
// SSE4.1 and AVX2 exist on x86-64 builds, NEON on aarch64 ones; any other is never supported.
enum class Isa { Scalar, Sse41, Avx2, Neon, Avx512 };
Isa activeIsa();
bool isaSupported(Isa isa);
bool setActiveIsa(Isa isa);  // false (and no change) if this processor lacks it
std::string_view isaName(Isa isa);

// In place: unpremultiply, apply the 4x5 matrix (offsets in 0..255 units), clamp, premultiply.
// A fully transparent pixel counts as transparent black, so an alpha offset can make it visible.
void colorMatrix(SurfaceView s, const ColorMatrixFilter& f);

// In place box blur: each pass averages `widthX` pixels horizontally, then `widthY` vertically
// (widths rounded to whole pixels; 0 or 1 leaves that axis alone). Pixels outside the surface
// count as transparent. The caller makes the surface large enough for the spread it wants
// (reach per pass and axis: blurReach). An even width leans one pixel left/up on the first,
// third, ... pass and right/down on the others, so an even number of passes spreads evenly.
// Averages round half up.
void boxBlur(SurfaceView s, double widthX, double widthY, int passes);
// The farthest spread on either side after `passes` passes: ceil(passes * (width - 1) / 2).
int blurReach(double width, int passes);

// Multiplies every pixel's alpha by `factor`. Up to 1 all four premultiplied channels scale by
// it; above 1 alpha becomes min(255, alpha * factor) and colour keeps its ratio to alpha, so
// soft edges turn opaque without changing hue.
void multiplyAlpha(SurfaceView s, double factor);

// Composites `src` onto `dst` (same width and height) with the blend mode and source-over,
// the source first multiplied by `opacity` (0..1, in steps of 1/255). Separable modes follow the
// W3C formulas with one rounding per channel; add sums premultiplied channels with saturation,
// alpha included (min(1, as + ab)).
void composite(SurfaceView dst, ConstSurfaceView src, BlendMode mode, double opacity = 1.0);

// Halves a surface with a 2x2 box average (odd last row/column averaged with itself);
// dst is ceil(w/2) x ceil(h/2).
void downsample2x(ConstSurfaceView src, SurfaceView dst);

// Draws `src` under an affine map onto `dst`, source-over, limited to the integer pixel
// rectangle `clip` of dst. `dstToSrc` maps dst pixel centres (x + 0.5, y + 0.5) into src
// coordinates (pixel centres at i + 0.5). Bilinear sampling; outside src is transparent
// (edges antialiased by the bilinear fall-off).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
};
void drawImage(SurfaceView dst, PixelRect clip, ConstSurfaceView src, const Affine& dstToSrc, double opacity = 1.0);

// Bilinear enlargement by a whole factor: dst pixel (i, j) samples src at
// ((i + offX + 0.5) / factor - 0.5, (j + offY + 0.5) / factor - 0.5) in pixel index space,
// edges clamped, weights in 1/256 steps. Brings a layer that was blurred at a reduced size back
// to full size; dst may be any band of the enlarged image (offsets say where it starts).
void upsample(ConstSurfaceView src, SurfaceView dst, int factor, int offX, int offY);

// Multiplies each pixel of `s` by the alpha of the same pixel of `mask` (same size).
void applyMask(SurfaceView s, ConstSurfaceView mask);

// Fills with one premultiplied value.
void fill(SurfaceView s, uint32_t premultiplied);

namespace scalar {
void colorMatrix(SurfaceView s, const ColorMatrixFilter& f);
void boxBlur(SurfaceView s, double widthX, double widthY, int passes);
void multiplyAlpha(SurfaceView s, double factor);
void composite(SurfaceView dst, ConstSurfaceView src, BlendMode mode, double opacity = 1.0);
void downsample2x(ConstSurfaceView src, SurfaceView dst);
void drawImage(SurfaceView dst, PixelRect clip, ConstSurfaceView src, const Affine& dstToSrc, double opacity = 1.0);
void applyMask(SurfaceView s, ConstSurfaceView mask);
void upsample(ConstSurfaceView src, SurfaceView dst, int factor, int offX, int offY);
}  // namespace scalar

}  // namespace tinta::kernels
