// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the codec tests: fixture paths, file reading, image comparison.
#include <gtest/gtest.h>
#include <spng.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/pixel_buffer.h"
#include "platform/desktop/codecs/decode.h"
#include "tests/fixtures.h"

namespace tinta::codecs::testing {

// The PNG that an encoder context (SPNG_ENCODE_TO_BUFFER) has written; frees the context.
inline std::vector<uint8_t> takePng(spng_ctx* enc) {
    size_t size = 0;
    int error = 0;
    auto* png = static_cast<uint8_t*>(spng_get_png_buffer(enc, &size, &error));
    std::vector<uint8_t> bytes;
    if (png) bytes.assign(png, png + size);
    std::free(png);
    spng_ctx_free(enc);
    return bytes;
}

using tinta::testing::fixture;

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline PixelBufferPtr load(const std::string& relative) {
    auto decoded = decodeImageFile(fixture(relative));
    EXPECT_TRUE(decoded.ok()) << relative << ": " << (decoded.ok() ? "" : decoded.error().message);
    return decoded.ok() ? decoded.value() : nullptr;
}

// Root mean square difference over the colour channels, in 0..255 units.
inline double rmse(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift : {0, 8, 16}) {
                double d = double((p >> shift) & 255) - double((q >> shift) & 255);
                sum += d * d;
            }
        }
    return std::sqrt(sum / (3.0 * a.width() * a.height()));
}

inline int maxChannelDifference(uint32_t p, uint32_t q) {
    int worst = 0;
    for (int shift : {0, 8, 16, 24}) worst = std::max(worst, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
    return worst;
}

// A buffer whose every pixel is set by `colour(x, y)`.
template <class F>
std::shared_ptr<PixelBuffer> makeImage(int width, int height, F colour) {
    auto image = PixelBuffer::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->row(y)[x] = colour(x, y);
    return image;
}

}  // namespace tinta::codecs::testing
