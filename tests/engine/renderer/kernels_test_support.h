// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small images and comparisons shared by the kernel tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/kernels.h"
#include "engine/renderer/surface.h"

namespace tinta::kernels::testing {

// An owned image whose rows may be padded, so kernels that ignore the stride get caught.
struct Image {
    int width = 0, height = 0;
    ptrdiff_t stride = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int w, int h, uint32_t value = 0, int pad = 0);
    SurfaceView view() { return {pixels.data(), width, height, stride}; }
    ConstSurfaceView cview() const { return {pixels.data(), width, height, stride}; }
    uint32_t& at(int x, int y) { return pixels[size_t(y * stride + x)]; }
    uint32_t at(int x, int y) const { return pixels[size_t(y * stride + x)]; }
};

// Valid premultiplied pixels (colour <= alpha), with a share of fully transparent and opaque
// ones; the padding beyond each row's width is filled too.
Image randomImage(int w, int h, uint32_t seed, int pad = 3);

uint32_t channel(uint32_t p, int c);  // c: 0 blue, 1 green, 2 red, 3 alpha
// Largest difference of any channel over the images' common area.
int maxDifference(const Image& a, const Image& b);
// Equal pixels inside the area and an unchanged padding (`before` is the image before the kernel
// ran, whose padding must survive).
::testing::AssertionResult samePixels(const Image& expected, const Image& actual, int tolerance = 0);
::testing::AssertionResult paddingKept(const Image& before, const Image& after);

// The vector instruction sets this processor runs, for comparing each against the scalar rows,
// plainest first.
std::vector<Isa> vectorIsas();

// Switches the kernels to an instruction set for one scope.
class UseIsa {
public:
    explicit UseIsa(Isa isa) : previous_(activeIsa()) { setActiveIsa(isa); }
    ~UseIsa() { setActiveIsa(previous_); }
    UseIsa(const UseIsa&) = delete;
    UseIsa& operator=(const UseIsa&) = delete;

private:
    Isa previous_;
};

// Row widths that leave every possible remainder after 4- and 8-pixel blocks.
inline const std::vector<int> kOddWidths = {1, 2, 3, 5, 7, 8, 9, 13, 16, 31, 33, 67};

}  // namespace tinta::kernels::testing
