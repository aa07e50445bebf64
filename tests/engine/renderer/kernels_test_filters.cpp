// SPDX-License-Identifier: GPL-3.0-or-later
// Colour matrix, box blur, alpha multiplication and masks against their formulas, and every
// vector row against the scalar one.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "kernels_test_support.h"

namespace tinta::kernels::testing {
namespace {

// ---- colour matrix

uint32_t matrixFormula(uint32_t p, const ColorMatrixFilter& f) {
    double a = channel(p, 3);
    double c[4] = {0, 0, 0, a};  // R, G, B, A unpremultiplied
    for (int k = 0; k < 3; ++k) c[k] = a > 0 ? channel(p, 2 - k) * 255.0 / a : 0.0;
    double out[4];
    for (int k = 0; k < 4; ++k) {
        const double* row = &f.m[size_t(5 * k)];
        double v = row[0] * c[0] + row[1] * c[1] + row[2] * c[2] + row[3] * c[3] + row[4];
        out[k] = std::clamp(v, 0.0, 255.0);
    }
    auto premul = [&](double v) { return uint32_t(std::lround(v * out[3] / 255.0)); };
    return uint32_t(std::lround(out[3])) << 24 | premul(out[0]) << 16 | premul(out[1]) << 8 | premul(out[2]);
}

ColorMatrixFilter matrix(std::array<double, 20> m) { return ColorMatrixFilter{m}; }

struct MatrixCase {
    const char* name;
    ColorMatrixFilter f;
};

const MatrixCase kMatrices[] = {
    {"greyscale", matrix({0.2126, 0.7152, 0.0722, 0, 0, 0.2126, 0.7152, 0.0722, 0, 0, 0.2126, 0.7152, 0.0722, 0, 0,
                          0, 0, 0, 1, 0})},
    {"invert", matrix({-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0})},
    {"offsets", matrix({1, 0, 0, 0, 40, 0, 1, 0, 0, -30, 0, 0, 1, 0, 0.5, 0, 0, 0, 1, 0})},
    {"clamping", matrix({3, -1, -1, 0, -20, -1, 3, -1, 0, 10, -1, -1, 3, 0, 0, 0, 0, 0, 1.5, 0})},
    {"alpha from colour", matrix({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0.3, 0.3, 0.3, 0, 0})},
    {"visible from transparent", matrix({1, 0, 0, 0, 255, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 128})},
};

TEST(ColorMatrix, IdentityKeepsEveryValidPixel) {
    Image img(256, 256);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) img.at(c, a) = c <= a ? uint32_t(a) << 24 | uint32_t(c) << 16 | uint32_t(c / 2) << 8 | uint32_t(a - c) : 0;
    // The identity itself is skipped; these go all the way through the kernel and must still
    // change nothing: a nudged alpha offset takes the round trip through unpremultiplied
    // colour, a nudged colour offset the fixed-point path on premultiplied colour.
    for (int nudged : {19, 4}) {
        ColorMatrixFilter id;
        id.m[size_t(nudged)] = 1e-6;
        ASSERT_FALSE(id.isIdentity());
        for (bool reference : {true, false}) {
            Image out = img;
            if (reference) scalar::colorMatrix(out.view(), id);
            else colorMatrix(out.view(), id);
            EXPECT_TRUE(samePixels(img, out)) << "offset " << nudged << (reference ? " reference" : "");
        }
    }
}

// Matrices that keep alpha, as colour adjustments and presets do, with and without colour
// rows that read alpha, up to and past what fits 16-bit fixed point.
const MatrixCase kAlphaKeeping[] = {
    {"warm tone", matrix({0.9, 0.3, 0.1, 0, 12, 0.2, 0.8, 0.1, 0, 4, 0.1, 0.2, 0.6, 0, -8, 0, 0, 0, 1, 0})},
    {"saturation 3", matrix({2.36, -1.43, -0.14, 0, 0, -0.64, 2.57, -0.14, 0, 0, -0.64, -1.43, 3.07, 0, 0,
                             0, 0, 0, 1, 0})},
    {"contrast 4 about grey", matrix({4, 0, 0, 0, -382.5, 0, 4, 0, 0, -382.5, 0, 0, 4, 0, -382.5, 0, 0, 0, 1, 0})},
    {"colour from alpha", matrix({0.5, 0, 0, 0.5, -20, 0, 1, 0, -0.3, 60, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0})},
    {"full offsets", matrix({1, 0, 0, 0, 255, 0, 1, 0, 0, -255, 0, 0, 0.3, 0, 100.5, 0, 0, 0, 1, 0})},
    {"tiny weights", matrix({0.01, 0.003, 0, 0, 0, 0, 0.02, 0, 0, 0.4, 0, 0, 0.005, 0, 0, 0, 0, 0, 1, 0})},
    {"too strong for 16 bits", matrix({20, -9, -9, 0, 0, -9, 20, -9, 0, 0, -9, -9, 20, 0, 0, 0, 0, 0, 1, 0})},
};

TEST(ColorMatrix, AlphaKeepingMatricesStayWithinAStepOfTheReference) {
    // Rounding may differ by one step of 255, and only near halves, so seldom; alpha is never
    // touched and colour never exceeds it. Every vector instruction set, every remainder of a
    // block of pixels.
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (const MatrixCase& m : kAlphaKeeping) {
            int differing = 0, values = 0;
            for (int w : {1, 7, 15, 17, 31, 67, 200}) {
                SCOPED_TRACE(std::string(isaName(isa)) + " " + m.name + " width " + std::to_string(w));
                Image img = randomImage(w, 9, uint32_t(300 + w)), reference = img, actual = img;
                scalar::colorMatrix(reference.view(), m.f);
                colorMatrix(actual.view(), m.f);
                EXPECT_TRUE(samePixels(reference, actual, 1));
                EXPECT_TRUE(paddingKept(img, actual));
                for (int y = 0; y < img.height; ++y)
                    for (int x = 0; x < w; ++x) {
                        uint32_t p = actual.at(x, y), a = channel(p, 3);
                        ASSERT_EQ(a, channel(img.at(x, y), 3)) << x << "," << y;
                        ASSERT_LE(std::max({channel(p, 0), channel(p, 1), channel(p, 2)}), a) << x << "," << y;
                        for (int c = 0; c < 3; ++c) differing += channel(p, c) != channel(reference.at(x, y), c);
                        values += 3;
                    }
            }
            EXPECT_LT(differing * 20, values) << isaName(isa) << " " << m.name << ": " << differing << " of " << values;
        }
    }
}

TEST(ColorMatrix, KnownMatricesFollowTheFormula) {
    Image img = randomImage(45, 23, 7);
    for (const MatrixCase& m : kMatrices) {
        SCOPED_TRACE(m.name);
        Image expected = img;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) expected.at(x, y) = matrixFormula(img.at(x, y), m.f);
        Image reference = img, actual = img;
        scalar::colorMatrix(reference.view(), m.f);
        colorMatrix(actual.view(), m.f);
        EXPECT_TRUE(samePixels(expected, reference, 1));
        EXPECT_TRUE(samePixels(expected, actual, 1));
        EXPECT_TRUE(paddingKept(img, actual));
    }
}

TEST(ColorMatrix, TransparentPixelsAreTransparentBlackToTheMatrix) {
    Image img(3, 1, 0);
    ColorMatrixFilter f = kMatrices[5].f;  // red offset 255, alpha offset 128
    colorMatrix(img.view(), f);
    uint32_t expected = matrixFormula(0, f);
    EXPECT_EQ(channel(expected, 3), 128u);
    EXPECT_EQ(channel(expected, 2), 128u);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(img.at(x, 0), expected);
}

// ---- box blur

int lean(int width, int pass) { return width % 2 ? (width - 1) / 2 : (pass % 2 == 0 ? width / 2 : width / 2 - 1); }

// Direct window sums, one axis at a time, without running sums.
Image naiveBlur(Image img, int wx, int wy, int passes) {
    auto axis = [&](int width, int pass, bool horizontal) {
        if (width < 2) return;
        Image out = img;
        int n = horizontal ? img.width : img.height;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                int pos = horizontal ? x : y;
                uint32_t v = 0;
                for (int c = 0; c < 4; ++c) {
                    uint32_t sum = 0;
                    for (int k = pos - lean(width, pass); k < pos - lean(width, pass) + width; ++k)
                        if (k >= 0 && k < n) sum += channel(horizontal ? img.at(k, y) : img.at(x, k), c);
                    v |= ((sum + uint32_t(width / 2)) / uint32_t(width)) << (8 * c);
                }
                out.at(x, y) = v;
            }
        img = out;
    };
    for (int p = 0; p < passes; ++p) {
        axis(wx, p, true);
        axis(wy, p, false);
    }
    return img;
}

TEST(BoxBlur, MatchesDirectWindowSums) {
    Image img = randomImage(71, 53, 11);
    for (int wx : {0, 1, 5, 60})
        for (int wy : {0, 1, 5, 60})
            for (int passes : {1, 2}) {
                SCOPED_TRACE("widths " + std::to_string(wx) + "x" + std::to_string(wy) + " passes " + std::to_string(passes));
                Image expected = naiveBlur(img, wx, wy, passes);
                Image reference = img, actual = img;
                scalar::boxBlur(reference.view(), wx, wy, passes);
                boxBlur(actual.view(), wx, wy, passes);
                EXPECT_TRUE(samePixels(expected, reference));
                EXPECT_TRUE(samePixels(expected, actual));
                EXPECT_TRUE(paddingKept(img, actual));
            }
}

TEST(BoxBlur, WidthsRoundToWholePixels) {
    Image img = randomImage(20, 9, 3);
    Image rounded = img, exact = img;
    boxBlur(rounded.view(), 4.6, 2.4, 1);
    boxBlur(exact.view(), 5, 2, 1);
    EXPECT_TRUE(samePixels(exact, rounded));
}

// How far the blur of a centred opaque square reaches on each side of it.
struct Spread {
    int left, right, up, down;
};
Spread spreadOfSquare(int width, int passes) {
    // Wide enough that the faint tail of one axis still rounds above zero after the other.
    const int side = std::max(5, width / 2 + 1), size = 160, lo = 60, hi = lo + side - 1;
    Image img(size, size);
    for (int y = lo; y <= hi; ++y)
        for (int x = lo; x <= hi; ++x) img.at(x, y) = 0xffffffffu;
    boxBlur(img.view(), width, width, passes);
    auto reach = [&](std::function<uint32_t(int)> at, int edge, int dir) {
        int d = 0;
        while (edge + dir * (d + 1) >= 0 && edge + dir * (d + 1) < size && at(edge + dir * (d + 1)) != 0) ++d;
        return d;
    };
    const int mid = (lo + hi) / 2;
    auto row = [&](int x) { return img.at(x, mid); };
    auto col = [&](int y) { return img.at(mid, y); };
    return {reach(row, lo, -1), reach(row, hi, 1), reach(col, lo, -1), reach(col, hi, 1)};
}

TEST(BoxBlur, SpreadPastAnOpaqueSquareIsTheReach) {
    struct Case {
        int width, passes;
        bool symmetric;
    };
    // Even widths lean one way on a single pass; two passes lean both ways and even out.
    for (Case c : {Case{5, 1, true}, Case{5, 2, true}, Case{6, 1, false}, Case{6, 2, true}, Case{4, 3, false},
                   Case{60, 1, false}}) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " passes " + std::to_string(c.passes));
        Spread s = spreadOfSquare(c.width, c.passes);
        int reach = blurReach(c.width, c.passes);
        EXPECT_EQ(s.right, reach);
        EXPECT_EQ(s.down, reach);
        EXPECT_EQ(s.left, c.symmetric ? reach : reach - 1);
        EXPECT_EQ(s.up, s.left);
    }
    EXPECT_EQ(blurReach(1, 3), 0);
    EXPECT_EQ(blurReach(0.4, 1), 0);
}

TEST(BoxBlur, VectorRowsMatchScalarForEveryWidth) {
    // Every width the 16-bit vector path takes, and beyond it, on a worst-case bright image
    // wide enough for the rows' split prefix sums (odd, so the quarters leave a remainder).
    Image img = randomImage(135, 21, 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < img.width; ++x) img.at(x, y) = 0xffffffffu;
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (int width = 2; width <= 300; width += width < 40 ? 1 : 13) {
            SCOPED_TRACE(std::string(isaName(isa)) + " width " + std::to_string(width));
            Image reference = img, actual = img;
            scalar::boxBlur(reference.view(), width, width / 2 + 1, 2);
            boxBlur(actual.view(), width, width / 2 + 1, 2);
            ASSERT_TRUE(samePixels(reference, actual));
        }
        for (int w : kOddWidths) {
            Image small = randomImage(w, 7, uint32_t(w)), reference = small, actual = small;
            scalar::boxBlur(reference.view(), 3, 4, 2);
            boxBlur(actual.view(), 3, 4, 2);
            EXPECT_TRUE(samePixels(reference, actual)) << isaName(isa) << " width " << w;
            EXPECT_TRUE(paddingKept(small, actual));
        }
    }
}

TEST(BoxBlur, VectorBlurEqualsReferenceOnAnyShape) {
    // Heights that leave every remainder of the groups of rows the rows go in, tall enough for
    // the ring of rows to wrap round many times; widths from none to past the image, the two
    // axes alike and apart; one to three passes. Random pixels, transparent and half
    // transparent among them. The vector blur rounds exactly as the reference does.
    struct Shape {
        int w, h;
    };
    const Shape shapes[] = {{1, 1}, {2, 9}, {13, 3}, {37, 23}, {70, 150}, {9, 61}};
    const int widths[] = {0, 1, 2, 3, 4, 7, 12, 31, 60, 257};
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (Shape sh : shapes) {
            const Image img = randomImage(sh.w, sh.h, uint32_t(77 + sh.w * 3 + sh.h));
            auto check = [&](int wx, int wy, int passes) {
                Image reference = img, actual = img;
                scalar::boxBlur(reference.view(), wx, wy, passes);
                boxBlur(actual.view(), wx, wy, passes);
                EXPECT_TRUE(samePixels(reference, actual))
                    << isaName(isa) << " " << sh.w << "x" << sh.h << " widths " << wx << "x" << wy << " passes " << passes;
                EXPECT_TRUE(paddingKept(img, actual));
            };
            for (int width : widths)
                for (int passes : {1, 2}) check(width, width, passes);
            const int past = sh.w + sh.h + 5;  // more than either side
            for (auto [wx, wy] : {std::pair{5, 0}, {0, 6}, {3, 12}, {60, 7}, {past, 2}, {4, past}}) check(wx, wy, 3);
        }
    }
}

TEST(BoxBlur, VectorBlurEqualsReferenceWhereverItsRowsStart) {
    // Rows a multiple of 64 bytes apart, starting at each pixel of a cache line in turn: the
    // vector rows line their blocks up with the lines (and the ring's rows with the surface's),
    // taking the pixels before and after them apart. Nothing outside the surface may change.
    const int w = 100, h = 40;
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (int offset = 0; offset < 16; ++offset) {
            const Image img = randomImage(112, h, uint32_t(300 + offset), 16);
            for (auto [width, passes] : {std::pair{60, 2}, {7, 1}}) {
                Image reference = img, actual = img;
                scalar::boxBlur({reference.pixels.data() + offset, w, h, reference.stride}, width, width, passes);
                boxBlur({actual.pixels.data() + offset, w, h, actual.stride}, width, width, passes);
                EXPECT_TRUE(reference.pixels == actual.pixels)
                    << isaName(isa) << " offset " << offset << " width " << width << ": "
                    << samePixels(reference, actual).message();
            }
        }
    }
}

// ---- alpha

uint32_t alphaFormula(uint32_t p, double f) {
    double a = channel(p, 3);
    uint32_t out = 0;
    if (f <= 1) {
        for (int c = 0; c < 4; ++c) out |= uint32_t(std::lround(channel(p, c) * f)) << (8 * c);
        return out;
    }
    double na = std::min(255.0, std::round(a * f));
    for (int c = 0; c < 3; ++c) out |= uint32_t(a > 0 ? std::lround(channel(p, c) * na / a) : 0) << (8 * c);
    return out | uint32_t(na) << 24;
}

TEST(MultiplyAlpha, FollowsTheFormulaBelowAndAboveOne) {
    Image img = randomImage(33, 17, 21);
    for (double f : {0.0, 0.25, 0.5, 0.999, 1.5, 2.0, 4.0, 300.0}) {
        SCOPED_TRACE("factor " + std::to_string(f));
        Image expected = img, reference = img, actual = img;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) expected.at(x, y) = alphaFormula(img.at(x, y), f);
        scalar::multiplyAlpha(reference.view(), f);
        multiplyAlpha(actual.view(), f);
        EXPECT_TRUE(samePixels(expected, reference, 1));
        EXPECT_TRUE(samePixels(expected, actual, 1));
    }
}

TEST(MultiplyAlpha, FactorsAboveOneMakeSoftEdgesOpaqueKeepingTheirColour) {
    // A soft edge: alpha falling off, colour a fixed share of alpha.
    Image edge(64, 1);
    for (int x = 0; x < 64; ++x) {
        uint32_t a = uint32_t(4 * x + 3);
        edge.at(x, 0) = a << 24 | (a * 3 / 4) << 16 | (a / 2) << 8 | (a / 4);
    }
    Image out = edge;
    multiplyAlpha(out.view(), 3.0);
    for (int x = 0; x < 64; ++x) {
        uint32_t before = edge.at(x, 0), after = out.at(x, 0);
        double a0 = channel(before, 3), a1 = channel(after, 3);
        EXPECT_EQ(a1, std::min(255.0, a0 * 3));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(channel(after, c) / a1, channel(before, c) / a0, 0.5 / a1 + 0.5 / a0) << x;
    }
}

// ---- masks

TEST(ApplyMask, ScalesByTheMaskAlpha) {
    Image img = randomImage(29, 11, 31), mask = randomImage(29, 11, 32);
    Image expected = img, reference = img, actual = img;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint32_t v = 0, m = channel(mask.at(x, y), 3);
            for (int c = 0; c < 4; ++c) v |= uint32_t(std::lround(channel(img.at(x, y), c) * m / 255.0)) << (8 * c);
            expected.at(x, y) = v;
        }
    scalar::applyMask(reference.view(), mask.cview());
    applyMask(actual.view(), mask.cview());
    EXPECT_TRUE(samePixels(expected, reference));
    EXPECT_TRUE(samePixels(expected, actual));
}

// ---- every row kernel, vector against scalar

TEST(PixelKernels, VectorRowsMatchScalarOnRandomRows) {
    struct Kernel {
        const char* name;
        std::function<void(Image&, bool)> run;
    };
    const Image mask = randomImage(80, 6, 99);
    const std::vector<Kernel> kernels = {
        {"colour matrix", [](Image& i, bool ref) { (ref ? scalar::colorMatrix : colorMatrix)(i.view(), kMatrices[3].f); }},
        {"colour matrix, transparent made visible",
         [](Image& i, bool ref) { (ref ? scalar::colorMatrix : colorMatrix)(i.view(), kMatrices[5].f); }},
        {"alpha x0.6", [](Image& i, bool ref) { (ref ? scalar::multiplyAlpha : multiplyAlpha)(i.view(), 0.6); }},
        {"alpha x2.7", [](Image& i, bool ref) { (ref ? scalar::multiplyAlpha : multiplyAlpha)(i.view(), 2.7); }},
        // Products far past 255 (and past 2^22, where a float's rounding tricks stop being exact)
        // must still clamp to opaque.
        {"alpha x40000", [](Image& i, bool ref) { (ref ? scalar::multiplyAlpha : multiplyAlpha)(i.view(), 40000); }},
        {"alpha x3e9", [](Image& i, bool ref) { (ref ? scalar::multiplyAlpha : multiplyAlpha)(i.view(), 3e9); }},
        {"mask", [&](Image& i, bool ref) {
             ConstSurfaceView m{mask.pixels.data(), i.width, i.height, mask.stride};
             (ref ? scalar::applyMask : applyMask)(i.view(), m);
         }},
    };
    for (Isa isa : vectorIsas()) {
        UseIsa use(isa);
        for (const Kernel& k : kernels)
            for (int w : kOddWidths) {
                Image img = randomImage(w, 6, uint32_t(1000 + w)), reference = img, actual = img;
                k.run(reference, true);
                k.run(actual, false);
                EXPECT_TRUE(samePixels(reference, actual)) << isaName(isa) << " " << k.name << " width " << w;
                EXPECT_TRUE(paddingKept(img, actual)) << k.name;
            }
    }
}

TEST(Fill, SetsEveryPixelAndNoPadding) {
    Image img = randomImage(13, 4, 2), before = img;
    fill(img.view(), 0x80402010u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 13; ++x) EXPECT_EQ(img.at(x, y), 0x80402010u);
    EXPECT_TRUE(paddingKept(before, img));
}

}  // namespace
}  // namespace tinta::kernels::testing
