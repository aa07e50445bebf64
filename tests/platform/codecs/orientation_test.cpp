// SPDX-License-Identifier: GPL-3.0-or-later
// Turning decoded pictures: exact pixel moves on sizes that cross the tiling.
#include "platform/desktop/codecs/orientation.h"

#include <spng.h>
#include <webp/encode.h>

#include <cstdlib>
#include <cstring>

#include "tests/platform/codecs/codec_test_support.h"

namespace tinta::codecs::testing {
namespace {

std::shared_ptr<PixelBuffer> numbered(int width, int height) {
    return makeImage(width, height, [](int x, int y) { return argb(255, 0, 0, 0) | uint32_t(y << 12 | x); });
}

std::shared_ptr<PixelBuffer> copyOf(const PixelBuffer& image) {
    return makeImage(image.width(), image.height(), [&](int x, int y) { return image.pixel(x, y); });
}

bool samePixels(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

std::shared_ptr<PixelBuffer> turn(const PixelBuffer& image, std::initializer_list<int> steps) {
    auto current = copyOf(image);
    for (int step : steps) current = applyOrientation(current, step);
    return current;
}

// The quarter turns and mirrors compose the way the orientations are defined; checked on a
// 70x37 picture whose every pixel is distinct, so any misplaced pixel shows.
struct Identity {
    const char* label;
    std::initializer_list<int> left, right;
};

TEST(ApplyOrientation, ComposesLikeTurnsAndMirrors) {
    auto image = numbered(70, 37);
    const Identity identities[] = {
        {"four clockwise turns", {6, 6, 6, 6}, {1}},
        {"clockwise then anticlockwise", {6, 8}, {1}},
        {"two turns are a half turn", {6, 6}, {3}},
        {"mirror twice", {2, 2}, {1}},
        {"flip is mirror and half turn", {4}, {2, 3}},
        {"transpose is mirror then anticlockwise", {5}, {2, 8}},
        {"transverse is mirror then clockwise", {7}, {2, 6}},
        {"transpose twice", {5, 5}, {1}},
    };
    for (const Identity& id : identities) {
        auto a = turn(*image, id.left), b = turn(*image, id.right);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(samePixels(*a, *b)) << id.label;
    }
}

TEST(ApplyOrientation, QuarterTurnMovesEachPixel) {
    auto image = numbered(70, 37);
    auto cw = applyOrientation(copyOf(*image), 6);
    ASSERT_EQ(cw->width(), 37);
    ASSERT_EQ(cw->height(), 70);
    // Turning clockwise puts the stored bottom-left at the top-left and row 0 on the right.
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 70; ++x) ASSERT_EQ(cw->pixel(36 - y, x), image->pixel(x, y)) << x << "," << y;
}

TEST(ApplyOrientation, UprightAndUnknownValuesKeepTheBuffer) {
    auto image = numbered(5, 3);
    for (int value : {1, 0, 9, -3}) EXPECT_EQ(applyOrientation(image, value).get(), image.get()) << value;
}

// A bare EXIF (TIFF) block holding only IFD0's Orientation, in either byte order.
std::vector<uint8_t> exifBlock(int orientation, bool bigEndian) {
    std::vector<uint8_t> v;
    auto put = [&](uint32_t x, int bytes) {
        for (int i = 0; i < bytes; ++i) v.push_back(uint8_t(x >> (8 * (bigEndian ? bytes - 1 - i : i))));
    };
    v.insert(v.end(), {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I')});
    put(42, 2), put(8, 4);             // the TIFF mark, IFD0 at offset 8
    put(1, 2);                         // one entry:
    put(0x0112, 2), put(3, 2);         // Orientation, a SHORT,
    put(1, 4);                         // one of them,
    put(uint32_t(orientation), 2), put(0, 2);  // its value, padded to four bytes
    put(0, 4);                         // no next IFD
    return v;
}

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// An opaque picture whose every pixel differs, written as PNG with the block as its eXIf chunk
// (before the image data, or after it), or as WebP (lossless) in the extended format with the
// block as its EXIF chunk.
const int kW = 5, kH = 3;
uint32_t colourAt(int x, int y) { return argb(255, 40 * x, 60 * y, 200 - 10 * x - 20 * y); }

std::vector<uint8_t> pngWith(const std::vector<uint8_t>& exif, bool afterImage) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t c = colourAt(x, y);
            rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
        }
    spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{kW, kH, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0};
    spng_set_ihdr(enc, &ihdr);
    spng_exif chunk{exif.size(), reinterpret_cast<char*>(const_cast<uint8_t*>(exif.data()))};
    if (!exif.empty() && !afterImage) {
        EXPECT_EQ(spng_set_exif(enc, &chunk), 0);
    }
    EXPECT_EQ(spng_encode_image(enc, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    std::vector<uint8_t> bytes = takePng(enc);
    if (afterImage && !exif.empty()) {
        // Just before IEND (the last 12 bytes), with its checksum.
        std::vector<uint8_t> c = {0, 0, 0, 0, 'e', 'X', 'I', 'f'};
        for (int i = 0; i < 4; ++i) c[i] = uint8_t(exif.size() >> (24 - 8 * i));
        c.insert(c.end(), exif.begin(), exif.end());
        uint32_t crc = crc32(c.data() + 4, c.size() - 4);
        for (int i = 0; i < 4; ++i) c.push_back(uint8_t(crc >> (24 - 8 * i)));
        bytes.insert(bytes.end() - 12, c.begin(), c.end());
    }
    return bytes;
}

std::vector<uint8_t> webpWith(const std::vector<uint8_t>& exif) {
    std::vector<uint8_t> bgra;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t c = colourAt(x, y);
            bgra.insert(bgra.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255});
        }
    uint8_t* out = nullptr;
    size_t size = WebPEncodeLosslessBGRA(bgra.data(), kW, kH, kW * 4, &out);
    std::vector<uint8_t> simple(out, out + size);
    WebPFree(out);
    if (exif.empty()) return simple;
    auto le32 = [](std::vector<uint8_t>& v, size_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
    };
    std::vector<uint8_t> body = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
    le32(body, 10);
    body.insert(body.end(), {0x08, 0, 0, 0, kW - 1, 0, 0, kH - 1, 0, 0});  // flags: EXIF present
    body.insert(body.end(), simple.begin() + 12, simple.end());             // the VP8L chunk as it was
    body.insert(body.end(), {'E', 'X', 'I', 'F'});
    le32(body, exif.size());
    body.insert(body.end(), exif.begin(), exif.end());
    if (exif.size() & 1) body.push_back(0);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    le32(file, body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// PNG's eXIf chunk and WebP's EXIF chunk turn the picture upright as JPEG's EXIF block does.
TEST(ExifOrientation, PngAndWebpArriveUpright) {
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        int orientation;
    };
    const Case cases[] = {
        {"png, eXIf before the pixels", pngWith(exifBlock(6, false), false), 6},
        {"png, eXIf after the pixels", pngWith(exifBlock(8, true), true), 8},
        {"png, mirrored, big-endian", pngWith(exifBlock(2, true), false), 2},
        {"png, undefined value", pngWith(exifBlock(9, false), false), 1},
        {"png without eXIf", pngWith({}, false), 1},
        {"webp, EXIF chunk", webpWith(exifBlock(6, false)), 6},
        {"webp, turned half round", webpWith(exifBlock(3, true)), 3},
        {"webp without EXIF", webpWith({}), 1},
    };
    auto stored = makeImage(kW, kH, colourAt);
    for (const Case& c : cases) {
        auto decoded = decodeImage(c.bytes, c.label);
        ASSERT_TRUE(decoded.ok()) << c.label << ": " << decoded.error().message;
        auto upright = applyOrientation(copyOf(*stored), c.orientation);
        EXPECT_TRUE(samePixels(*decoded.value(), *upright)) << c.label;
    }
}

// Kept as stored for a viewer that turns them as it draws, the same files give their rows
// untouched and say how they turn.
TEST(ExifOrientation, KeptAsStoredTheyCarryTheirTurn) {
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        int orientation;
    };
    const Case cases[] = {
        {"png, eXIf before the pixels", pngWith(exifBlock(6, false), false), 6},
        {"png, eXIf after the pixels", pngWith(exifBlock(8, true), true), 8},
        {"webp, EXIF chunk", webpWith(exifBlock(3, true)), 3},
        {"png without eXIf", pngWith({}, false), 1},
    };
    auto stored = makeImage(kW, kH, colourAt);
    DecodeLimits asStored;
    asStored.turnUpright = false;
    for (const Case& c : cases) {
        auto decoded = decodeImage(c.bytes, c.label, asStored);
        ASSERT_TRUE(decoded.ok()) << c.label << ": " << decoded.error().message;
        EXPECT_TRUE(samePixels(*decoded.value(), *stored)) << c.label;
        EXPECT_EQ(decoded.value()->orientation(), c.orientation) << c.label;
    }
}

}  // namespace
}  // namespace tinta::codecs::testing
