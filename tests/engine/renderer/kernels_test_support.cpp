// SPDX-License-Identifier: GPL-3.0-or-later
#include "kernels_test_support.h"

#include <cstdlib>
#include <random>
#include <sstream>

namespace tinta::kernels::testing {

// Builds deterministic pixel images for kernel tests and compares results channel by channel. Rows
// sit stride pixels apart in one vector, so padding is stored and can be checked too. A typical
// check copies an image, runs a kernel on it, then passes the result to samePixels and the copy to
// paddingKept.
Image::Image(int w, int h, uint32_t value, int pad)
    : width(w), height(h), stride(w + pad), pixels(size_t((w + pad) * h), value) {}

Image randomImage(int w, int h, uint32_t seed, int pad) {
    Image img(w, h, 0, pad);
    std::mt19937 rng(seed);
    for (uint32_t& p : img.pixels) {
        uint32_t kind = rng() % 8;
        // About one pixel in eight is forced to alpha 0 and one in eight to 255; the rest draw
        // from the full range.
        uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
        uint32_t c[3];
        // The modulus keeps colour within alpha: with a = 100, rng() % 101 gives 0 to 100.
        for (uint32_t& v : c) v = a == 0 ? 0 : rng() % (a + 1);
        p = (a << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
    }
    return img;
}

uint32_t channel(uint32_t p, int c) { return (p >> (8 * c)) & 255; }

int maxDifference(const Image& a, const Image& b) {
    int worst = 0;
    // Differing sizes are not reported here, and an empty common area yields 0.
    for (int y = 0; y < std::min(a.height, b.height); ++y)
        for (int x = 0; x < std::min(a.width, b.width); ++x)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(channel(a.at(x, y), c)) - int(channel(b.at(x, y), c))));
    return worst;
}

static std::string hex(uint32_t p) {
    std::ostringstream s;
    s << std::hex << "0x" << p;
    return s.str();
}

::testing::AssertionResult samePixels(const Image& expected, const Image& actual, int tolerance) {
    if (expected.width != actual.width || expected.height != actual.height)
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            for (int c = 0; c < 4; ++c) {
                // Subtracting as int keeps the sign: 3 - 5 is -2, where uint32_t would wrap.
                int d = std::abs(int(channel(expected.at(x, y), c)) - int(channel(actual.at(x, y), c)));
                if (d > tolerance)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") of " << expected.width << "x" << expected.height
                           << ": expected " << hex(expected.at(x, y)) << ", got " << hex(actual.at(x, y));
            }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult paddingKept(const Image& before, const Image& after) {
    // Both images need the same stride and height, since x runs past the width into the padding.
    for (int y = 0; y < before.height; ++y)
        for (int x = before.width; x < before.stride; ++x)
            if (before.at(x, y) != after.at(x, y))
                return ::testing::AssertionFailure() << "padding at (" << x << ", " << y << ") was written";
    return ::testing::AssertionSuccess();
}

std::vector<Isa> vectorIsas() {
    std::vector<Isa> out;
    // Order matters: the target tests take the last entry as the widest.
    for (Isa isa : {Isa::Sse41, Isa::Avx2, Isa::Avx512, Isa::Neon})
        if (isaSupported(isa)) out.push_back(isa);
    return out;
}

}  // namespace tinta::kernels::testing
