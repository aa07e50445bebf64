// SPDX-License-Identifier: GPL-3.0-or-later
// Every format decoded for a viewer that shows at most a given size: never below the image
// fitted into that box, well below full size, and close to the full decode averaged down.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/codecs/decoders.h"
#include "tests/engine/renderer/renderer_test_support.h"
#include "tests/platform/codecs/codec_test_support.h"

namespace tinta::codecs::testing {
namespace {

uint32_t pngCrc(const uint8_t* p, size_t n) {
    uint32_t c = ~0u;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// The full image averaged over k x k boxes from the top left, edge boxes over what they hold.
std::shared_ptr<PixelBuffer> boxAverage(const PixelBuffer& full, int k) {
    const int w = (full.width() + k - 1) / k, h = (full.height() + k - 1) / k;
    return makeImage(w, h, [&](int ox, int oy) {
        double acc[4] = {0, 0, 0, 0};
        int n = 0;
        for (int y = oy * k; y < std::min(full.height(), oy * k + k); ++y)
            for (int x = ox * k; x < std::min(full.width(), ox * k + k); ++x, ++n)
                for (int c = 0; c < 4; ++c) acc[c] += (full.pixel(x, y) >> (8 * c)) & 255;
        uint32_t v = 0;
        for (int c = 0; c < 4; ++c) v |= uint32_t(std::lround(acc[c] / n)) << (8 * c);
        return v;
    });
}

struct ReducedCase {
    const char* file;
    int boxW, boxH;
    bool wholeBoxes;  // averaged in whole boxes (else the codec's own scaling)
    double minPsnr;   // against the full decode averaged to the same size
};

TEST(ReducedDecode, EveryFormatCoversTheFitAndLooksLikeTheFullDecodeAveraged) {
    const ReducedCase cases[] = {
        {"photos/chelsea.png", 150, 150, true, 60},                 // rows averaged as they are read
        {"png/chelsea_adam7.png", 100, 100, true, 60},              // interlaced: whole, then averaged
        {"png/tmshre_riaphotographs_alpha.png", 120, 90, true, 60},  // premultiplied before averaging
        {"png/DJI-FC6310-16bit_709_v4_krita.png", 20, 20, true, 60},
        {"heic/sunset_q50.heic", 300, 300, true, 60},
        {"heic/sunset_q50.avif", 250, 1000, true, 60},
        {"webp/yellow_rose.lossy.webp", 90, 90, false, 30},  // libwebp's own scaler
        {"webp/yellow_rose.lossy-with-alpha.webp", 60, 200, false, 30},
        {"photos/sunset.jpg", 300, 300, false, 30},  // TurboJPEG's scaled decode
    };
    for (const ReducedCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " into " + std::to_string(c.boxW) + "x" + std::to_string(c.boxH));
        const std::vector<uint8_t> bytes = readBytes(fixture(c.file));
        auto full = decodeImage(bytes, c.file);
        ASSERT_TRUE(full.ok()) << full.error().message;
        DecodeLimits limits;
        limits.reduceTo = {c.boxW, c.boxH};
        auto small = decodeImage(bytes, c.file, limits);
        ASSERT_TRUE(small.ok()) << small.error().message;
        const PixelBuffer& f = *full.value();
        const PixelBuffer& s = *small.value();
        const double fit = std::min(double(c.boxW) / f.width(), double(c.boxH) / f.height());
        EXPECT_GE(s.width(), std::floor(f.width() * fit)) << s.width() << "x" << s.height();
        EXPECT_GE(s.height(), std::floor(f.height() * fit)) << s.width() << "x" << s.height();
        EXPECT_LE(s.width(), 2 * f.width() * fit + 1) << "reduced less than a whole box allows";
        EXPECT_LE(s.height(), 2 * f.height() * fit + 1) << "reduced less than a whole box allows";
        const int k = (f.width() + s.width() - 1) / s.width();
        auto reference = c.wholeBoxes ? boxAverage(f, k) : test::areaAverage(f, s.width(), s.height());
        ASSERT_EQ(reference->width(), s.width());
        EXPECT_GE(test::psnr(s, *reference), c.minPsnr);
    }
}

// Boxes at the right and bottom edges average only the pixels they hold, so a reduced image
// keeps its edges' colours instead of fading them towards black.
TEST(ReducedDecode, EdgeBoxesAverageWhatTheyHold) {
    auto source = makeImage(5, 3, [](int x, int y) { return argb(255, 10 * x, 100 * y, 40); });
    auto out = PixelBuffer::create(3, 2);
    detail::RowReducer reducer(*out, 5, 2);
    for (int y = 0; y < 3; ++y) reducer.addRow(source->row(y));
    reducer.finish();
    // Rows 0-1 average y = 0.5 (red 50), row 2 alone (red 200); the last column holds x = 4.
    EXPECT_EQ(out->pixel(0, 0), argb(255, 5, 50, 40));
    EXPECT_EQ(out->pixel(2, 0), argb(255, 40, 50, 40));
    EXPECT_EQ(out->pixel(1, 1), argb(255, 25, 200, 40));
    EXPECT_EQ(out->pixel(2, 1), argb(255, 40, 200, 40));
}

// The box is for the picture as shown: a PNG turned a quarter by its eXIf keeps the upright
// fit covered; an eXIf after the pixels, unknown while the rows are read, keeps either covered.
TEST(ReducedDecode, APngsTurnDecidesWhichSideCovers) {
    struct Case {
        bool exifAfterPixels;
    };
    for (Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.exifAfterPixels ? "eXIf after the pixels" : "eXIf before the pixels");
        auto picture = makeImage(600, 200, [](int x, int y) { return argb(255, x & 255, y & 255, 9); });
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 600; ++x) {
                uint32_t p = picture->pixel(x, y);
                rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
            }
        // Orientation 6, little-endian: the upright picture is 200 wide, 600 high.
        const std::vector<uint8_t> exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                           6, 0, 0, 0, 0, 0, 0, 0};
        spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
        spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
        spng_ihdr ihdr{600, 200, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0};
        spng_set_ihdr(enc, &ihdr);
        spng_exif chunk{exif.size(), reinterpret_cast<char*>(const_cast<uint8_t*>(exif.data()))};
        if (!c.exifAfterPixels) spng_set_exif(enc, &chunk);
        ASSERT_EQ(spng_encode_image(enc, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
        std::vector<uint8_t> png = takePng(enc);
        if (c.exifAfterPixels) {
            std::vector<uint8_t> ch = {0, 0, 0, uint8_t(exif.size()), 'e', 'X', 'I', 'f'};
            ch.insert(ch.end(), exif.begin(), exif.end());
            uint32_t crc = pngCrc(ch.data() + 4, ch.size() - 4);
            for (int i = 0; i < 4; ++i) ch.push_back(uint8_t(crc >> (24 - 8 * i)));
            png.insert(png.end() - 12, ch.begin(), ch.end());
        }
        DecodeLimits limits;
        limits.reduceTo = {100, 100};  // the upright fit: 33x100, so the stored rows keep 100 columns
        auto small = decodeImage(png, "turned.png", limits);
        ASSERT_TRUE(small.ok()) << small.error().message;
        EXPECT_GE(small.value()->uprightWidth(), 33);
        EXPECT_GE(small.value()->uprightHeight(), 100);
        EXPECT_EQ(small.value()->orientation(), 1);  // turned upright, as asked by default
    }
}

}  // namespace
}  // namespace tinta::codecs::testing
