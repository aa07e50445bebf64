// Halving for mip chains and bilinear drawing of bitmaps.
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

TEST(DrawImage, VectorRowsMatchScalarUnderRotationAndScale) {
    Image src = randomImage(53, 41, 47);
    const Affine maps[] = {
        Affine::translate(26, 20) * Affine::rotateDegrees(30) * Affine::translate(-30, -25),
        Affine::translate(3.3, -2.7) * Affine::scale(0.61, 0.73),
        Affine::translate(40, 5) * Affine::rotateDegrees(-97) * Affine::scale(3.1, 2.2),
        Affine::translate(0.25, 0.75),
    };
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (const Affine& m : maps)
            for (int w : kOddWidths)
                for (double opacity : {1.0, 0.45}) {
                    Image backdrop = randomImage(w, 29, uint32_t(w));
                    Image expected = drawn(backdrop, src, m, opacity, true);
                    Image actual = drawn(backdrop, src, m, opacity, false);
                    EXPECT_TRUE(samePixels(expected, actual)) << isaName(isa) << " width " << w;
                    EXPECT_TRUE(paddingKept(backdrop, actual));
                }
    }
}

}  // namespace
}  // namespace tinta::kernels::testing
