// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG decoding: EXIF orientation, truncated streams, CMYK, greyscale.
#include <turbojpeg.h>

#include <array>
#include <set>

#include "platform/desktop/codecs/orientation.h"
#include "tests/platform/codecs/codec_test_support.h"

namespace tinta::codecs::testing {
namespace {

// Compresses straight through TurboJPEG, so each test picks its own chroma subsampling and
// quality. The stride is multiplied by 4 because it counts pixels while TurboJPEG wants bytes;
// BGRX is how an ARGB word lies in little-endian memory, with alpha ignored.
std::vector<uint8_t> encodeWithTurbo(const PixelBuffer& image, int subsampling, int quality) {
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int rc = tjCompress2(tj, reinterpret_cast<const unsigned char*>(image.data()), image.width(), image.stride() * 4,
                         image.height(), TJPF_BGRX, &jpeg, &size, subsampling, quality, 0);
    EXPECT_EQ(rc, 0) << tjGetErrorStr2(tj);
    // With a null pointer and size 0 passed in, TurboJPEG allocates the output itself, so the
    // bytes are copied out before tjFree releases them.
    std::vector<uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

// An APP1 EXIF block whose IFD0 holds only Orientation, in either byte order, written as the
// standard SHORT or as the LONG some cameras use.
std::vector<uint8_t> exifSegment(int orientation, bool bigEndian, bool asLong) {
    // Built apart from the JPEG segment because TIFF offsets count from the byte-order mark, not
    // from the marker in front of it.
    std::vector<uint8_t> tiff;
    auto put16 = [&](uint32_t v) {
        if (bigEndian) tiff.insert(tiff.end(), {uint8_t(v >> 8), uint8_t(v)});
        else tiff.insert(tiff.end(), {uint8_t(v), uint8_t(v >> 8)});
    };
    auto put32 = [&](uint32_t v) {
        if (bigEndian) put16(v >> 16), put16(v & 0xFFFF);
        else put16(v & 0xFFFF), put16(v >> 16);
    };
    tiff.insert(tiff.end(), bigEndian ? std::initializer_list<uint8_t>{'M', 'M'} : std::initializer_list<uint8_t>{'I', 'I'});
    put16(42);
    // IFD0 starts at offset 8, directly after the mark (2 bytes), the 42 (2) and this offset (4).
    put32(8);
    put16(1);       // one entry
    put16(0x0112);  // Orientation
    put16(asLong ? 4 : 3);
    put32(1);
    // The value field is four bytes wide and a SHORT sits at its start in both byte orders.
    // Big-endian 6 is therefore 00 06 00 00 as a SHORT but 00 00 00 06 as a LONG, and a reader
    // that ignores the type gets one of them wrong.
    if (asLong) put32(uint32_t(orientation));
    else put16(uint32_t(orientation)), put16(0);
    put32(0);  // no IFD1
    std::vector<uint8_t> segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // The JPEG length counts its own two bytes but not the marker, and is big-endian whatever the
    // TIFF order. Here the TIFF part is 26 bytes and the segment 36, so 34 is stored as 00 22.
    size_t length = segment.size() - 2;
    segment[2] = uint8_t(length >> 8), segment[3] = uint8_t(length);
    return segment;
}

// Places the segment right after the two-byte start marker, ahead of the encoder's own segments.
// The input must therefore begin with that marker.
std::vector<uint8_t> withExif(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& segment) {
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// A landscape picture with one solid colour per quadrant, so each corner can be told apart.
enum Corner { TL, TR, BL, BR };
// Indexed by Corner, so the order must stay TL, TR, BL, BR. The colours lie far enough apart that
// compression loss cannot turn one into another.
constexpr std::array<uint32_t, 4> kCornerColour = {argb(255, 230, 20, 20), argb(255, 20, 200, 40),
                                                   argb(255, 30, 40, 220), argb(255, 240, 240, 240)};
std::shared_ptr<PixelBuffer> quadrants(int width, int height) {
    return makeImage(width, height, [&](int x, int y) {
        // Bottom adds 2 and right adds 1, matching Corner: in a 64 x 32 picture, (40, 20) gives 2
        // + 1 = 3, which is BR.
        int corner = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
        return kCornerColour[corner];
    });
}

struct OrientationCase {
    int orientation;
    // Which stored corner shows at the upright picture's top-left, top-right, bottom-left and
    // bottom-right: the meaning of each value (row 0 and column 0 of the stored picture).
    std::array<Corner, 4> upright;
};

// GoogleTest finds this overload by argument type and uses it in its output instead of dumping the
// struct's raw bytes.
void PrintTo(const OrientationCase& c, std::ostream* os) { *os << "orientation " << c.orientation; }

// The two flags are the byte order (true for big-endian) and the value's type (true for LONG), in
// the order exifSegment takes them.
class Orientation : public ::testing::TestWithParam<std::tuple<OrientationCase, bool, bool>> {};

TEST_P(Orientation, TurnsThePictureUpright) {
    auto [c, bigEndian, asLong] = GetParam();
    const int width = 64, height = 32;
    auto jpeg = withExif(encodeWithTurbo(*quadrants(width, height), TJSAMP_444, 95), exifSegment(c.orientation, bigEndian, asLong));
    // The parser is checked on its own first, so a misread tag is told apart from a wrong turn in
    // the decoder.
    ASSERT_EQ(jpegExifOrientation(jpeg), c.orientation);

    auto decoded = decodeImage(jpeg, "turned.jpg");
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const PixelBuffer& image = *decoded.value();
    // Values 5 to 8 include a quarter turn or a transpose, so width and height change places: 64 x
    // 32 comes out as 32 x 64.
    const bool swaps = c.orientation >= 5;
    ASSERT_EQ(image.width(), swaps ? height : width);
    ASSERT_EQ(image.height(), swaps ? width : height);
    // Samples the middle of each quadrant, far from the colour edges where JPEG smears. For
    // orientation 6 the picture is 32 x 64, so the first sample is (8, 16) and must show the
    // stored bottom-left, blue.
    const int qx = image.width() / 4, qy = image.height() / 4;
    const std::array<std::pair<int, int>, 4> centres = {
        {{qx, qy}, {3 * qx, qy}, {qx, 3 * qy}, {3 * qx, 3 * qy}}};
    for (int i = 0; i < 4; ++i) {
        uint32_t got = image.pixel(centres[i].first, centres[i].second);
        // The tolerance of 12 levels absorbs the loss of the encoding; a wrong corner differs by
        // far more.
        EXPECT_LE(maxChannelDifference(got, kCornerColour[c.upright[i]]), 12)
            << "orientation " << c.orientation << ", upright corner " << i << std::hex << " got 0x" << got;
    }
}

// Eight orientations times two byte orders times two value types: 32 tests.
INSTANTIATE_TEST_SUITE_P(
    AllValues, Orientation,
    ::testing::Combine(::testing::Values(OrientationCase{1, {TL, TR, BL, BR}}, OrientationCase{2, {TR, TL, BR, BL}},
                                         OrientationCase{3, {BR, BL, TR, TL}}, OrientationCase{4, {BL, BR, TL, TR}},
                                         OrientationCase{5, {TL, BL, TR, BR}}, OrientationCase{6, {BL, TL, BR, TR}},
                                         OrientationCase{7, {BR, TR, BL, TL}}, OrientationCase{8, {TR, BR, TL, BL}}),
                       ::testing::Bool(), ::testing::Bool()));

// Such values must read as 1 and leave the pixels exactly as in the same JPEG without the block.
// 65535 is the largest value the SHORT form can hold.
TEST(OrientationValue, OutsideOneToEightMeansAsStored) {
    auto plain = encodeWithTurbo(*quadrants(64, 32), TJSAMP_444, 95);
    auto reference = decodeImage(plain, "plain.jpg");
    ASSERT_TRUE(reference.ok());
    for (int value : {0, 9, 255, 65535}) {
        auto jpeg = withExif(plain, exifSegment(value, false, false));
        EXPECT_EQ(jpegExifOrientation(jpeg), 1) << value;
        auto decoded = decodeImage(jpeg, "odd.jpg");
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(rmse(*decoded.value(), *reference.value()), 0.0) << value;
    }
    // The same rule on files from the fixture folder.
    auto nine = load("corrupt/sunset_exif_orientation_9.jpg");
    auto sunset = load("photos/sunset.jpg");
    ASSERT_TRUE(nine && sunset);
    EXPECT_EQ(rmse(*nine, *sunset), 0.0);
}

TEST(OrientationValue, DamagedExifBlocksAreIgnored) {
    auto plain = encodeWithTurbo(*quadrants(64, 32), TJSAMP_444, 95);
    auto segment = exifSegment(6, false, false);
    // The cuts end after the Exif header (10), halfway through the TIFF header (14), after the
    // entry count (20), and two bytes before the entry is complete (36 - 6 = 30). In the last one
    // the orientation bytes are still there, but the entry is not whole and must not be used.
    for (size_t keep : {size_t(10), size_t(14), size_t(20), segment.size() - 6}) {
        std::vector<uint8_t> cut(segment.begin(), segment.begin() + keep);
        // The length is rewritten to fit the cut, 12 for a cut of 14, so the JPEG itself stays
        // well formed and only the EXIF content is damaged.
        cut[2] = uint8_t((keep - 2) >> 8), cut[3] = uint8_t(keep - 2);
        auto decoded = decodeImage(withExif(plain, cut), "cut_exif.jpg");
        ASSERT_TRUE(decoded.ok()) << keep;
        // Had the 6 been applied, the width would be 32.
        EXPECT_EQ(decoded.value()->width(), 64) << keep;
    }
}

TEST(OrientationFixtures, TurnedPortraitMatchesItsUprightOriginal) {
    auto turned = load("exif/exif8_portrait_made.jpg");
    auto upright = load("exif/exif8_upright_reference.jpg");
    ASSERT_TRUE(turned && upright);
    EXPECT_LT(rmse(*turned, *upright), 1.0);
}

TEST(OrientationFixtures, CameraPhotoMatchesTheExpectedTurn) {
    auto turned = load("exif/bug725582-testrotate.jpg");
    auto expected = load("exif/bug725582-testrotate.png");
    ASSERT_TRUE(turned && expected);
    // The expected picture came from another JPEG decoder: allow its rounding, not a wrong turn.
    EXPECT_LT(rmse(*turned, *expected), 1.0);
}

// Cuts of a baseline and a progressive file: inside the entropy-coded data is an error;
// losing only the end marker (or half of it) still gives the whole picture.
struct CutCase {
    const char* path;
    double keep;        // fraction of the file kept, or
    int dropFromEnd;    // bytes removed from the end when keep is 0
    // True expects the same pixels as the uncut file, false the "ends early" error.
    bool loads;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.path;
    if (c.keep > 0) *os << " cut to " << c.keep * 100 << "%";
    else *os << " without its last " << c.dropFromEnd << " bytes";
}

class Truncation : public ::testing::TestWithParam<CutCase> {};

// Cuts the file in memory and decodes both versions, so a picture that loads is compared with the
// full one and cannot pass with missing rows.
TEST_P(Truncation, EndsEarlyOnlyWhenPixelDataIsMissing) {
    CutCase c = GetParam();
    auto full = readBytes(fixture(c.path));
    // Catches an unreadable fixture, and keeps the unsigned subtraction below from wrapping when
    // bytes are dropped from the end.
    ASSERT_GT(full.size(), 1000u);
    // A fraction is rounded down to whole bytes; keep has to be exactly 0 for dropFromEnd to
    // count.
    size_t keep = c.keep > 0 ? size_t(double(full.size()) * c.keep) : full.size() - size_t(c.dropFromEnd);
    std::vector<uint8_t> cut(full.begin(), full.begin() + keep);
    auto decoded = decodeImage(cut, "cut.jpg");
    if (!c.loads) {
        ASSERT_FALSE(decoded.ok()) << "kept " << keep << " of " << full.size();
        // The full text is compared, so baseline, progressive and greyscale files must all report
        // a cut in the same words.
        EXPECT_EQ(decoded.error().message, "cut.jpg: the JPEG data ends early");
        return;
    }
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    auto whole = decodeImage(full, "whole.jpg");
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(rmse(*decoded.value(), *whole.value()), 0.0);
}

// The end marker is two bytes, FF D9: dropping 2 removes it, dropping 1 leaves a lone FF, and
// dropping 40 reaches into the compressed data before it.
INSTANTIATE_TEST_SUITE_P(Cuts, Truncation,
                         ::testing::Values(CutCase{"photos/sunset.jpg", 0.1, 0, false},
                                           CutCase{"photos/sunset.jpg", 0.5, 0, false},
                                           CutCase{"photos/sunset.jpg", 0.9, 0, false},
                                           CutCase{"photos/sunset.jpg", 0, 40, false},
                                           CutCase{"photos/sunset.jpg", 0, 2, true},
                                           CutCase{"photos/sunset.jpg", 0, 1, true},
                                           CutCase{"jpeg/snake-progressive.jpg", 0.5, 0, false},
                                           CutCase{"jpeg/snake-progressive.jpg", 0, 40, false},
                                           CutCase{"jpeg/snake-progressive.jpg", 0, 2, true},
                                           CutCase{"jpeg/snake-grayscale.jpg", 0.7, 0, false},
                                           CutCase{"jpeg/snake-grayscale.jpg", 0, 2, true}));

TEST(TruncationFixtures, MissingEndMarkerLoadsTheWholePicture) {
    auto noEoi = load("corrupt/sunset_no_eoi.jpg");
    auto sunset = load("photos/sunset.jpg");
    ASSERT_TRUE(noEoi && sunset);
    EXPECT_EQ(rmse(*noEoi, *sunset), 0.0);
}

TEST(TruncationFixtures, BytesAfterTheEndMarkerAreIgnored) {
    auto bytes = readBytes(fixture("photos/sunset.jpg"));
    auto sunset = decodeImage(bytes, "sunset.jpg");
    // Added after the first decode, so the reference comes from the untouched bytes.
    bytes.insert(bytes.end(), {'t', 'r', 'a', 'i', 'l', 'e', 'r', 0, 1, 2});
    auto trailing = decodeImage(bytes, "trailing.jpg");
    ASSERT_TRUE(sunset.ok() && trailing.ok());
    EXPECT_EQ(rmse(*trailing.value(), *sunset.value()), 0.0);
}

TEST(JpegColour, CmykMatchesItsReferenceDecode) {
    auto cmyk = load("jpeg/video-001.cmyk.jpeg");
    auto reference = load("jpeg/video-001.cmyk.png");
    ASSERT_TRUE(cmyk && reference);
    EXPECT_LT(rmse(*cmyk, *reference), 1.5);
    // CMYK has four channels like ARGB, so this makes sure that no ink value ends up as alpha.
    for (int y = 0; y < cmyk->height(); ++y)
        for (int x = 0; x < cmyk->width(); ++x) ASSERT_EQ(alphaOf(cmyk->pixel(x, y)), 255u);
}

TEST(JpegColour, GreyscaleIsOpaqueGrey) {
    auto grey = load("jpeg/snake-grayscale.jpg");
    ASSERT_TRUE(grey);
    // Collects the distinct grey levels, because equal channels alone would also hold for a
    // picture decoded to a single flat colour.
    std::set<uint32_t> levels;
    for (int y = 0; y < grey->height(); ++y)
        for (int x = 0; x < grey->width(); ++x) {
            uint32_t p = grey->pixel(x, y);
            ASSERT_EQ(alphaOf(p), 255u);
            ASSERT_EQ(redOf(p), greenOf(p));
            ASSERT_EQ(greenOf(p), blueOf(p));
            levels.insert(redOf(p));
        }
    EXPECT_GT(levels.size(), 100u);  // a photo, not a flat fill
}

// Our decode is TurboJPEG's own decode, byte for byte, laid out as opaque premultiplied words.
TEST(JpegColour, ColourPhotoEqualsAPlainDecode) {
    auto bytes = readBytes(fixture("photos/IMG_1054.JPG"));
    auto ours = decodeImage(bytes, "IMG_1054.JPG");
    ASSERT_TRUE(ours.ok());
    // An independent decode with flags 0, TurboJPEG's defaults. The comparison is exact, so a fast
    // transform or fast upsampling flag on one side only could break it.
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, ss = 0, cs = 0;
    ASSERT_EQ(tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &ss, &cs), 0);
    // Widened to size_t before multiplying, so a large photo cannot overflow int. Rows are packed
    // without padding, hence the pitch of w * 3.
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    ASSERT_EQ(tjDecompress2(tj, bytes.data(), bytes.size(), rgb.data(), w, w * 3, h, TJPF_RGB, 0), 0);
    tjDestroy(tj);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            // Positions are compared one to one, so this works only with a photo that its
            // orientation leaves unturned. With alpha 255, premultiplying changes nothing and the
            // RGB bytes must match as they are.
            ASSERT_EQ(ours.value()->pixel(x, y), argb(255, p[0], p[1], p[2])) << x << "," << y;
        }
}

}  // namespace
}  // namespace tinta::codecs::testing
