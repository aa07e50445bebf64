// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart of the colour fixtures (tests/fixtures/colour, made by tools/colour_fixtures): 18
// patches of 16x16 pixels, six a row, whose sRGB values are these, then a strip of 16 rows
// through saturated colours of each file's own space.
#include <array>
#include <cstdint>

namespace tinta::codecs::testing {

inline constexpr int kPatch = 16, kPatchColumns = 6, kChartWidth = 96, kChartHeight = 64;
inline constexpr int kStripTop = 48;

inline constexpr std::array<std::array<uint8_t, 3>, 18> kChart = {{
    {255, 255, 255}, {200, 200, 200}, {128, 128, 128}, {107, 107, 107}, {50, 50, 50}, {16, 16, 16},
    {220, 40, 40},   {40, 180, 60},   {40, 70, 210},   {0, 200, 220},   {210, 40, 190}, {240, 220, 30},
    {224, 172, 138}, {110, 160, 220}, {60, 110, 40},   {12, 8, 20},     {255, 0, 0},    {0, 0, 0},
}};

}  // namespace tinta::codecs::testing
