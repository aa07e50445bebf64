// SPDX-License-Identifier: GPL-3.0-or-later
// Saving as JPEG: size, colours, full-resolution chroma, transparency over white.
#include <turbojpeg.h>

#include "platform/desktop/codecs/encode.h"
#include "tests/platform/codecs/codec_test_support.h"

namespace tinta::codecs::testing {
namespace {

// The -1 defaults match no real value; TJSAMP_444 is 0, so a zero default would let an unread
// header pass as full chroma.
struct JpegHeader {
    int width = 0, height = 0, subsampling = -1, colorspace = -1;
};

// Parses the header without decoding pixels. A failure is recorded but does not stop the caller,
// which then compares whatever the fields hold.
JpegHeader readHeader(const std::vector<uint8_t>& jpeg) {
    JpegHeader h;
    tjhandle tj = tjInitDecompress();
    EXPECT_EQ(tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &h.width, &h.height, &h.subsampling, &h.colorspace), 0);
    tjDestroy(tj);
    return h;
}

// Smooth gradients with sharp colour edges: what 4:2:0 would visibly smear.
std::shared_ptr<PixelBuffer> testPicture(int width, int height) {
    return makeImage(width, height, [&](int x, int y) {
        // The divisor is at least 1 so that a side of one pixel does not divide by zero. At width
        // 64, red runs from 0 at x = 0 to 255 at x = 63.
        uint32_t r = uint32_t(x * 255 / std::max(1, width - 1)), g = uint32_t(y * 255 / std::max(1, height - 1));
        // Blue jumps between 20 and 230 every 8 columns: columns 0 to 7 get 20, 8 to 15 get 230.
        uint32_t b = ((x / 8) % 2) ? 230 : 20;
        return argb(255, r, g, b);
    });
}

struct SizeCase {
    int width, height;
};

// GoogleTest finds this by argument lookup and shows 37x23 in its output instead of raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class EncodeRoundTrip : public ::testing::TestWithParam<SizeCase> {};

TEST_P(EncodeRoundTrip, KeepsSizeAndColoursAtFullChromaResolution) {
    auto [width, height] = GetParam();
    auto picture = testPicture(width, height);
    auto jpeg = encodeJpeg(*picture);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
    JpegHeader header = readHeader(jpeg.value());
    EXPECT_EQ(header.width, width);
    EXPECT_EQ(header.height, height);
    EXPECT_EQ(header.subsampling, TJSAMP_444);
    auto decoded = decodeImage(jpeg.value(), "saved.jpg");
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    // The mean error catches an overall colour shift but could hide a few bad columns, which the
    // per-pixel check below looks for.
    EXPECT_LT(rmse(*decoded.value(), *picture), 2.0);
    // The blue stripes are 8 pixels wide: full-resolution chroma keeps each column's colour.
    int worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) worst = std::max(worst, maxChannelDifference(decoded.value()->pixel(x, y), picture->pixel(x, y)));
    // Neighbouring stripes differ by 210 in blue, so a pixel that took a quarter of its
    // neighbour's blue would already be off by about 52.
    EXPECT_LT(worst, 40);
}

// 1x1 is the smallest picture, and 37x23 is no multiple of the 8-pixel JPEG block on either side,
// so its edge blocks are only partly filled.
INSTANTIATE_TEST_SUITE_P(Sizes, EncodeRoundTrip,
                         ::testing::Values(SizeCase{64, 64}, SizeCase{1, 1}, SizeCase{37, 23}, SizeCase{1024, 768}));

TEST(EncodeJpeg, TransparencyIsCompositedOverWhite) {
    // Premultiplied: clear, half-transparent red, opaque blue.
    auto picture = makeImage(48, 16, [](int x, int) {
        // Three bands, each 16 pixels wide. The checks read x = 8, 24 and 40, the middle of each
        // band, away from the ringing that JPEG leaves at sharp edges.
        return x < 16 ? argb(0, 0, 0, 0) : x < 32 ? argb(128, 128, 0, 0) : argb(255, 0, 0, 255);
    });
    auto jpeg = encodeJpeg(*picture, 100);
    ASSERT_TRUE(jpeg.ok());
    auto decoded = decodeImage(jpeg.value(), "saved.jpg");
    ASSERT_TRUE(decoded.ok());
    const PixelBuffer& image = *decoded.value();
    EXPECT_LE(maxChannelDifference(image.pixel(8, 8), argb(255, 255, 255, 255)), 3);
    // White shows through by 255 - 128 = 127, which is added to the premultiplied colour: red 128
    // + 127 = 255, green and blue 0 + 127 = 127.
    EXPECT_LE(maxChannelDifference(image.pixel(24, 8), argb(255, 255, 127, 127)), 3);
    EXPECT_LE(maxChannelDifference(image.pixel(40, 8), argb(255, 0, 0, 255)), 3);
}

TEST(EncodeJpeg, QualityChangesSizeAndIsClamped) {
    auto picture = testPicture(256, 256);
    auto low = encodeJpeg(*picture, 20), high = encodeJpeg(*picture, 95);
    auto below = encodeJpeg(*picture, -5), above = encodeJpeg(*picture, 500);
    ASSERT_TRUE(low.ok() && high.ok() && below.ok() && above.ok());
    EXPECT_LT(low.value().size(), high.value().size());
    // Out-of-range qualities are pulled to the nearest end, 1 or 100. Comparing whole files relies
    // on the encoder giving the same bytes for the same input.
    EXPECT_EQ(below.value(), encodeJpeg(*picture, 1).value());
    EXPECT_EQ(above.value(), encodeJpeg(*picture, 100).value());
}

// A grey PNG of width x height made with libspng: a long side costs almost nothing.
std::vector<uint8_t> greyPng(uint32_t width, uint32_t height) {
    spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
    // The output target and the header have to be set before the image is encoded.
    spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    spng_set_ihdr(enc, &ihdr);
    // Widening to size_t first keeps the product from being computed in 32 bits. One byte per
    // pixel matches the 8-bit greyscale header.
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    // SPNG_FMT_PNG says the pixels are already in the header's own layout, and the finalize flag
    // writes the closing chunk, without which the PNG would be incomplete.
    EXPECT_EQ(spng_encode_image(enc, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    return takePng(enc);
}

// What opens can be saved at its own size: the decoders stop where a JPEG must stop.
struct SideCase {
    uint32_t width, height;
    bool opens;
};

void PrintTo(const SideCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class LargestSide : public ::testing::TestWithParam<SideCase> {};

TEST_P(LargestSide, WhatOpensIsSavable) {
    const SideCase c = GetParam();
    auto decoded = decodeImage(greyPng(c.width, c.height), "long.png");
    if (!c.opens) {
        ASSERT_FALSE(decoded.ok());
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        // rfind with position 0 tests only the start of the message, so it must begin with the
        // file name and the size, such as "long.png: the image is too large (65501x2".
        EXPECT_EQ(decoded.error().message.rfind("long.png: the image is too large (" + size, 0), 0u)
            << decoded.error().message;
        EXPECT_NE(decoded.error().message.find("65500 a side"), std::string::npos) << decoded.error().message;
        // Nor could it have been saved.
        auto picture = PixelBuffer::filled(int(c.width), int(c.height), 0xff808080);
        auto jpeg = encodeJpeg(*picture);
        ASSERT_FALSE(jpeg.ok());
        EXPECT_NE(jpeg.error().message.find(size), std::string::npos) << jpeg.error().message;
        return;
    }
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    auto jpeg = encodeJpeg(*decoded.value());
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
    JpegHeader h = readHeader(jpeg.value());
    EXPECT_EQ(h.width, int(c.width));
    EXPECT_EQ(h.height, int(c.height));
}

// 65500 is the last side accepted and 65501 the first refused. 65535 still fits the 16-bit size
// field of a JPEG header, yet it must be refused as well, in width and in height.
INSTANTIATE_TEST_SUITE_P(Sides, LargestSide,
                         ::testing::Values(SideCase{65500, 2, true}, SideCase{2, 65500, true}, SideCase{65501, 2, false},
                                           SideCase{65535, 2, false}, SideCase{2, 65535, false}));

}  // namespace
}  // namespace tinta::codecs::testing
