// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "screens/color_adjustment.h"

namespace tinta::app {
namespace {

// Checks the colour matrices from ColorAdjustment by running plain RGB values through them on the
// CPU and comparing the results with arithmetic worked out here. Most tests call the static build
// with saturation, brightness, contrast and hue, in that order, then pass the matrix to applyTo.
// Results stay unclamped doubles, so linear relations hold even where a channel leaves 0 to 255.
struct Rgb {
    double r, g, b;
};

// The matrix on an unpremultiplied opaque colour, unclamped.
Rgb applyTo(const ColorAdjustment::Matrix& m, Rgb c, double* alpha = nullptr) {
    // Each row holds five coefficients: r, g, b, alpha and a constant. Alpha is fixed at 255, and
    // the constant is added unscaled, so it is in 0 to 255 units.
    auto row = [&](int i) { return m[i * 5] * c.r + m[i * 5 + 1] * c.g + m[i * 5 + 2] * c.b + m[i * 5 + 3] * 255 + m[i * 5 + 4]; };
    if (alpha) *alpha = row(3);
    return {row(0), row(1), row(2)};
}

// The weights sum to 1, so a grey's luma is its own channel value.
double luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

const Rgb kColours[] = {{200, 40, 30}, {20, 180, 90}, {60, 70, 230}, {128, 128, 128}, {250, 240, 10}, {0, 0, 0}};

TEST(ColorAdjustment, AllZeroIsExactlyTheIdentity) {
    ColorAdjustment a;
    EXPECT_TRUE(ColorMatrixFilter{a.matrix()}.isIdentity());
    // Going away from zero and back must leave no rounding residue in the filter.
    a.setHue(30);
    a.setHue(0);
    EXPECT_TRUE(a.filter().isIdentity());
}

TEST(ColorAdjustment, AlphaIsNeverTouched) {
    for (auto in : {std::array<double, 4>{-100, -100, -100, -100}, {100, 100, 100, 100}, {37, -12, 55, -80}}) {
        auto m = ColorAdjustment::build(in[0], in[1], in[2], in[3]);
        // Indices 15 to 19 are the alpha row; exact equality means no colour leaks into alpha.
        EXPECT_EQ((std::array<double, 5>{m[15], m[16], m[17], m[18], m[19]}), (std::array<double, 5>{0, 0, 0, 1, 0}));
    }
}

TEST(ColorAdjustment, SaturationMixesWithTheLumaGrey) {
    for (Rgb c : kColours) {
        Rgb grey = applyTo(ColorAdjustment::build(-100, 0, 0, 0), c);
        EXPECT_NEAR(grey.r, luma(c), 1e-9);
        EXPECT_NEAR(grey.g, luma(c), 1e-9);
        EXPECT_NEAR(grey.b, luma(c), 1e-9);
        // +100 doubles the distance from the grey; the grey itself stays.
        Rgb vivid = applyTo(ColorAdjustment::build(100, 0, 0, 0), c);
        // For {200, 40, 30} luma is 86.7, so red becomes 86.7 + 2 * 113.3 = 313.3, which clamping
        // would spoil.
        EXPECT_NEAR(vivid.r - luma(c), 2 * (c.r - luma(c)), 1e-9);
        EXPECT_NEAR(luma(vivid), luma(c), 1e-9);
    }
}

TEST(ColorAdjustment, BrightnessShiftsAndContrastSpreadsAboutMidGrey) {
    Rgb c{100, 150, 200};
    Rgb up = applyTo(ColorAdjustment::build(0, 40, 0, 0), c);
    Rgb down = applyTo(ColorAdjustment::build(0, -40, 0, 0), c);
    EXPECT_GT(up.r, c.r);
    EXPECT_NEAR(up.r - c.r, up.b - c.b, 1e-9);  // the same shift on every channel
    EXPECT_NEAR(up.r - c.r, c.r - down.r, 1e-9);

    Rgb mid = applyTo(ColorAdjustment::build(0, 0, 60, 0), {127.5, 127.5, 127.5});
    EXPECT_NEAR(mid.r, 127.5, 1e-9);
    Rgb a = applyTo(ColorAdjustment::build(0, 0, 60, 0), {100, 100, 100});
    Rgb b = applyTo(ColorAdjustment::build(0, 0, 60, 0), {150, 150, 150});
    // Contrast 60 scales by 1.6 about 127.5: 100 goes to 83.5 and 150 to 163.5, 80 apart.
    EXPECT_NEAR(b.r - a.r, 1.6 * 50, 1e-9);
    Rgb flat = applyTo(ColorAdjustment::build(0, 0, -100, 0), c);
    EXPECT_NEAR(flat.r, 127.5, 1e-9);
    EXPECT_NEAR(flat.b, 127.5, 1e-9);
}

TEST(ColorAdjustment, HueTurnsColoursAndKeepsTheirLightness) {
    for (double hue : {-100.0, -33.0, 20.0, 50.0, 100.0}) {
        auto m = ColorAdjustment::build(0, 0, 0, hue);
        for (Rgb c : kColours) {
            Rgb t = applyTo(m, c);
            EXPECT_NEAR(luma(t), luma(c), 1e-6) << hue;
        }
        Rgb grey = applyTo(m, {90, 90, 90});
        EXPECT_NEAR(grey.r, 90, 1e-6);
        EXPECT_NEAR(grey.b, 90, 1e-6);
    }
    // Half a turn either way is the same turn; a turn changes a saturated colour.
    auto plus = ColorAdjustment::build(0, 0, 0, 100), minus = ColorAdjustment::build(0, 0, 0, -100);
    // Covers all 20 coefficients, so the two ends of the hue range agree for every colour.
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(plus[i], minus[i], 1e-9);
    Rgb red = applyTo(ColorAdjustment::build(0, 0, 0, 30), {220, 30, 30});
    EXPECT_GT(std::abs(red.g - 30) + std::abs(red.b - 30), 20);
}

TEST(ColorAdjustment, GreyPencilLookIsGreyDarkerAndCrisper) {
    // The look the artistic presets use: saturation -100, brightness -10, contrast 10, hue 0.
    auto m = ColorAdjustment::build(-100, -10, 10, 0);
    for (Rgb c : kColours) {
        Rgb t = applyTo(m, c);
        EXPECT_NEAR(t.r, t.g, 1e-9);
        EXPECT_NEAR(t.g, t.b, 1e-9);
    }
    Rgb mid = applyTo(m, {128, 128, 128});
    EXPECT_LT(mid.r, 128) << "darkened";
    EXPECT_GT(mid.r, 100) << "only slightly";
    Rgb a = applyTo(m, {80, 80, 80}), b = applyTo(m, {180, 180, 180});
    // Brightness shifts both greys equally and cancels out, leaving 100 * 1.1.
    EXPECT_NEAR(b.r - a.r, 110, 1e-9) << "ten percent more contrast";
    EXPECT_LE(applyTo(m, {0, 0, 0}).r, 0);       // black stays black once clamped
    // Contrast alone lifts 255 to 267.75, so the darkening may take off at most 13.75 here.
    EXPECT_GE(applyTo(m, {255, 255, 255}).r, 254);  // paper stays white
}

}  // namespace
}  // namespace tinta::app
