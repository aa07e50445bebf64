// SPDX-License-Identifier: GPL-3.0-or-later
// WebP and HEIF decoding, format sniffing, and the size limits of every decoder.
#include <libheif/heif.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/desktop/codecs/image_format.h"
#include "tests/platform/codecs/codec_test_support.h"

// x265, which only the HEIC-making test below uses, keeps a few small buffers to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace tinta::codecs::testing {
namespace {

// Reaching all 255 matters because a lossy WebP may have no alpha at all, and the decoder must
// then fill it in as opaque. ASSERT stops at the first wrong pixel, so a bad decode gives one
// failure instead of one per pixel.
TEST(Webp, OpaquePhotoIsOpaque) {
    auto image = load("webp/yellow_rose.lossy.webp");
    ASSERT_TRUE(image);
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) ASSERT_EQ(alphaOf(image->pixel(x, y)), 255u);
}

// Compared with libwebp's straight (unpremultiplied) RGBA output of the same file.
TEST(Webp, AlphaIsPremultipliedInCairoOrder) {
    auto bytes = readBytes(fixture("webp/yellow_rose.lossy-with-alpha.webp"));
    auto decoded = decodeImage(bytes, "rose.webp");
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    int w = 0, h = 0;
    // The buffer holds R, G, B, A bytes with no row padding, so pixel (x, y) starts at (y * w + x)
    // * 4. It belongs to the caller and goes back through WebPFree.
    uint8_t* straight = WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h);
    ASSERT_NE(straight, nullptr);
    const PixelBuffer& image = *decoded.value();
    ASSERT_EQ(image.width(), w);
    ASSERT_EQ(image.height(), h);
    int transparent = 0, partial = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = straight + (size_t(y) * w + x) * 4;
            // A double keeps the fraction until lround: a channel of 200 at alpha 128 is 100.39
            // and becomes 100. Alpha 255 leaves a channel as it is and alpha 0 makes it 0.
            double a = s[3];
            uint32_t want = argb(s[3], uint32_t(std::lround(s[0] * a / 255)), uint32_t(std::lround(s[1] * a / 255)),
                                 uint32_t(std::lround(s[2] * a / 255)));
            // One level of difference is allowed, since the decoder may round the same product
            // another way.
            ASSERT_LE(maxChannelDifference(image.pixel(x, y), want), 1) << x << "," << y;
            transparent += s[3] == 0;
            partial += s[3] > 0 && s[3] < 255;
        }
    WebPFree(straight);
    // Without clear and half-clear pixels in the file, the comparison above would prove nothing
    // about premultiplying.
    EXPECT_GT(transparent, 0);
    EXPECT_GT(partial, 0);
}

TEST(Webp, CutFileIsAnError) {
    auto bytes = readBytes(fixture("webp/yellow_rose.lossy.webp"));
    // 12 bytes are exactly the RIFF header with its WEBP kind, and 30 end ten bytes past the first
    // chunk's own 8-byte header.
    for (size_t keep : {size_t(12), size_t(30), bytes.size() / 2}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + keep);
        auto decoded = decodeImage(cut, "rose.webp");
        ASSERT_FALSE(decoded.ok()) << keep;
        EXPECT_TRUE(decoded.error().message.starts_with("rose.webp: ")) << decoded.error().message;
    }
}

// An animation arrives as its first frame; one cut short is an error like any damaged file.
TEST(Webp, AnimationGivesItsFirstFrame) {
    const int w = 8, h = 6;
    WebPAnimEncoderOptions options;
    // The Init functions of libwebp return 0 when the header and the library have incompatible
    // versions, so their results are checked before the structs are used.
    ASSERT_TRUE(WebPAnimEncoderOptionsInit(&options));
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
    ASSERT_NE(encoder, nullptr);
    WebPConfig config;
    ASSERT_TRUE(WebPConfigInit(&config));
    // Lossless coding brings the colours back exactly, which the equality check on the decoded
    // pixels depends on. Both colours are opaque, so premultiplying leaves them unchanged too.
    config.lossless = 1;
    const uint32_t colours[] = {0xffd02020u, 0xff2040e0u};  // A, R, G, B as in our buffers
    for (int i = 0; i < 2; ++i) {
        WebPPicture frame;
        ASSERT_TRUE(WebPPictureInit(&frame));
        // This must be set before WebPPictureAlloc, which uses it to choose between ARGB and YUV
        // planes. Otherwise frame.argb would have no memory behind it.
        frame.use_argb = 1;
        frame.width = w;
        frame.height = h;
        ASSERT_TRUE(WebPPictureAlloc(&frame));
        for (int p = 0; p < w * h; ++p) frame.argb[p] = colours[i];
        // The third argument is the frame's start in milliseconds: 0 for the first and 100 for the
        // second.
        ASSERT_TRUE(WebPAnimEncoderAdd(encoder, &frame, i * 100, &config));
        WebPPictureFree(&frame);
    }
    // A null frame ends the sequence and has to come before assembling. Its time closes the last
    // frame, which so lasts from 100 to 200 ms.
    WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr);
    WebPData file;
    WebPDataInit(&file);
    ASSERT_TRUE(WebPAnimEncoderAssemble(encoder, &file));
    WebPAnimEncoderDelete(encoder);
    // Copied out first, because WebPDataClear frees the assembled file.
    std::vector<uint8_t> bytes(file.bytes, file.bytes + file.size);
    WebPDataClear(&file);

    auto decoded = decodeImage(bytes, "moving.webp");
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    ASSERT_EQ(decoded.value()->width(), w);
    ASSERT_EQ(decoded.value()->height(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(decoded.value()->pixel(x, y), colours[0]) << x << "," << y;

    // The start is intact, so this is still recognisable as WebP, but the RIFF size in its header
    // promises more bytes than are left.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() * 2 / 3);
    auto damaged = decodeImage(cut, "moving.webp");
    ASSERT_FALSE(damaged.ok());
    EXPECT_TRUE(damaged.error().message.starts_with("moving.webp: ")) << damaged.error().message;
}

TEST(Heif, HeicLooksLikeThePhotoItWasMadeFrom) {
    auto heic = load("heic/sunset_q50.heic");
    auto jpeg = load("photos/sunset.jpg");
    ASSERT_TRUE(heic && jpeg);
    EXPECT_LT(rmse(*heic, *jpeg), 5.0);  // quality 50 loses detail, not the picture
}

TEST(Heif, AvifDecodesOrSaysItCannot) {
    // libheif counts these calls and loads its codec plugins in heif_init, so the question about
    // AV1 is asked between a matching pair.
    heif_init(nullptr);
    const bool present = heif_have_decoder_for_format(heif_compression_AV1);
    heif_deinit();
    auto decoded = decodeImageFile(fixture("heic/sunset_q50.avif"));
    // Which half of the test runs depends on the machine. Where AV1 cannot be decoded, the exact
    // message is the requirement, so rewording it means changing this line too.
    if (!present) {
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().message, "sunset_q50.avif: no AVIF decoder is available on this system");
        return;
    }
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    auto jpeg = load("photos/sunset.jpg");
    EXPECT_LT(rmse(*decoded.value(), *jpeg), 7.0);
}

// A HEIC written here with libheif's encoder: a colour field with a transparent band.
std::vector<uint8_t> writeHeic(int width, int height, bool withAlpha) {
    heif_init(nullptr);
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // Checks in this helper are EXPECT, because ASSERT returns without a value and does not
    // compile in a function that returns one.
    EXPECT_EQ(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code, heif_error_Ok);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* image = nullptr;
    // Interleaved chroma keeps the channels side by side in a single plane, so one
    // heif_image_add_plane call at 8 bits per channel is enough.
    heif_image_create(width, height, heif_colorspace_RGB, withAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const int channels = withAlpha ? 4 : 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stepped by stride, which libheif may pad beyond width * channels. With
            // alpha, pixel (3, 2) is at 2 * stride + 12.
            uint8_t* p = plane + ptrdiff_t(y) * stride + x * channels;
            p[0] = 200, p[1] = 120, p[2] = 40;
            // For a height of 64, rows 0 to 31 are opaque and rows 32 to 63 fully transparent.
            if (withAlpha) p[3] = y < height / 2 ? 255 : 0;
        }
    EXPECT_EQ(heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code, heif_error_Ok);
    std::vector<uint8_t> bytes;
    heif_writer writer{};
    // Tells libheif which version of the writer struct this is, and so which fields it may use.
    writer.writer_api_version = 1;
    // A lambda without captures converts to the C function pointer libheif wants, so the output
    // vector travels through the user pointer given to heif_context_write. Appending keeps the
    // result right even if the data comes in several calls.
    writer.write = [](heif_context*, const void* data, size_t size, void* user) {
        auto* out = static_cast<std::vector<uint8_t>*>(user);
        out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    EXPECT_EQ(heif_context_write(ctx, &writer, &bytes).code, heif_error_Ok);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    heif_deinit();
    return bytes;
}

TEST(Heif, MadeHeicKeepsSizeColourAndAlpha) {
    auto bytes = writeHeic(96, 64, true);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(sniffFormat(bytes), ImageFormat::Heif);
    auto decoded = decodeImage(bytes, "made.heic");
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const PixelBuffer& image = *decoded.value();
    ASSERT_EQ(image.width(), 96);
    ASSERT_EQ(image.height(), 64);
    // Rows 10 and 54 both lie 22 rows from the edge of the transparent band at row 32, away from
    // any smearing by the lossy encoder. The opaque colour gets a tolerance of 8 for that loss;
    // the transparent pixel must be exactly 0.
    EXPECT_LE(maxChannelDifference(image.pixel(48, 10), argb(255, 200, 120, 40)), 8);
    EXPECT_EQ(image.pixel(48, 54), 0u);  // transparent premultiplies to nothing
}

TEST(Heif, DamagedHeicIsAnError) {
    auto bytes = readBytes(fixture("heic/sunset_q50.heic"));
    for (size_t keep : {size_t(40), size_t(400), bytes.size() / 2}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + keep);
        auto decoded = decodeImage(cut, "cut.heic");
        ASSERT_FALSE(decoded.ok()) << keep;
        EXPECT_TRUE(decoded.error().message.starts_with("cut.heic: ")) << decoded.error().message;
    }
}

struct SniffCase {
    std::vector<uint8_t> bytes;
    ImageFormat format;
};

// The terminating zero is left out, as a text file would not have it.
std::vector<uint8_t> ascii(const char* text) { return {text, text + std::strlen(text)}; }

// `kind` needs at least eight characters: the RIFF kind and the first chunk's name, as in "WEBPVP8
// " with its trailing space. The size field says 16 though 8 bytes follow, so a format must be
// recognised without a complete file.
std::vector<uint8_t> riff(const char* kind) {
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F', 0x10, 0, 0, 0};
    bytes.insert(bytes.end(), kind, kind + 8);
    return bytes;
}

TEST(Sniff, RecognisesFormatsByTheirFirstBytes) {
    // Builds a whole ftyp box: length, name, major brand, version and two compatible brands are 4
    // bytes each, which makes the 24 in its first field. Since "isom" is in every box, it must not
    // count as HEIF by itself.
    auto ftyp = [](const char* major, const char* compatible) {
        std::vector<uint8_t> b = {0, 0, 0, 24, 'f', 't', 'y', 'p'};
        b.insert(b.end(), major, major + 4);
        b.insert(b.end(), {0, 0, 0, 0});
        b.insert(b.end(), compatible, compatible + 4);
        b.insert(b.end(), {'i', 's', 'o', 'm'});
        return b;
    };
    // The second PNG row differs from the signature in one byte, which must be enough to refuse
    // it. The one-byte and empty rows check input shorter than any signature.
    const std::vector<SniffCase> cases = {
        {{0xFF, 0xD8, 0xFF, 0xE0}, ImageFormat::Jpeg},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, ImageFormat::Png},
        {{0x89, 0xAF, 'N', 'G', '\r', '\n', 0x1A, '\n'}, ImageFormat::Unknown},
        {riff("WEBPVP8 "), ImageFormat::Webp},
        {riff("WAVEfmt "), ImageFormat::Unknown},
        {ftyp("heic", "mif1"), ImageFormat::Heif},
        {ftyp("avif", "mif1"), ImageFormat::Heif},
        {ftyp("isom", "heix"), ImageFormat::Heif},  // found among the compatible brands
        {ftyp("isom", "mp42"), ImageFormat::Unknown},  // a video
        {ascii("just some text\n"), ImageFormat::Unknown},
        {{0xFF}, ImageFormat::Unknown},
        {{}, ImageFormat::Unknown},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(sniffFormat(cases[i].bytes), cases[i].format) << "case " << i;
}

// Each decoder refuses a picture one pixel (or one side) beyond its limits, and takes one
// exactly at them.
struct LimitCase {
    const char* path;
    int width, height;  // as stored
};

// GoogleTest finds this by argument-dependent lookup and shows the path for a failing case instead
// of the struct's raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.path; }

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, AppliedBeforeDecodingInEveryFormat) {
    LimitCase c = GetParam();
    auto bytes = readBytes(fixture(c.path));
    // The limits are the pixel count and the longer side; the other members keep their defaults.
    // For 451 x 300 that is 135300 and 451. A quarter turn changes neither number, so stored sizes
    // serve for a photo with an orientation as well.
    DecodeLimits exact{int64_t(c.width) * c.height, std::max(c.width, c.height)};
    EXPECT_TRUE(decodeImage(bytes, "exact", exact).ok()) << c.path;
    // Each of these breaks one limit and meets the other, so both checks are proved separately:
    // 135299 pixels with side 451, then 135300 pixels with side 450.
    DecodeLimits fewerPixels{int64_t(c.width) * c.height - 1, std::max(c.width, c.height)};
    DecodeLimits shorterSide{int64_t(c.width) * c.height, std::max(c.width, c.height) - 1};
    for (const DecodeLimits& limits : {fewerPixels, shorterSide}) {
        auto decoded = decodeImage(bytes, "limited", limits);
        ASSERT_FALSE(decoded.ok()) << c.path;
        EXPECT_TRUE(decoded.error().message.starts_with("limited: the image is too large (")) << decoded.error().message;
    }
}

// The sizes must be the files' real stored ones. Too small a number makes the exact case fail, and
// too large a one lets the reduced limits pass.
INSTANTIATE_TEST_SUITE_P(Formats, Limits,
                         ::testing::Values(LimitCase{"photos/sunset.jpg", 1024, 1024},
                                           LimitCase{"exif/exif8_portrait_made.jpg", 720, 480},
                                           LimitCase{"photos/chelsea.png", 451, 300},
                                           LimitCase{"webp/yellow_rose.lossy.webp", 400, 301},
                                           LimitCase{"heic/sunset_q50.heic", 1024, 1024}));

TEST(DecodeFile, MissingFileAndFolderAreErrorsNamingThem) {
    auto missing = decodeImageFile(fixture("absent/no-such-photo.jpg"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().message.starts_with("no-such-photo.jpg: cannot be opened")) << missing.error().message;
    // Linux lets a folder be opened for reading and fails at the read, so only the name at the
    // front of the message is fixed here.
    auto folder = decodeImageFile(fixture("photos"));
    ASSERT_FALSE(folder.ok());
    EXPECT_TRUE(folder.error().message.starts_with("photos: ")) << folder.error().message;
    DecodeLimits tiny;
    tiny.maxFileBytes = 1000;
    auto big = decodeImageFile(fixture("photos/sunset.jpg"), tiny);
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.error().message.find("too large"), std::string::npos);
}

// A large file is read in parts side by side: every size comes back byte for byte, whichever
// part a byte falls in, and a file that is not there is the same error as before.
TEST(DecodeFile, ReadsLargeFilesWholeInParts) {
    const std::string path = ::testing::TempDir() + "tinta-read-parts.bin";
    // Empty, tiny, one byte short of 8 MiB, and two sizes a few bytes past a whole number of MiB,
    // so that an uneven remainder is read too.
    for (size_t size : {size_t(0), size_t(5), (size_t(8) << 20) - 1, (size_t(24) << 20) + 7, (size_t(40) << 20) + 3}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> written(size);
        // The multiplication makes neighbouring bytes differ: indexes 0, 1 and 2 give 0, 187 and
        // 119. A read that is off by one byte therefore fails the comparison.
        for (size_t i = 0; i < size; ++i) written[i] = uint8_t(i * 2654435761u >> 13);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is read back.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(written.data()), std::streamsize(size));
        auto read = readImageBytes(path);
        ASSERT_TRUE(read.ok()) << read.error().message;
        // This has to stop the test on a mismatch: std::equal below takes its length from
        // `written` and would run past a shorter result.
        ASSERT_EQ(read.value().size, size);
        EXPECT_TRUE(std::equal(written.begin(), written.end(), read.value().bytes().begin()));
    }
    // The path that was just read successfully becomes the missing file, so the error cannot
    // depend on an odd name or folder.
    std::remove(path.c_str());
    auto missing = readImageBytes(path);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().message.starts_with("tinta-read-parts.bin: cannot be opened")) << missing.error().message;
}

}  // namespace
}  // namespace tinta::codecs::testing
