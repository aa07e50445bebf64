// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/color_adjustment.h"

#include <algorithm>
#include <cmath>

namespace tinta::app {
namespace {

// Colour maps as 4x4 linear parts plus an offset column: out = L * in + t, on (R, G, B, A).
struct Map {
    double l[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double t[4] = {0, 0, 0, 0};
};

// (a after b): applies b first, then a.
Map after(const Map& a, const Map& b) {
    Map r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.l[i][k] * b.l[k][j];
            r.l[i][j] = s;
        }
        double s = a.t[i];
        for (int k = 0; k < 4; ++k) s += a.l[i][k] * b.t[k];
        r.t[i] = s;
    }
    return r;
}

// Rec. 601 luma weights: what a grey of the same lightness is made of.
constexpr double kLumR = 0.299, kLumG = 0.587, kLumB = 0.114;

// Saturation: mixes each colour with its luma grey. Factor 1 + v/100: -100 is grey, 0 leaves
// the colour, 100 doubles its distance from the grey.
Map saturationMap(double v) {
    double s = std::max(0.0, 1 + v / 100);
    double lum[3] = {kLumR, kLumG, kLumB};
    Map m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.l[i][j] = (1 - s) * lum[j] + (i == j ? s : 0);
    return m;
}

// Hue: a rotation of the chroma plane of YIQ by v * 1.8 degrees (so +-100 is half a turn).
// Y, the luma, is left as it is, so a turned colour keeps its lightness.
Map hueMap(double v) {
    double a = v * 1.8 * M_PI / 180, c = std::cos(a), s = std::sin(a);
    // RGB -> YIQ (NTSC) and back.
    const double toYiq[3][3] = {{kLumR, kLumG, kLumB}, {0.596, -0.274, -0.322}, {0.211, -0.523, 0.312}};
    const double rot[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
    // Inverse of toYiq, computed so that rotation 0 gives the identity up to rounding.
    double inv[3][3];
    {
        const auto& m = toYiq;
        double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        inv[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
        inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
        inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
        inv[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
        inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
        inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
        inv[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
        inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
        inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    }
    double tmp[3][3], out[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            tmp[i][j] = 0;
            for (int k = 0; k < 3; ++k) tmp[i][j] += rot[i][k] * toYiq[k][j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            out[i][j] = 0;
            for (int k = 0; k < 3; ++k) out[i][j] += inv[i][k] * tmp[k][j];
        }
    Map m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.l[i][j] = out[i][j];
    return m;
}

// Contrast: a scale about mid-grey 127.5 by 1 + v/100: -100 flattens to grey, 100 doubles
// every distance from it.
Map contrastMap(double v) {
    double k = std::max(0.0, 1 + v / 100);
    Map m;
    for (int i = 0; i < 3; ++i) {
        m.l[i][i] = k;
        m.t[i] = 127.5 * (1 - k);
    }
    return m;
}

// Brightness: an offset of v * 1.275 units on R, G and B (+-100 moves half the range).
Map brightnessMap(double v) {
    Map m;
    for (int i = 0; i < 3; ++i) m.t[i] = v * 1.275;
    return m;
}

}  // namespace

// Applied to a pixel in this order: saturation, hue, contrast, brightness. Saturation and hue
// work on the colour as it is; contrast then spreads the result about mid-grey and brightness
// shifts it last, so a brightness change is never scaled by the contrast. A neutral input adds
// no step at all, which keeps all-zero inputs exactly the identity.
ColorAdjustment::Matrix ColorAdjustment::build(double saturation, double brightness, double contrast, double hue) {
    Map m;
    if (saturation != 0) m = after(saturationMap(saturation), m);
    if (hue != 0) m = after(hueMap(hue), m);
    if (contrast != 0) m = after(contrastMap(contrast), m);
    if (brightness != 0) m = after(brightnessMap(brightness), m);
    Matrix out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) out[i * 5 + j] = m.l[i][j];
        out[i * 5 + 4] = m.t[i];
    }
    return out;
}

}  // namespace tinta::app
