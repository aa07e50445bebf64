// SPDX-License-Identifier: GPL-3.0-or-later
// Compositing against cairo's operators, which follow the same separable formulas: exact on
// opaque pairs, within one step on semi-transparent ones.
#include <cairo.h>

#include <memory>

#include "kernels_test_support.h"

namespace tinta::kernels::testing {
namespace {

// Pairs one of our blend modes with the cairo operator whose output serves as the expected picture
// for it.
struct ModeCase {
    BlendMode mode;
    cairo_operator_t op;
};

// The tests that loop over the modes take them from here, so a mode without a row goes unchecked
// by them.
const ModeCase kModes[] = {
    {BlendMode::Normal, CAIRO_OPERATOR_OVER},       {BlendMode::Multiply, CAIRO_OPERATOR_MULTIPLY},
    {BlendMode::Screen, CAIRO_OPERATOR_SCREEN},     {BlendMode::Overlay, CAIRO_OPERATOR_OVERLAY},
    {BlendMode::Darken, CAIRO_OPERATOR_DARKEN},     {BlendMode::Lighten, CAIRO_OPERATOR_LIGHTEN},
    {BlendMode::HardLight, CAIRO_OPERATOR_HARD_LIGHT}, {BlendMode::Add, CAIRO_OPERATOR_ADD},
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Copies the pixel words across unchanged, which works because both sides hold premultiplied
// 32-bit ARGB with alpha in the top byte. The returned pointer owns the surface.
SurfacePtr toCairo(const Image& img) {
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height), cairo_surface_destroy);
    // Cairo requires a flush before its pixels are touched directly, and a mark_dirty after they
    // are written, so that it doesn't go on using stale content.
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    // Cairo picks the stride and gives it in bytes, so the row offset is added to the byte pointer
    // before the cast to 32-bit pixels.
    int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) reinterpret_cast<uint32_t*>(data + y * stride)[x] = img.at(x, y);
    cairo_surface_mark_dirty(s.get());
    return s;
}

// Borrows the surface and copies its pixels out, so the result stays valid after the surface is
// destroyed.
Image fromCairo(cairo_surface_t* s) {
    cairo_surface_flush(s);
    Image img(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) img.at(x, y) = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    return img;
}

// Paints on a cairo copy of the backdrop and reads that copy back; neither argument changes.
Image cairoComposite(const Image& dst, const Image& src, cairo_operator_t op, double opacity) {
    SurfacePtr d = toCairo(dst), s = toCairo(src);
    cairo_t* cr = cairo_create(d.get());
    cairo_set_source_surface(cr, s.get(), 0, 0);
    cairo_set_operator(cr, op);
    if (opacity < 1) cairo_paint_with_alpha(cr, opacity);
    else cairo_paint(cr);
    cairo_destroy(cr);
    return fromCairo(d.get());
}

// The kernels composite in place, so the backdrop is taken by value: callers can reuse theirs for
// the next mode and compare against it afterwards.
Image ours(Image dst, const Image& src, BlendMode mode, double opacity, bool reference) {
    if (reference) scalar::composite(dst.view(), src.cview(), mode, opacity);
    else composite(dst.view(), src.cview(), mode, opacity);
    return dst;
}

TEST(Composite, EveryOpaquePairMatchesCairoExactly) {
    // Red takes every (source, backdrop) pair once; green the same pairs swapped; blue a mix.
    Image src(256, 256), dst(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // At x = 200, y = 10 the source is 0xffc80a82 and the backdrop 0xff0ac8e6: red blends
            // 200 over 10, green 10 over 200. With alpha at 255, premultiplied and plain colour
            // are equal, so any byte is a valid channel.
            src.at(x, y) = 0xff000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x * 7 + y) & 255);
            dst.at(x, y) = 0xff000000u | uint32_t(y) << 16 | uint32_t(x) << 8 | uint32_t((x + 3 * y) & 255);
        }
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(std::string(blendModeName(m.mode)));
        Image expected = cairoComposite(dst, src, m.op, 1.0);
        EXPECT_TRUE(samePixels(expected, ours(dst, src, m.mode, 1.0, true)));
        EXPECT_TRUE(samePixels(expected, ours(dst, src, m.mode, 1.0, false)));
    }
}

TEST(Composite, SemiTransparentPairsWithinOneOfCairo) {
    Image src = randomImage(61, 37, 1, 0), dst = randomImage(61, 37, 2, 0);
    for (const ModeCase& m : kModes)
        for (double opacity : {1.0, 0.6}) {
            SCOPED_TRACE(std::string(blendModeName(m.mode)) + " opacity " + std::to_string(opacity));
            Image expected = cairoComposite(dst, src, m.op, opacity);
            Image reference = ours(dst, src, m.mode, opacity, true);
            EXPECT_TRUE(samePixels(expected, reference, 1));
            // A fully transparent source leaves the backdrop alone in every mode.
            for (int y = 0; y < src.height; ++y)
                for (int x = 0; x < src.width; ++x) {
                    // In premultiplied form a fully transparent pixel is the zero word. These
                    // pixels must equal the backdrop exactly, without the one-step tolerance
                    // allowed above.
                    if (src.at(x, y) != 0) continue;
                    ASSERT_EQ(reference.at(x, y), dst.at(x, y)) << x << ", " << y;
                }
        }
}

TEST(Composite, AddSaturatesEveryChannel) {
    Image src(2, 1), dst(2, 1);
    // Alpha gives 192 + 128 = 320 and red 160 + 112 = 272, both held at 255, while green stays at
    // 224 and blue at 176. The second pixel saturates nowhere, so a carry or clamp leaking between
    // channels or pixels would show.
    src.at(0, 0) = 0xc0a08060u, dst.at(0, 0) = 0x80706050u;  // sums above 255 in alpha and red
    src.at(1, 0) = 0x40201008u, dst.at(1, 0) = 0x30201000u;
    Image out = ours(dst, src, BlendMode::Add, 1.0, false);
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(channel(out.at(x, 0), c), std::min(255u, channel(src.at(x, 0), c) + channel(dst.at(x, 0), c)));
}

TEST(Composite, VectorRowsMatchScalarForEveryMode) {
    for (Isa isa : vectorIsas()) {
        // Has to be a named object, so that it lives through all the widths, modes and opacities
        // below.
        UseIsa use(isa);
        for (int w : kOddWidths)
            for (const ModeCase& m : kModes)
                for (double opacity : {1.0, 0.37}) {
                    SCOPED_TRACE(std::string(isaName(isa)) + " " + std::string(blendModeName(m.mode)) + " width " +
                                 std::to_string(w));
                    // Source and backdrop get different padding and so different strides; a kernel
                    // stepping both by one stride would go wrong from the second row on.
                    Image src = randomImage(w, 5, uint32_t(w), 1), dst = randomImage(w, 5, uint32_t(w + 100), 3);
                    Image expected = ours(dst, src, m.mode, opacity, true);
                    Image actual = ours(dst, src, m.mode, opacity, false);
                    // No tolerance here: vector rows must round exactly as the scalar ones do,
                    // even where cairo may differ by a step.
                    EXPECT_TRUE(samePixels(expected, actual));
                    // The result began as a copy of the backdrop, so its padding must still match;
                    // a vector store running past the row's end would change it.
                    EXPECT_TRUE(paddingKept(dst, actual));
                }
    }
}

}  // namespace
}  // namespace tinta::kernels::testing
