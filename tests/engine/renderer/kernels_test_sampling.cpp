// SPDX-License-Identifier: GPL-3.0-or-later
// Halving for mip chains and bilinear drawing of bitmaps.
#include <algorithm>
#include <cmath>

#include "kernels_test_support.h"

namespace tinta::kernels::testing {
namespace {

// The rounded mean of the 2x2 block, the last odd column or row taken twice.
Image areaAverage(const Image& src) {
    Image out((src.width + 1) / 2, (src.height + 1) / 2);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int xs[2] = {2 * x, std::min(2 * x + 1, src.width - 1)}, ys[2] = {2 * y, std::min(2 * y + 1, src.height - 1)};
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c) {
                uint32_t sum = 0;
                for (int j : ys)
                    for (int i : xs) sum += channel(src.at(i, j), c);
                v |= ((sum + 2) / 4) << (8 * c);
            }
            out.at(x, y) = v;
        }
    return out;
}

Image halve(const Image& src, bool reference) {
    Image out((src.width + 1) / 2, (src.height + 1) / 2, 0x12345678u, 2);
    if (reference) scalar::downsample2x(src.cview(), out.view());
    else downsample2x(src.cview(), out.view());
    EXPECT_TRUE(paddingKept(Image((src.width + 1) / 2, (src.height + 1) / 2, 0x12345678u, 2), out));
    return out;
}

TEST(Downsample2x, FinePatternBecomesItsMean) {
    // A one-pixel checkerboard of opaque black and white turns into one flat grey.
    Image checker(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) checker.at(x, y) = (x + y) % 2 ? 0xffffffffu : 0xff000000u;
    for (bool reference : {true, false}) {
        Image out = halve(checker, reference);
        EXPECT_TRUE(samePixels(areaAverage(checker), out));
        for (int c = 0; c < 3; ++c) EXPECT_EQ(channel(out.at(5, 7), c), (2 * 255 + 2) / 4u);
    }
}

TEST(Downsample2x, OddSizesAverageTheLastColumnAndRowWithThemselves) {
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (int w : kOddWidths)
            for (int h : {1, 2, 5}) {
                Image src = randomImage(w, h, uint32_t(w * 10 + h));
                Image expected = areaAverage(src);
                EXPECT_TRUE(samePixels(expected, halve(src, true))) << w << "x" << h;
                EXPECT_TRUE(samePixels(expected, halve(src, false))) << isaName(isa) << " " << w << "x" << h;
            }
    }
}

Image drawn(Image dst, const Image& src, const Affine& dstToSrc, double opacity, bool reference,
            PixelRect clip = {0, 0, 1 << 20, 1 << 20}) {
    if (reference) scalar::drawImage(dst.view(), clip, src.cview(), dstToSrc, opacity);
    else drawImage(dst.view(), clip, src.cview(), dstToSrc, opacity);
    return dst;
}

TEST(DrawImage, IdentityCopiesAndCompositesSourceOver) {
    Image src = randomImage(37, 23, 41), backdrop = randomImage(37, 23, 42);
    for (bool reference : {true, false}) {
        EXPECT_TRUE(samePixels(src, drawn(Image(37, 23), src, Affine{}, 1.0, reference)));
        Image over = backdrop;
        composite(over.view(), src.cview(), BlendMode::Normal);
        EXPECT_TRUE(samePixels(over, drawn(backdrop, src, Affine{}, 1.0, reference)));
    }
}

TEST(DrawImage, HalfPixelShiftAveragesNeighboursAndFadesAtTheEdge) {
    Image src = randomImage(19, 13, 43);
    struct Case {
        double dx, dy;
    };
    for (Case t : {Case{0.5, 0}, Case{0, 0.5}, Case{0.5, 0.5}, Case{-0.5, 0}}) {
        // Destination pixel x samples halfway between source pixels x + floor(dx) and the next.
        Image expected(19, 13);
        auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < 19 && y < 13 ? src.at(x, y) : 0u; };
        int ox = int(std::floor(t.dx)), oy = int(std::floor(t.dy));
        int nx = t.dx != std::floor(t.dx) ? 1 : 0, ny = t.dy != std::floor(t.dy) ? 1 : 0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 19; ++x) {
                uint32_t v = 0;
                for (int c = 0; c < 4; ++c) {
                    uint32_t sum = 0;
                    for (int j = 0; j <= ny; ++j)
                        for (int i = 0; i <= nx; ++i) sum += channel(at(x + ox + i, y + oy + j), c);
                    int taps = (nx + 1) * (ny + 1);
                    v |= ((sum + uint32_t(taps / 2)) / uint32_t(taps)) << (8 * c);
                }
                expected.at(x, y) = v;
            }
        for (bool reference : {true, false}) {
            Image out = drawn(Image(19, 13), src, Affine::translate(t.dx, t.dy), 1.0, reference);
            EXPECT_TRUE(samePixels(expected, out)) << t.dx << ", " << t.dy;
        }
    }
}

TEST(DrawImage, TwofoldDownscaleIsTheAreaAverage) {
    Image src = randomImage(64, 40, 44);
    for (bool reference : {true, false})
        EXPECT_TRUE(samePixels(areaAverage(src), drawn(Image(32, 20), src, Affine::scale(2, 2), 1.0, reference), 1));
}

TEST(DrawImage, StaysInsideTheClipAndLeavesUncoveredPixels) {
    Image src = randomImage(20, 20, 45), backdrop = randomImage(50, 40, 46);
    PixelRect clip{5, 3, 31, 29};
    // Source 20x20 placed at (10, 10): the clip cuts off its bottom row.
    Image expected = backdrop;
    SurfaceView covered{&expected.at(10, 10), 20, 19, expected.stride};
    ConstSurfaceView visible{src.pixels.data(), 20, 19, src.stride};
    composite(covered, visible, BlendMode::Normal);
    for (bool reference : {true, false})
        EXPECT_TRUE(samePixels(expected, drawn(backdrop, src, Affine::translate(-10, -10), 1.0, reference, clip)));
}

// The vector rows take the samples whose four taps lie inside the bitmap several at a time
// (the last few of a span as one block with the spare lanes held inside) and the rest one by
// one. The maps put that boundary at every lane, step backwards and sideways, stand still
// along a row, read across rows of a bitmap large enough to be fetched ahead, and magnify.
TEST(DrawImage, VectorRowsMatchScalarUnderRotationAndScale) {
    struct Case {
        const char* name;
        Affine dstToSrc;
    };
    const Case cases[] = {
        {"rotated", Affine::translate(26, 20) * Affine::rotateDegrees(30) * Affine::translate(-30, -25)},
        {"scaled", Affine::translate(3.3, -2.7) * Affine::scale(0.61, 0.73)},
        {"turned and enlarged", Affine::translate(40, 5) * Affine::rotateDegrees(-97) * Affine::scale(3.1, 2.2)},
        {"shifted", Affine::translate(0.25, 0.75)},
        {"mirrored", Affine::translate(50.4, 0.3) * Affine::scale(-0.9, 1.0)},
        {"upside down", Affine::translate(-3.1, 40.2) * Affine::scale(1.0, -1.3)},
        {"quarter turn", Affine::translate(0.5, 30.5) * Affine::rotateDegrees(90)},
        {"magnified", Affine::translate(1.7, 2.9) * Affine::scale(0.07, 0.11)},
        {"reduced", Affine::translate(-5.2, -1.4) * Affine::scale(2.9, 1.7)},
    };
    Image small = randomImage(53, 41, 47);
    // Over 1 MB: the rows then fetch ahead across the bitmap's rows.
    Image large = randomImage(600, 500, 48, 5);
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (const Case& c : cases)
            for (const Image* src : {&small, &large})
                for (int w : kOddWidths)
                    for (double opacity : {1.0, 0.45}) {
                        const Affine m = src == &large ? Affine::translate(280, 230) * c.dstToSrc : c.dstToSrc;
                        Image backdrop = randomImage(w, 29, uint32_t(w));
                        Image expected = drawn(backdrop, *src, m, opacity, true);
                        Image actual = drawn(backdrop, *src, m, opacity, false);
                        EXPECT_TRUE(samePixels(expected, actual))
                            << isaName(isa) << " " << c.name << " width " << w << " source " << src->width;
                        EXPECT_TRUE(paddingKept(backdrop, actual));
                    }
    }
}

// Every start and length of the span inside the bitmap, against the scalar row: the first
// sample inside moves across all lanes of a block and the span ends at every remainder.
TEST(DrawImage, VectorRowsMatchScalarWhereverTheBitmapStarts) {
    Image src = randomImage(40, 6, 49);
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (int shift = 0; shift < 10; ++shift)
            for (int width : {9, 16, 17, 23, 24, 25}) {
                // The bitmap scaled to `width` pixels, starting `shift` pixels into the row.
                const double s = 40.0 / width;
                const Affine m = Affine::scale(s, 1.0) * Affine::translate(-shift - 0.3, 0.4);
                Image backdrop = randomImage(48, 8, uint32_t(shift * 31 + width));
                EXPECT_TRUE(samePixels(drawn(backdrop, src, m, 1.0, true), drawn(backdrop, src, m, 1.0, false)))
                    << isaName(isa) << " shift " << shift << " width " << width;
            }
    }
}

// Bitmaps too wide for 32-bit sample coordinates, or only one pixel high or wide, are drawn
// one sample at a time; they must still match the scalar row.
TEST(DrawImage, VectorRowsMatchScalarOnVeryWideAndThinBitmaps) {
    struct Case {
        int w, h;
        Affine dstToSrc;
    };
    const Case cases[] = {
        {33000, 3, Affine::translate(32950.3, 0.2) * Affine::scale(1.3, 0.1)},
        {1, 40, Affine::translate(-3.6, 0.7) * Affine::scale(0.2, 1.1)},
        {40, 1, Affine::translate(0.3, -4.5) * Affine::rotateDegrees(3)},
    };
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (const Case& c : cases) {
            Image src = randomImage(c.w, c.h, uint32_t(c.w + c.h), 1);
            Image backdrop = randomImage(67, 11, 50);
            EXPECT_TRUE(samePixels(drawn(backdrop, src, c.dstToSrc, 0.8, true), drawn(backdrop, src, c.dstToSrc, 0.8, false)))
                << isaName(isa) << " " << c.w << "x" << c.h;
        }
    }
}


// ---- enlarging by whole factors

// Bilinear sampling at ((i + offX + 0.5) / f - 0.5, ...) with edges clamped, in doubles.
Image enlargedExactly(const Image& src, int w, int h, int f, int offX, int offY) {
    Image out(w, h);
    auto coord = [f](int i, int off, int size, int& at, double& t) {
        double u = std::clamp((i + off + 0.5) / f - 0.5, 0.0, double(size - 1));
        at = std::min(int(u), std::max(0, size - 2));
        t = u - at;
    };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int x, y;
            double tx, ty;
            coord(i, offX, src.width, x, tx);
            coord(j, offY, src.height, y, ty);
            int x1 = std::min(x + 1, src.width - 1), y1 = std::min(y + 1, src.height - 1);
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c) {
                double top = channel(src.at(x, y), c) * (1 - tx) + channel(src.at(x1, y), c) * tx;
                double bottom = channel(src.at(x, y1), c) * (1 - tx) + channel(src.at(x1, y1), c) * tx;
                v |= uint32_t(std::lround(top * (1 - ty) + bottom * ty)) << (8 * c);
            }
            out.at(i, j) = v;
        }
    return out;
}

Image enlarged(const Image& src, int w, int h, int f, int offX, int offY, bool reference) {
    Image out(w, h, 0x12345678u, 3);
    if (reference) scalar::upsample(src.cview(), out.view(), f, offX, offY);
    else upsample(src.cview(), out.view(), f, offX, offY);
    EXPECT_TRUE(paddingKept(Image(w, h, 0x12345678u, 3), out));
    return out;
}

struct EnlargeCase {
    int srcW, srcH, factor, offX, offY, w, h;
};
// Whole images, parts starting inside them, edges past the source on every side, sources one
// pixel wide or high, and widths that leave every remainder after a vector block.
const EnlargeCase kEnlargeCases[] = {
    {20, 12, 2, 0, 0, 40, 24}, {20, 12, 4, 0, 0, 80, 48}, {17, 9, 8, 0, 0, 136, 72},
    {31, 7, 4, 5, 3, 67, 13},  {31, 7, 4, -9, -6, 150, 40}, {9, 5, 3, 1, 2, 33, 16},
    {1, 6, 4, 0, 0, 13, 24},   {6, 1, 2, 1, 0, 13, 3},      {1, 1, 4, -2, -2, 9, 9},
    {40, 3, 2, 3, 1, 77, 5},
};

TEST(Upsample, FollowsTheBilinearFormula) {
    for (const EnlargeCase& c : kEnlargeCases) {
        Image src = randomImage(c.srcW, c.srcH, uint32_t(c.srcW * 7 + c.factor));
        Image want = enlargedExactly(src, c.w, c.h, c.factor, c.offX, c.offY);
        // Weights in 1/256 steps and one rounding per blend.
        EXPECT_TRUE(samePixels(want, enlarged(src, c.w, c.h, c.factor, c.offX, c.offY, true), 2))
            << c.srcW << "x" << c.srcH << " factor " << c.factor;
    }
}

TEST(Upsample, VectorRowsMatchScalar) {
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (const EnlargeCase& c : kEnlargeCases) {
            Image src = randomImage(c.srcW, c.srcH, uint32_t(c.srcW * 7 + c.factor));
            EXPECT_TRUE(samePixels(enlarged(src, c.w, c.h, c.factor, c.offX, c.offY, true),
                                   enlarged(src, c.w, c.h, c.factor, c.offX, c.offY, false)))
                << isaName(isa) << " " << c.srcW << "x" << c.srcH << " factor " << c.factor << " at " << c.offX;
        }
    }
}

// Enlarging band by band, each with its own offsets, gives the image enlarged at once.
TEST(Upsample, BandsJoinIntoTheWhole) {
    Image src = randomImage(23, 19, 51);
    const int f = 4, w = 23 * f, h = 19 * f;
    Image whole = enlarged(src, w, h, f, 0, 0, false);
    Image joined(w, h);
    for (int y = 0; y < h; y += 13) {
        const int rows = std::min(13, h - y);
        SurfaceView band{&joined.at(0, y), w, rows, joined.stride};
        upsample(src.cview(), band, f, 0, y);
    }
    EXPECT_TRUE(samePixels(whole, joined));
}

}  // namespace
}  // namespace tinta::kernels::testing
