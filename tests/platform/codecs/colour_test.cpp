// SPDX-License-Identifier: GPL-3.0-or-later
// Colour management on decode: photos in other colour spaces come out as lcms2 converts them
// to sRGB, and as the sRGB values their charts were made from; sRGB and untagged photos come
// out exactly as stored.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <spng.h>
#include <turbojpeg.h>
#include <webp/decode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/desktop/codecs/colour_profile.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/codecs/photo_metadata.h"
#include "tests/platform/codecs/codec_test_support.h"
#include "tests/platform/codecs/colour_chart.h"

namespace tinta::codecs::testing {
namespace {

// Builds a path under the colour folder and, unlike fixture(), checks nothing. A file that is not
// there reaches the tests as the empty vector readBytes returns.
std::string own(const std::string& name) { return std::string(TINTA_OWN_FIXTURES) + "/colour/" + name; }

// Pixels as the file stores them, read with the format's own library: straight R, G, B, A
// in 8 or 16 bits.
struct Raw {
    int width = 0, height = 0;
    bool deep = false;
    std::vector<uint8_t> rgba8;
    std::vector<uint16_t> rgba16;
};

// The header is read first because its size decides the buffer. A pitch of 0 means tightly packed
// rows, and TJPF_RGBA fills the alpha byte with 255, so a JPEG passes as an opaque RGBA image.
// TurboJPEG does not apply an embedded profile, which is what makes these the stored values.
Raw rawJpeg(const std::vector<uint8_t>& bytes) {
    Raw raw;
    tjhandle tj = tjInitDecompress();
    int ss = 0, cs = 0;
    tjDecompressHeader3(tj, bytes.data(), bytes.size(), &raw.width, &raw.height, &ss, &cs);
    raw.rgba8.resize(size_t(raw.width) * raw.height * 4);
    EXPECT_EQ(tjDecompress2(tj, bytes.data(), bytes.size(), raw.rgba8.data(), raw.width, 0, raw.height, TJPF_RGBA, 0), 0);
    tjDestroy(tj);
    return raw;
}

Raw rawPng(const std::vector<uint8_t>& bytes) {
    Raw raw;
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    spng_get_ihdr(ctx, &ihdr);
    raw.width = int(ihdr.width), raw.height = int(ihdr.height), raw.deep = ihdr.bit_depth == 16;
    size_t size = 0;
    // Asking for RGBA gives opaque PNGs an alpha channel too, so the callers can index four
    // channels whatever the file's colour type. With no decode flags, libspng leaves gamma
    // uncorrected. The 16-bit samples come in the machine's byte order, as lcms2's TYPE_RGBA_16
    // expects them.
    const int fmt = raw.deep ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    spng_decoded_image_size(ctx, fmt, &size);
    if (raw.deep) {
        // `size` is in bytes and the vector holds 16-bit samples, hence half as many elements; the
        // decode call still takes the byte count.
        raw.rgba16.resize(size / 2);
        EXPECT_EQ(spng_decode_image(ctx, raw.rgba16.data(), size, fmt, 0), 0);
    } else {
        raw.rgba8.resize(size);
        EXPECT_EQ(spng_decode_image(ctx, raw.rgba8.data(), size, fmt, 0), 0);
    }
    spng_ctx_free(ctx);
    return raw;
}

Raw rawHeic(const std::vector<uint8_t>& bytes) {
    Raw raw;
    heif_context* ctx = heif_context_alloc();
    // The context reads straight from `bytes` instead of a copy, so the caller's vector has to
    // outlive it. It does: the context is freed before this function returns.
    heif_context_read_from_memory_without_copy(ctx, bytes.data(), bytes.size(), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(ctx, &handle);
    heif_image* image = nullptr;
    EXPECT_EQ(heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code,
              heif_error_Ok);
    raw.width = heif_image_get_width(image, heif_channel_interleaved);
    raw.height = heif_image_get_height(image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    // A decoded row may be followed by padding, so rows are `stride` bytes apart but just width *
    // 4 of them are kept. Copying the plane in one piece would shift the later rows whenever the
    // stride is larger.
    for (int y = 0; y < raw.height; ++y) raw.rgba8.insert(raw.rgba8.end(), plane + y * stride, plane + y * stride + raw.width * 4);
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(ctx);
    return raw;
}

Raw rawWebp(const std::vector<uint8_t>& bytes) {
    Raw raw;
    // The library allocates this buffer and returns null when decoding fails. The pixels are
    // copied out before WebPFree, and a failure leaves `rgba8` empty after the expectation has
    // reported it.
    uint8_t* pixels = WebPDecodeRGBA(bytes.data(), bytes.size(), &raw.width, &raw.height);
    EXPECT_NE(pixels, nullptr);
    if (pixels) raw.rgba8.assign(pixels, pixels + size_t(raw.width) * raw.height * 4);
    WebPFree(pixels);
    return raw;
}

// lcms2's own conversion of the raw pixels with the profile the file was made with, as
// premultiplied ARGB words: perceptual where the profile has a table for it, relative
// colorimetric with black-point compensation otherwise. Unoptimised: lcms2's faster 16-bit
// transforms are a few steps off near a curve's toe.
std::vector<uint32_t> lcmsReference(const Raw& raw, const std::vector<uint8_t>& icc) {
    cmsHPROFILE src = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Asks whether the profile has a lookup table for the perceptual intent on its input side. The
    // answer sets both the intent and the black-point flag below, and the two have to change
    // together to keep the rule stated above.
    const bool perceptual = cmsIsCLUT(src, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT);
    cmsHTRANSFORM t = cmsCreateTransform(src, raw.deep ? TYPE_RGBA_16 : TYPE_RGBA_8, srgb, TYPE_RGBA_8,
                                         perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC,
                                         (perceptual ? 0 : cmsFLAGS_BLACKPOINTCOMPENSATION) | cmsFLAGS_COPY_ALPHA |
                                             cmsFLAGS_NOOPTIMIZE);
    const size_t n = size_t(raw.width) * raw.height;
    // The output starts as zeros, and lcms2 leaves the extra channel alone unless told to copy it.
    // Without cmsFLAGS_COPY_ALPHA the alpha would stay 0, and the premultiplication below would
    // turn the whole reference into zeros.
    std::vector<uint8_t> out(n * 4);
    if (raw.deep) {
        cmsDoTransform(t, raw.rgba16.data(), out.data(), cmsUInt32Number(n));
    } else {
        cmsDoTransform(t, raw.rgba8.data(), out.data(), cmsUInt32Number(n));
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(src);
    std::vector<uint32_t> words(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &out[i * 4];
        const uint32_t a = p[3];
        // Multiplies by alpha and rounds to nearest: c = 200 with a = 128 gives (25600 + 127) /
        // 255 = 100. With a = 255 the value comes back unchanged, so opaque pixels lose nothing
        // here. Premultiplying comes after the conversion, because a profile's curves apply to
        // straight colour values.
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        words[i] = argb(a, mul(p[0]), mul(p[1]), mul(p[2]));
    }
    return words;
}

// One row of the parameterised tests. `raw` has to be the reader for the file's own format, since
// it supplies both the reference's input and the stored values the patch test looks at.
struct ColourCase {
    const char* file;
    const char* profile;  // the profile it was made with (beside it)
    Raw (*raw)(const std::vector<uint8_t>&);
    int patchTolerance;  // lossy formats move the patches a little, 8 bits of a wide gamut too
};

// gtest finds this function through the argument's type and uses it to print the parameter, so a
// failure names the file instead of dumping the struct's bytes.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.file; }

class ColourFixtures : public ::testing::TestWithParam<ColourCase> {};

// Decodes the file twice: through decodeImage, which converts, and through the format's library,
// whose raw pixels lcmsReference converts. Both start from the same stored values, so compression
// loss cancels out and the one step allowed is for rounding. The sizes are asserted before the
// loop because `expected` is indexed with the raw width.
TEST_P(ColourFixtures, EveryPixelWithinOneStepOfLcms) {
    const ColourCase& c = GetParam();
    const std::vector<uint8_t> bytes = readBytes(own(c.file));
    ASSERT_FALSE(bytes.empty()) << own(c.file) << " is missing";
    auto decoded = decodeImage(bytes, c.file);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const PixelBuffer& image = *decoded.value();
    const Raw raw = c.raw(bytes);
    ASSERT_EQ(image.width(), raw.width);
    ASSERT_EQ(image.height(), raw.height);
    const std::vector<uint32_t> expected = lcmsReference(raw, readBytes(own(c.profile)));
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            worst = std::max(worst, maxChannelDifference(image.pixel(x, y), expected[size_t(y) * raw.width + x]));
    EXPECT_LE(worst, 1);
}

// Checks against the chart's known colours rather than against lcms2, so a mistake shared by the
// decoder and the reference would still show. The loss from compression does count here, which is
// why the tolerance comes from the case.
TEST_P(ColourFixtures, PatchesComeOutAsTheirSrgbValues) {
    const ColourCase& c = GetParam();
    const std::vector<uint8_t> bytes = readBytes(own(c.file));
    auto decoded = decodeImage(bytes, c.file);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const PixelBuffer& image = *decoded.value();
    const Raw raw = c.raw(bytes);
    int rawWorst = 0;
    for (size_t i = 0; i < kChart.size(); ++i) {
        // Takes the centre of the patch, 8 pixels from its edges, where neighbouring colours bleed
        // in least. Patch 8 is column 2, row 1, so x = 2 * 16 + 8 = 40 and y = 16 + 8 = 24. The
        // last row of patches is read at y = 40, above the strip that starts at 48.
        const int x = int(i) % kPatchColumns * kPatch + kPatch / 2, y = int(i) / kPatchColumns * kPatch + kPatch / 2;
        if (alphaOf(image.pixel(x, y)) != 255) continue;  // the alpha chart's columns: compared to lcms above
        const uint32_t want = argb(255, kChart[i][0], kChart[i][1], kChart[i][2]);
        EXPECT_LE(maxChannelDifference(image.pixel(x, y), want), c.patchTolerance) << "patch " << i;
        for (int ch = 0; ch < 3; ++ch) {
            const size_t at = (size_t(y) * raw.width + x) * 4 + size_t(ch);
            // Dividing by 257 brings 16-bit samples to the chart's 8-bit scale: 65535 / 257 = 255,
            // and 200 * 257 = 51400 goes back to 200.
            const int stored = raw.deep ? raw.rgba16[at] / 257 : raw.rgba8[at];
            rawWorst = std::max(rawWorst, std::abs(stored - int(kChart[i][size_t(ch)])));
        }
    }
    // The file's own values are far from sRGB: the chart tests a conversion.
    EXPECT_GT(rawWorst, 12);
}

// Files made in the same space share one reference profile: the four display_p3 files are all
// measured against display_p3.icc, whatever their container. A new row needs its file and profile
// in the colour folder and a reader that matches the format.
INSTANTIATE_TEST_SUITE_P(Formats, ColourFixtures,
                         ::testing::Values(ColourCase{"adobe_rgb.jpg", "adobe_rgb.icc", rawJpeg, 3},
                                           ColourCase{"display_p3.jpg", "display_p3.icc", rawJpeg, 3},
                                           ColourCase{"display_p3.heic", "display_p3.icc", rawHeic, 4},
                                           ColourCase{"display_p3_nclx.heic", "display_p3.icc", rawHeic, 4},
                                           ColourCase{"display_p3_alpha.webp", "display_p3.icc", rawWebp, 1},
                                           ColourCase{"rec2020_cicp.png", "rec2020.icc", rawPng, 3},
                                           ColourCase{"rec2020_icc16.png", "rec2020.icc", rawPng, 1},
                                           ColourCase{"linear16.png", "linear_srgb.icc", rawPng, 1}));

// ---- photos that need nothing done ---------------------------------------------------------

// lcms2's sRGB profile; with `curvePoints`, its curve tabulated at that many points, as compact
// sRGB profiles have it.
std::vector<uint8_t> srgbIcc(int curvePoints = 0) {
    // `curvePoints` is 0 for the exact curve or at least 2 for a table, since the sampling step
    // divides by curvePoints - 1.
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    if (curvePoints > 0) {
        std::vector<cmsUInt16Number> table(static_cast<size_t>(curvePoints));
        // The curve still belongs to the profile, so it is not freed here. The table is filled
        // completely before the tags are rewritten, because writing the red tag replaces the curve
        // this points to.
        auto* exact = static_cast<const cmsToneCurve*>(cmsReadTag(p, cmsSigRedTRCTag));
        // Spreads the sample points evenly from 0 to 65535 with both ends included. With 32
        // points, i = 1 samples at 65535 / 31, rounded to 2114, and i = 31 samples at 65535.
        for (int i = 0; i < curvePoints; ++i)
            table[size_t(i)] = cmsEvalToneCurve16(exact, cmsUInt16Number(std::lround(65535.0 * i / (curvePoints - 1))));
        cmsToneCurve* coarse = cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(curvePoints), table.data());
        for (cmsTagSignature sig : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) cmsWriteTag(p, sig, coarse);
        cmsFreeToneCurve(coarse);
    }
    cmsUInt32Number size = 0;
    // With no buffer, the call just reports how many bytes are needed; the second call writes
    // them.
    cmsSaveProfileToMem(p, nullptr, &size);
    std::vector<uint8_t> icc(size);
    cmsSaveProfileToMem(p, icc.data(), &size);
    cmsCloseProfile(p);
    return icc;
}

// The numbering a well-formed file has: pieces count from 1, not 0. The second parameter, the
// number of pieces, is there so that the signature fits withIcc's function pointer.
int inOrder(int i, int) { return i + 1; }

// `jpeg` with APP2 segments for `icc` in `parts` pieces, the i-th numbered `number(i, parts)`,
// written last piece first when `backwards`.
std::vector<uint8_t> withIcc(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& icc, int parts,
                             int (*number)(int, int) = inOrder, bool backwards = false) {
    std::vector<uint8_t> app2;
    // Rounds up so that `parts` pieces cover the whole profile, the last one taking what remains:
    // 10 bytes in 3 parts gives pieces of 4, 4 and 2.
    const size_t part = (icc.size() + size_t(parts) - 1) / size_t(parts);
    for (int k = 0; k < parts; ++k) {
        const int i = backwards ? parts - 1 - k : k;
        const size_t from = size_t(i) * part, to = std::min(icc.size(), from + part);
        // A JPEG segment's length counts its own two bytes but not the marker. Add the 12-byte
        // identifier with its closing zero, the piece number and the piece count, and that is 16
        // beyond the data. A 600-byte piece gives 616, stored high byte first as 0x02 0x68. The
        // field has 16 bits, so a piece can hold at most 65519 bytes.
        const size_t length = 16 + (to - from);
        const uint8_t head[] = {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)};
        app2.insert(app2.end(), head, head + 4);
        app2.insert(app2.end(), "ICC_PROFILE", "ICC_PROFILE" + 12);
        // Numbered by the piece's place in the profile, not by its place in the file, so writing
        // backwards still leaves correct numbers.
        app2.push_back(uint8_t(number(i, parts)));
        app2.push_back(uint8_t(parts));
        app2.insert(app2.end(), icc.begin() + std::ptrdiff_t(from), icc.begin() + std::ptrdiff_t(to));
    }
    // Skips the two bytes of the start-of-image marker, which has to stay first; the profile
    // segments then come ahead of the photo's other segments.
    jpeg.insert(jpeg.begin() + 2, app2.begin(), app2.end());
    return jpeg;
}

// A 64x48 PNG of varied colours (and alpha), with colour chunks as asked.
struct PngTags {
    bool srgb = false, deep = false;
    std::vector<uint8_t> icc;
    uint32_t gamma = 0;
    bool srgbChromaticities = false;
    std::vector<uint8_t> cicp;
};

std::vector<uint8_t> makePng(const PngTags& tags) {
    spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = 64, ihdr.height = 48, ihdr.bit_depth = tags.deep ? 16 : 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(enc, &ihdr);
    if (tags.srgb) spng_set_srgb(enc, 0);
    if (tags.gamma) spng_set_gama_int(enc, tags.gamma);
    if (tags.srgbChromaticities) {
        // White, red, green and blue as x, y pairs times 100000, so the white point 31270, 32900
        // stands for 0.3127, 0.3290.
        spng_chrm_int chrm{31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
        spng_set_chrm_int(enc, &chrm);
    }
    if (!tags.icc.empty()) {
        spng_iccp iccp{};
        std::strcpy(iccp.profile_name, "profile");
        iccp.profile_len = tags.icc.size();
        iccp.profile = const_cast<char*>(reinterpret_cast<const char*>(tags.icc.data()));
        spng_set_iccp(enc, &iccp);
    }
    // Declared outside the block so that it is still alive when the image is encoded further down.
    // The chunk holds a pointer into `tags`, not a copy, and `tags` lives until the function
    // returns.
    spng_unknown_chunk chunk{};
    if (!tags.cicp.empty()) {
        std::memcpy(chunk.type, "cICP", 4);
        chunk.length = tags.cicp.size();
        chunk.data = const_cast<uint8_t*>(tags.cicp.data());
        chunk.location = SPNG_AFTER_IHDR;
        spng_set_unknown_chunks(enc, &chunk, 1);
    }
    // The seed is fixed, so two calls with the same depth encode the same pixels and their files
    // differ in nothing but the colour chunks. The comparisons between tagged and untagged images
    // rest on this; a varying seed would break them.
    std::mt19937 random(7);
    std::vector<uint8_t> pixels(size_t(64) * 48 * 4 * (tags.deep ? 2 : 1));
    for (auto& b : pixels) b = uint8_t(random());
    EXPECT_EQ(spng_encode_image(enc, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    return takePng(enc);
}

// Exact equality, alpha included: a difference of one step in one channel is enough to fail. The
// tests use it where no conversion may take place at all, not even one that rounds back to nearly
// the same colours.
bool samePixels(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.width()) * 4) != 0) return false;
    return true;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. A failed decode is
// reported here and comes back as null, so callers have to assert the pointer before they
// dereference it.
PixelBufferPtr decodeOrNull(const std::vector<uint8_t>& bytes, const std::string& name) {
    auto decoded = decodeImage(bytes, name);
    EXPECT_TRUE(decoded.ok()) << name << ": " << (decoded.ok() ? "" : decoded.error().message);
    return decoded.ok() ? decoded.value() : nullptr;
}

// A profile that is sRGB, or that cannot be read or put together, must leave the pixels exactly as
// in the untagged file. The two cases with wrong segment numbers carry a P3 profile on purpose: it
// would visibly change the photo if the pieces were joined regardless of their numbers.
TEST(SrgbPhotos, JpegWithAnSrgbProfileOrABrokenOneDecodesAsUntagged) {
    const std::vector<uint8_t> plain = readBytes(std::string(TINTA_OWN_FIXTURES) + "/jpeg/sampling_444.jpg");
    ASSERT_FALSE(plain.empty());
    const auto untagged = decodeOrNull(plain, "plain.jpg");
    const std::vector<uint8_t> p3 = readBytes(own("display_p3.icc"));
    std::vector<uint8_t> garbage(600, 0x5A);
    struct Case {
        const char* label;
        std::vector<uint8_t> jpeg;
    } cases[] = {
        {"sRGB profile", withIcc(plain, srgbIcc(), 1)},
        {"sRGB profile in three segments", withIcc(plain, srgbIcc(), 3)},
        {"compact sRGB profile (32-point curve)", withIcc(plain, srgbIcc(32), 1)},
        {"damaged profile", withIcc(plain, garbage, 1)},
        {"a segment numbered twice", withIcc(plain, p3, 2, [](int, int) { return 1; })},
        {"segments numbered past their count", withIcc(plain, p3, 2, [](int i, int) { return i + 2; })},
    };
    for (const Case& c : cases) {
        const auto image = decodeOrNull(c.jpeg, c.label);
        ASSERT_TRUE(image && untagged);
        EXPECT_TRUE(samePixels(*image, *untagged)) << c.label;
    }
}

TEST(SrgbPhotos, JpegProfileSegmentsJoinInTheirNumberedOrder) {
    const std::vector<uint8_t> plain = readBytes(std::string(TINTA_OWN_FIXTURES) + "/jpeg/sampling_444.jpg");
    const std::vector<uint8_t> p3 = readBytes(own("display_p3.icc"));
    const std::vector<uint8_t> backwards = withIcc(plain, p3, 3, inOrder, true);
    // Checks the joined bytes directly, apart from any pixels: the pieces lie in the file as 3, 2,
    // 1 and have to come out as the original profile.
    EXPECT_EQ(detail::jpegColourTag(backwards).icc, p3);
    const auto whole = decodeOrNull(withIcc(plain, p3, 1), "one.jpg");
    const auto reversed = decodeOrNull(backwards, "reversed.jpg");
    const auto untagged = decodeOrNull(plain, "plain.jpg");
    ASSERT_TRUE(whole && reversed && untagged);
    // Without this the next check would prove little: if the profile were ignored in both files,
    // they would still be equal.
    EXPECT_FALSE(samePixels(*whole, *untagged));  // P3 does change the photo
    EXPECT_TRUE(samePixels(*reversed, *whole));
}

struct PngCase {
    const char* label;
    void (*tag)(PngTags&);
};

// Covers single tags that mean sRGB and pairs that disagree. The pairs fix the precedence: cICP
// wins over iCCP, and the sRGB chunk wins over gAMA. Had the losing tag been followed, the pixels
// would have changed.
TEST(SrgbPhotos, PngTaggedAsSrgbDecodesAsUntagged) {
    const PngCase cases[] = {
        {"sRGB chunk", [](PngTags& t) { t.srgb = true; }},
        {"gAMA 1/2.2 alone", [](PngTags& t) { t.gamma = 45455; }},
        {"gAMA 1/2.2 with sRGB's cHRM", [](PngTags& t) { t.gamma = 45455, t.srgbChromaticities = true; }},
        {"iCCP of sRGB", [](PngTags& t) { t.icc = srgbIcc(); }},
        {"cICP of sRGB", [](PngTags& t) { t.cicp = {1, 13, 0, 1}; }},
        {"cICP of sRGB over a P3 iCCP", [](PngTags& t) { t.icc = readBytes(own("display_p3.icc")), t.cicp = {1, 13, 0, 1}; }},
        {"sRGB chunk over a linear gAMA", [](PngTags& t) { t.srgb = true, t.gamma = 100000; }},
    };
    // The untagged image is made anew for each depth, because the random bytes spread differently
    // over 8-bit and 16-bit samples.
    for (bool deep : {false, true}) {
        PngTags plainTags;
        plainTags.deep = deep;
        const auto untagged = decodeOrNull(makePng(plainTags), "plain.png");
        ASSERT_TRUE(untagged);
        for (const PngCase& c : cases) {
            PngTags tags;
            tags.deep = deep;
            c.tag(tags);
            const auto image = decodeOrNull(makePng(tags), c.label);
            ASSERT_TRUE(image);
            EXPECT_TRUE(samePixels(*image, *untagged)) << c.label << (deep ? ", 16 bits" : ", 8 bits");
        }
    }
}

// The counterpart of the test above, which a decoder that ignored every tag would pass. The last
// case turns the precedence round: following the iCCP would give the identity, so a change shows
// that cICP was used.
TEST(SrgbPhotos, PngTagsThatChangeColoursDoChangeThem) {
    const auto untagged = decodeOrNull(makePng({}), "plain.png");
    const PngCase cases[] = {
        {"linear gAMA", [](PngTags& t) { t.gamma = 100000; }},
        {"P3 iCCP", [](PngTags& t) { t.icc = readBytes(own("display_p3.icc")); }},
        {"cICP of Rec.2020", [](PngTags& t) { t.cicp = {9, 14, 0, 1}; }},
        {"cICP of P3 over an sRGB iCCP", [](PngTags& t) { t.icc = srgbIcc(), t.cicp = {12, 13, 0, 1}; }},
    };
    for (const PngCase& c : cases) {
        PngTags tags;
        c.tag(tags);
        const auto image = decodeOrNull(makePng(tags), c.label);
        ASSERT_TRUE(image && untagged);
        EXPECT_FALSE(samePixels(*image, *untagged)) << c.label;
    }
}

TEST(SrgbPhotos, WebpWithAnSrgbProfileDecodesAsUntagged) {
    const std::vector<uint8_t> plain = readBytes(own("display_p3_alpha.webp"));
    // The same image without its P3 chunk, and with sRGB's in its place.
    auto remux = [&](const std::vector<uint8_t>* icc) {
        // The mux works on its own copies of the image and the chunk (the 1 arguments). The old
        // ICCP chunk is deleted in both cases, then a new one is set if asked. The assembled data
        // belongs to the caller, so it is copied into a vector before WebPDataClear releases it.
        WebPData in{plain.data(), plain.size()}, out{};
        WebPMux* mux = WebPMuxCreate(&in, 1);
        WebPMuxDeleteChunk(mux, "ICCP");
        WebPData chunk{icc ? icc->data() : nullptr, icc ? icc->size() : 0};
        if (icc) WebPMuxSetChunk(mux, "ICCP", &chunk, 1);
        WebPMuxAssemble(mux, &out);
        std::vector<uint8_t> bytes(out.bytes, out.bytes + out.size);
        WebPDataClear(&out);
        WebPMuxDelete(mux);
        return bytes;
    };
    const std::vector<uint8_t> srgb = srgbIcc();
    const auto untagged = decodeOrNull(remux(nullptr), "untagged.webp");
    const auto tagged = decodeOrNull(remux(&srgb), "srgb.webp");
    const auto p3 = decodeOrNull(plain, "p3.webp");
    ASSERT_TRUE(untagged && tagged && p3);
    EXPECT_TRUE(samePixels(*tagged, *untagged));
    EXPECT_FALSE(samePixels(*p3, *untagged));
}

// The decoded photo is already in sRGB, so the saved file must not carry the source's P3 profile,
// or reading it back would convert the colours a second time. The small error allowed is for the
// JPEG compression of the save.
TEST(SrgbPhotos, SavesCarryNoProfileAndDecodeAsTheyWereDrawn) {
    auto photo = decodeOrNull(readBytes(own("display_p3.jpg")), "p3.jpg");
    ASSERT_TRUE(photo);
    auto saved = encodeSavedJpeg(*photo, {});
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    EXPECT_TRUE(detail::jpegColourTag(saved.value()).icc.empty());
    const auto reread = decodeOrNull(saved.value(), "saved.jpg");
    ASSERT_TRUE(reread);
    EXPECT_LT(rmse(*reread, *photo), 1.5);
}

// ---- the conversion itself -----------------------------------------------------------------

// P3 primaries with a different curve for each channel.
std::vector<uint8_t> threeCurvesIcc() {
    const cmsCIExyY d65{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    // The exponents differ so that a conversion applying one channel's curve to all three, or
    // mixing up their order, gives wrong colours. The profile keeps its own copies of the curves,
    // which is why they can be freed right after it is created.
    cmsToneCurve* curves[3] = {cmsBuildGamma(nullptr, 1.8), cmsBuildGamma(nullptr, 2.2), cmsBuildGamma(nullptr, 2.6)};
    cmsHPROFILE p = cmsCreateRGBProfile(&d65, &p3, curves);
    for (cmsToneCurve* c : curves) cmsFreeToneCurve(c);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    std::vector<uint8_t> icc(size);
    cmsSaveProfileToMem(p, icc.data(), &size);
    cmsCloseProfile(p);
    return icc;
}

// Every colour of a large random image, against lcms2's 8-bit transform in both byte orders;
// alpha is left alone. Large enough to be split into bands on several threads; rows of a
// width that leaves a few pixels after the groups a vector row takes.
TEST(ColourConversion, MatchesLcmsOnRandomColoursInBothByteOrders) {
    std::mt19937 random(11);
    // 1531 is 8 * 191 + 3, so a row taken in groups of 4 or 8 pixels leaves 3 over.
    const int width = 1531, height = 1024;
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (auto& b : pixels) b = uint8_t(random());
    // Sets three bytes of each of the first 256 pixels to one value and leaves the fourth, the
    // alpha, random. Equal channels make these greys in either byte order.
    for (int v = 0; v < 256; ++v) std::memset(&pixels[size_t(v) * 4], v, 3);  // every grey
    for (const char* profile : {"adobe_rgb.icc", "display_p3.icc", "rec2020.icc", "linear_srgb.icc", "three curves"}) {
        ColourTag tag;
        tag.icc = std::string(profile) == "three curves" ? threeCurvesIcc() : readBytes(own(profile));
        const ColourConversion conversion = ColourConversion::toSrgb(tag);
        ASSERT_FALSE(conversion.isIdentity()) << profile;
        cmsHPROFILE src = cmsOpenProfileFromMem(tag.icc.data(), cmsUInt32Number(tag.icc.size()));
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        for (ByteOrder order : {ByteOrder::Rgba, ByteOrder::Bgra}) {
            const cmsUInt32Number format = order == ByteOrder::Rgba ? TYPE_RGBA_8 : TYPE_BGRA_8;
            cmsHTRANSFORM t = cmsCreateTransform(src, format, srgb, format, INTENT_RELATIVE_COLORIMETRIC,
                                                 cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOOPTIMIZE);
            // `ours` starts as a copy of the input because convert works in place; `pixels` stays
            // untouched for the alpha comparison and the second byte order.
            std::vector<uint8_t> expected(pixels.size()), ours = pixels;
            cmsDoTransform(t, pixels.data(), expected.data(), cmsUInt32Number(width) * height);
            cmsDeleteTransform(t);
            conversion.convert(ours.data(), width * 4, width, height, order);
            int worst = 0;
            bool alphaKept = true;
            for (size_t i = 0; i < ours.size(); ++i) {
                // Alpha is the fourth byte in both RGBA and BGRA, so one test serves both orders.
                // It has to be kept exactly, while colours may be one step off.
                if (i % 4 == 3) {
                    alphaKept = alphaKept && ours[i] == pixels[i];
                } else {
                    worst = std::max(worst, std::abs(int(ours[i]) - int(expected[i])));
                }
            }
            EXPECT_LE(worst, 1) << profile;
            EXPECT_TRUE(alphaKept) << profile;
            // Row by row gives the same bytes as the bands.
            std::vector<uint8_t> rows = pixels;
            // Samples rows 0, 97, 194 and so on up to 970, starting from the unconverted pixels.
            // The comparison is exact, so convertRow and convert may not differ even by a rounding
            // step.
            for (int y = 0; y < height; y += 97) {
                conversion.convertRow(&rows[size_t(y) * width * 4], width, order);
                EXPECT_EQ(std::memcmp(&rows[size_t(y) * width * 4], &ours[size_t(y) * width * 4], size_t(width) * 4), 0);
            }
        }
        cmsCloseProfile(srgb);
        cmsCloseProfile(src);
    }
}

// An sRGB profile whose perceptual table renders red as blue and blue as red, beside the
// plain colorimetric one (lcms2 samples both from its own sRGB).
std::vector<uint8_t> swappingPerceptualProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM toXyz = cmsCreateTransform(srgb, TYPE_RGB_16, xyz, TYPE_XYZ_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    auto table = [&](bool swap) {
        cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
        // A grid of 17 points a side for three inputs and three outputs, 17 * 17 * 17 = 4913
        // nodes. It is allocated without values, and the sampler below fills it in.
        cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
        // The sampler is a plain function pointer and cannot capture, so the transform and the
        // swap flag travel through its user pointer.
        struct Cargo {
            cmsHTRANSFORM t;
            bool swap;
        } cargo{toXyz, swap};
        cmsStageSampleCLut16bit(
            clut,
            [](const cmsUInt16Number in[], cmsUInt16Number out[], void* user) -> cmsInt32Number {
                const auto* c = static_cast<const Cargo*>(user);
                // Looks up the colour with its ends exchanged when `swap` is set: the node for
                // pure red (65535, 0, 0) is converted as (0, 0, 65535), so it stores the XYZ of
                // blue.
                const cmsUInt16Number rgb[3] = {c->swap ? in[2] : in[0], in[1], c->swap ? in[0] : in[2]};
                cmsDoTransform(c->t, rgb, out, 1);
                // A non-zero result tells lcms2 to go on; returning 0 would stop the sampling.
                return 1;
            },
            &cargo, 0);
        // The table's form (A curves, grid, B curves) wants curves on both sides: identities.
        cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        // The pipeline takes over the stages inserted into it, so freeing the pipeline frees the
        // grid and the curves as well.
        cmsPipelineInsertStage(lut, cmsAT_END, clut);
        cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        return lut;
    };
    cmsPipeline* perceptual = table(true);
    cmsPipeline* colorimetric = table(false);
    // AToB0 is the perceptual table and AToB1 the relative colorimetric one. Since just the first
    // swaps red and blue, the decoded colours tell which table was used.
    cmsWriteTag(srgb, cmsSigAToB0Tag, perceptual);
    cmsWriteTag(srgb, cmsSigAToB1Tag, colorimetric);
    cmsPipelineFree(perceptual);
    cmsPipelineFree(colorimetric);
    cmsDeleteTransform(toXyz);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::vector<uint8_t> icc(size);
    cmsSaveProfileToMem(srgb, icc.data(), &size);
    cmsCloseProfile(xyz);
    cmsCloseProfile(srgb);
    return icc;
}

TEST(ColourConversion, AProfilesPerceptualTableIsUsedWhenItHasOne) {
    const std::vector<uint8_t> plain = readBytes(std::string(TINTA_OWN_FIXTURES) + "/jpeg/sampling_444.jpg");
    const auto untagged = decodeOrNull(plain, "plain.jpg");
    const auto tagged = decodeOrNull(withIcc(plain, swappingPerceptualProfile(), 1), "perceptual.jpg");
    ASSERT_TRUE(untagged && tagged);
    int worst = 0, moved = 0;
    for (int y = 0; y < tagged->height(); ++y)
        for (int x = 0; x < tagged->width(); ++x) {
            const uint32_t p = untagged->pixel(x, y);
            // The expected colour is the untagged one with red and blue exchanged. A pixel with
            // red 200 and blue 50 should come out with red 50 and blue 200; the colorimetric table
            // would leave it 150 off.
            worst = std::max(worst, maxChannelDifference(tagged->pixel(x, y), argb(255, blueOf(p), greenOf(p), redOf(p))));
            // Counts the pixels where the swap can be told apart. On a nearly grey photo the check
            // on `worst` would pass whichever table was used, so over a quarter of the pixels must
            // have red and blue more than 8 apart.
            moved += std::abs(int(redOf(p)) - int(blueOf(p))) > 8;
        }
    EXPECT_LE(worst, 3);  // the table's interpolation
    EXPECT_GT(moved, tagged->width() * tagged->height() / 4);  // the swap shows
}

// A grey photo's profile applies to each of the three equal channels it decodes to.
TEST(ColourConversion, GreyProfileMatchesLcms) {
    const cmsCIExyY d50{0.3457, 0.3585, 1};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE grey = cmsCreateGrayProfile(&d50, linear);
    cmsFreeToneCurve(linear);
    ColourTag tag;
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(grey, nullptr, &size);
    tag.icc.resize(size);
    cmsSaveProfileToMem(grey, tag.icc.data(), &size);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(grey, TYPE_GRAY_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOOPTIMIZE);
    uint8_t levels[256], expected[256 * 3];
    std::vector<uint8_t> rows(256 * 4);
    for (int v = 0; v < 256; ++v) {
        levels[v] = uint8_t(v);
        // Lays out all 256 grey levels as opaque four-byte pixels, the form a decoded grey photo
        // has, while lcms2 gets the same levels as single bytes.
        std::memset(&rows[size_t(v) * 4], v, 3);
        rows[size_t(v) * 4 + 3] = 255;
    }
    cmsDoTransform(t, levels, expected, 256);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(grey);
    const ColourConversion conversion = ColourConversion::toSrgb(tag);
    ASSERT_FALSE(conversion.isIdentity());
    conversion.convertRow(rows.data(), 256, ByteOrder::Bgra);
    // The converted row is BGRA and the reference RGB, yet both are compared by the same channel
    // index: a grey stays neutral in sRGB, so the order makes no difference.
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(rows[size_t(v) * 4 + c] - expected[v * 3 + c]), 1) << v;
    // 64 / 255 is about 0.25, which the sRGB curve encodes as roughly 137. Left unconverted, the
    // byte would still be 64.
    EXPECT_GT(rows[64 * 4], 120);  // linear 1/4 is light grey in sRGB
}

// A tag that cannot be understood has to give the same result as none, so that the photo is left
// as stored instead of failing or shifting its colours. The damaged profile is 300 equal bytes,
// and the unknown codes come without a profile to fall back on.
TEST(ColourConversion, SrgbUntaggedAndUnreadableTagsAreTheIdentity) {
    ColourTag damaged;
    damaged.icc.assign(300, 7);
    ColourTag unknownCodes;
    unknownCodes.cicp = ColourTag::Cicp{99, 99};
    ColourTag srgb;
    srgb.icc = srgbIcc();
    for (const ColourTag& tag : {ColourTag{}, damaged, unknownCodes, srgb})
        EXPECT_TRUE(ColourConversion::toSrgb(tag).isIdentity());
}

}  // namespace
}  // namespace tinta::codecs::testing
