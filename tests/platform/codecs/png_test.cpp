// SPDX-License-Identifier: GPL-3.0-or-later
// PNG decoding of every colour type and bit depth, interlacing, transparency and damage.
#include <lcms2.h>
#include <spng.h>

#include <cstdlib>
#include <cstring>

#include "tests/platform/codecs/codec_test_support.h"

namespace tinta::codecs::testing {
namespace {

struct Rgba {
    int r, g, b, a;
};

// The straight (not premultiplied) 8-bit colour a test image has at (x, y): varied channels,
// with fully transparent, half and opaque alpha all present.
Rgba sourceColour(int x, int y) {
    return {(x * 37 + y * 11) & 255, (x * 5 + y * 29 + 60) & 255, (x * y * 7 + 13) & 255,
            (x + y) % 5 == 0 ? 0 : (x + 2 * y) % 3 == 0 ? 255 : (x * 13 + y * 17) & 255};
}

uint32_t premultiplied(Rgba c) {
    auto m = [&](int v) { return uint32_t(std::lround(v * c.a / 255.0)); };
    return argb(uint32_t(c.a), m(c.r), m(c.g), m(c.b));
}

enum ColourType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, RgbAlpha = 6 };

struct PngCase {
    const char* label;
    ColourType type;
    int depth;
    bool interlaced;
    bool transparencyChunk;  // tRNS: per palette entry, or black as the key for grey
};

void PrintTo(const PngCase& c, std::ostream* os) { *os << c.label; }

constexpr int kWidth = 37, kHeight = 23;

// What the test image of `c` holds at (x, y), as the straight colour the decoder must give.
Rgba expectedColour(const PngCase& c, int x, int y) {
    Rgba s = sourceColour(x, y);
    int levels = (1 << std::min(c.depth, 8)) - 1;
    switch (c.type) {
        case Grey: {
            int v = s.g * levels / 255;
            int g = v * 255 / levels;
            bool keyed = c.transparencyChunk && v == 0;
            return {g, g, g, keyed ? 0 : 255};
        }
        case GreyAlpha: return {s.g, s.g, s.g, s.a};
        case Rgb: return {s.r, s.g, s.b, 255};
        case RgbAlpha: return s;
        case Palette: {
            // A palette of `levels + 1` entries; entry i is (i*7, 255 - i*3, i*11), alpha i*5 with tRNS.
            int i = (x * 3 + y) % (levels + 1);
            return {(i * 7) & 255, (255 - i * 3) & 255, (i * 11) & 255, c.transparencyChunk ? (i * 5) & 255 : 255};
        }
    }
    return {};
}

// Writes the image of `c` with libspng's encoder, samples packed as the PNG stores them.
std::vector<uint8_t> writePng(const PngCase& c) {
    const int channels = c.type == Grey || c.type == Palette ? 1 : c.type == GreyAlpha ? 2 : c.type == Rgb ? 3 : 4;
    const size_t rowBytes = (size_t(kWidth) * channels * c.depth + 7) / 8;
    std::vector<uint8_t> raw(rowBytes * kHeight, 0);
    const int levels = (1 << std::min(c.depth, 8)) - 1;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = raw.data() + rowBytes * y;
        for (int x = 0; x < kWidth; ++x) {
            Rgba s = sourceColour(x, y);
            std::vector<int> samples;  // in 0..255
            switch (c.type) {
                case Grey: samples = {s.g}; break;
                case GreyAlpha: samples = {s.g, s.a}; break;
                case Rgb: samples = {s.r, s.g, s.b}; break;
                case RgbAlpha: samples = {s.r, s.g, s.b, s.a}; break;
                case Palette: samples = {(x * 3 + y) % (levels + 1)}; break;
            }
            for (int k = 0; k < channels; ++k) {
                int v = samples[k];
                if (c.depth == 16) {
                    uint16_t wide = uint16_t(v * 257);  // host order, as SPNG_FMT_PNG expects
                    std::memcpy(row + (size_t(x) * channels + k) * 2, &wide, 2);
                } else if (c.depth == 8) {
                    row[size_t(x) * channels + k] = uint8_t(v);
                } else {
                    int packed = c.type == Palette ? v : v * levels / 255;
                    size_t bit = size_t(x) * c.depth;
                    row[bit / 8] |= uint8_t(packed << (8 - c.depth - bit % 8));
                }
            }
        }
    }
    spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{uint32_t(kWidth), uint32_t(kHeight), uint8_t(c.depth), uint8_t(c.type), 0, 0, uint8_t(c.interlaced ? 1 : 0)};
    EXPECT_EQ(spng_set_ihdr(enc, &ihdr), 0);
    if (c.type == Palette) {
        spng_plte plte{};
        plte.n_entries = uint32_t(levels + 1);
        for (int i = 0; i <= levels; ++i)
            plte.entries[i] = {uint8_t(i * 7), uint8_t(255 - i * 3), uint8_t(i * 11), 0};
        EXPECT_EQ(spng_set_plte(enc, &plte), 0);
    }
    if (c.transparencyChunk) {
        spng_trns trns{};
        if (c.type == Palette) {
            trns.n_type3_entries = uint32_t(levels + 1);
            for (int i = 0; i <= levels; ++i) trns.type3_alpha[i] = uint8_t(i * 5);
        } else if (c.type == Grey) {
            trns.gray = 0;  // black is the transparent key
        }
        EXPECT_EQ(spng_set_trns(enc, &trns), 0);
    }
    int rc = spng_encode_image(enc, raw.data(), raw.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    EXPECT_EQ(rc, 0) << c.label << ": " << spng_strerror(rc);
    return takePng(enc);
}

class PngFormats : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngFormats, DecodeToPremultipliedColour) {
    const PngCase& c = GetParam();
    auto png = writePng(c);
    ASSERT_FALSE(png.empty());
    auto decoded = decodeImage(png, std::string(c.label) + ".png");
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const PixelBuffer& image = *decoded.value();
    ASSERT_EQ(image.width(), kWidth);
    ASSERT_EQ(image.height(), kHeight);
    // 16-bit samples are reduced to 8 bits; allow the rounding of that step.
    const int tolerance = c.depth == 16 ? 1 : 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t want = premultiplied(expectedColour(c, x, y));
            uint32_t got = image.pixel(x, y);
            ASSERT_LE(maxChannelDifference(got, want), tolerance)
                << c.label << " at " << x << "," << y << std::hex << ": got 0x" << got << ", want 0x" << want;
        }
}

INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngFormats,
    ::testing::Values(PngCase{"grey1", Grey, 1, false, false}, PngCase{"grey2", Grey, 2, false, false},
                      PngCase{"grey4_keyed", Grey, 4, false, true}, PngCase{"grey8", Grey, 8, false, false},
                      PngCase{"grey16", Grey, 16, false, false}, PngCase{"grey_alpha8", GreyAlpha, 8, false, false},
                      PngCase{"grey_alpha16", GreyAlpha, 16, false, false}, PngCase{"rgb8", Rgb, 8, false, false},
                      PngCase{"rgb16", Rgb, 16, false, false}, PngCase{"rgba8", RgbAlpha, 8, false, false},
                      PngCase{"rgba16", RgbAlpha, 16, false, false}, PngCase{"palette1", Palette, 1, false, false},
                      PngCase{"palette4_trns", Palette, 4, false, true}, PngCase{"palette8_trns", Palette, 8, false, true},
                      PngCase{"rgba8_adam7", RgbAlpha, 8, true, false}, PngCase{"palette8_adam7", Palette, 8, true, true},
                      PngCase{"grey1_adam7", Grey, 1, true, false}),
    [](const ::testing::TestParamInfo<PngCase>& info) { return std::string(info.param.label); });

TEST(PngAlpha, KnownPixelIsPremultiplied) {
    PngCase one{"one", RgbAlpha, 8, false, false};
    spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{1, 1, 8, uint8_t(one.type), 0, 0, 0};
    spng_set_ihdr(enc, &ihdr);
    uint8_t pixel[4] = {200, 100, 50, 128};
    ASSERT_EQ(spng_encode_image(enc, pixel, 4, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    std::vector<uint8_t> bytes = takePng(enc);
    auto decoded = decodeImage(bytes, "one.png");
    ASSERT_TRUE(decoded.ok());
    // 200, 100 and 50 at alpha 128/255 are 100.4, 50.2 and 25.1.
    EXPECT_EQ(decoded.value()->pixel(0, 0), argb(128, 100, 50, 25));
}

TEST(PngFixtures, InterlacedEqualsTheSequentialOriginal) {
    auto adam7 = load("png/chelsea_adam7.png");
    auto plain = load("photos/chelsea.png");
    ASSERT_TRUE(adam7 && plain);
    EXPECT_EQ(rmse(*adam7, *plain), 0.0);
}

TEST(PngFixtures, AlphaPhotoKeepsPremultipliedInvariant) {
    auto image = load("png/tmshre_riaphotographs_alpha.png");
    ASSERT_TRUE(image);
    int transparent = 0, partial = 0;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            uint32_t p = image->pixel(x, y), a = alphaOf(p);
            ASSERT_LE(redOf(p), a);
            ASSERT_LE(greenOf(p), a);
            ASSERT_LE(blueOf(p), a);
            transparent += a == 0;
            partial += a > 0 && a < 255;
        }
    EXPECT_GT(partial, 0);
    EXPECT_GT(transparent + partial, image->width());  // the vignette is really there
}

// The photo carries a Rec.709 profile (sRGB's primaries, the video tone curve): it comes out
// as lcms2 converts its 16-bit samples, not as their high bytes would.
TEST(PngFixtures, SixteenBitPhotoIsConvertedFromItsFullDepth) {
    auto bytes = readBytes(fixture("png/DJI-FC6310-16bit_709_v4_krita.png"));
    auto decoded = decodeImage(bytes, "16bit.png");
    ASSERT_TRUE(decoded.ok());
    // Read the samples at full depth independently and convert them with the file's profile.
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    size_t size = 0;
    ASSERT_EQ(spng_decoded_image_size(ctx, SPNG_FMT_RGBA16, &size), 0);
    std::vector<uint16_t> wide(size / 2);
    ASSERT_EQ(spng_decode_image(ctx, wide.data(), size, SPNG_FMT_RGBA16, 0), 0);
    spng_iccp iccp{};
    ASSERT_EQ(spng_get_iccp(ctx, &iccp), 0);
    cmsHPROFILE profile = cmsOpenProfileFromMem(iccp.profile, cmsUInt32Number(iccp.profile_len));
    spng_ctx_free(ctx);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM toSrgb = cmsCreateTransform(profile, TYPE_RGBA_16, srgb, TYPE_RGBA_8, INTENT_RELATIVE_COLORIMETRIC,
                                              cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOOPTIMIZE);
    std::vector<uint8_t> converted(wide.size());
    cmsDoTransform(toSrgb, wide.data(), converted.data(), cmsUInt32Number(wide.size() / 4));
    cmsDeleteTransform(toSrgb);
    cmsCloseProfile(srgb);
    cmsCloseProfile(profile);
    const PixelBuffer& image = *decoded.value();
    int distinctLowBytes = 0, changed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const size_t at = (size_t(y) * image.width() + x) * 4;
            const uint16_t* s = &wide[at];
            const uint32_t want = argb(255, converted[at], converted[at + 1], converted[at + 2]);
            ASSERT_LE(maxChannelDifference(image.pixel(x, y), want), 1) << x << "," << y;
            distinctLowBytes += (s[0] & 255) != (s[0] >> 8);
            changed += maxChannelDifference(want, argb(255, s[0] / 257, s[1] / 257, s[2] / 257)) > 2;
        }
    EXPECT_GT(distinctLowBytes, 0);  // genuinely 16-bit data
    EXPECT_GT(changed, 0);           // and a profile that changes it
}

// Cuts inside the header or the image data and a flipped byte in the image data are clean
// errors naming the file; a file that lacks only its end chunk still has every row.
TEST(PngDamage, CutsAndCorruptionAreErrors) {
    auto bytes = readBytes(fixture("photos/chelsea.png"));
    ASSERT_GT(bytes.size(), 1000u);
    for (size_t keep : {size_t(8), size_t(20), size_t(33), size_t(100), bytes.size() / 3, bytes.size() - 40}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + keep);
        auto decoded = decodeImage(cut, "cut.png");
        ASSERT_FALSE(decoded.ok()) << keep;
        EXPECT_TRUE(decoded.error().message.starts_with("cut.png: ")) << decoded.error().message;
    }
    std::vector<uint8_t> flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x5A;  // inside the image data: its chunk's checksum fails
    auto decoded = decodeImage(flipped, "flipped.png");
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().message.find("damaged"), std::string::npos) << decoded.error().message;

    std::vector<uint8_t> noEnd(bytes.begin(), bytes.end() - 12);  // IEND removed
    auto whole = decodeImage(bytes, "whole.png"), partial = decodeImage(noEnd, "no_end.png");
    ASSERT_TRUE(whole.ok() && partial.ok());
    EXPECT_EQ(rmse(*whole.value(), *partial.value()), 0.0);
}

}  // namespace
}  // namespace tinta::codecs::testing
