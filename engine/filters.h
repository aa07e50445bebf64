// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <variant>
#include <vector>

namespace tinta {

// 4x5 colour matrix, row by row: new R, G, B, A; each row holds the factors for R, G, B, A
// and an offset in 0..255 units. Works on unpremultiplied colour; results are clamped.
struct ColorMatrixFilter {
    std::array<double, 20> m{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    bool operator==(const ColorMatrixFilter&) const = default;
    bool isIdentity() const { return *this == ColorMatrixFilter{}; }
};

// Box blur: horizontal and vertical width in device pixels, quality = number of passes.
// A width of 0 leaves that axis unblurred.
struct BlurFilter {
    double blurX = 4, blurY = 4;
    int quality = 1;
    bool operator==(const BlurFilter&) const = default;
};

using Filter = std::variant<ColorMatrixFilter, BlurFilter>;
// Value semantics: assigning a list copies every filter's settings.
using FilterList = std::vector<Filter>;

}  // namespace tinta
