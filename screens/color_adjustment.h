// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>

#include "engine/filters.h"

namespace tinta::app {

// Saturation, brightness, contrast and hue, each neutral at 0 and meant for -100..100, turned
// into a 4x5 colour matrix (rows new R, G, B, A; each: factors for R, G, B, A, then an offset
// in 0..255 units). All four at 0 give exactly the identity.
class ColorAdjustment {
public:
    using Matrix = std::array<double, 20>;

    void setSaturation(double v) { saturation_ = v; }
    void setBrightness(double v) { brightness_ = v; }
    void setContrast(double v) { contrast_ = v; }
    void setHue(double v) { hue_ = v; }
    double saturation() const { return saturation_; }
    double brightness() const { return brightness_; }
    double contrast() const { return contrast_; }
    double hue() const { return hue_; }

    Matrix matrix() const { return build(saturation_, brightness_, contrast_, hue_); }
    ColorMatrixFilter filter() const { return ColorMatrixFilter{matrix()}; }

    // The inputs in the order saturation, brightness, contrast, hue.
    static Matrix build(double saturation, double brightness, double contrast, double hue);

private:
    double saturation_ = 0, brightness_ = 0, contrast_ = 0, hue_ = 0;
};

}  // namespace tinta::app
