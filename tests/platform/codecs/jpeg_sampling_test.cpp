// SPDX-License-Identifier: GPL-3.0-or-later
// JPEGs with chroma sampling outside TurboJPEG's fixed list: valid files that every viewer
// opens. They decode through libjpeg, upright, within the same limits and with the same rules
// for cut data as the common files.
#include <turbojpeg.h>

#include "platform/desktop/codecs/orientation.h"
#include "tests/platform/codecs/codec_test_support.h"

namespace tinta::codecs::testing {
namespace {

// The small files made with cjpeg -sample from one 61 x 45 picture (tests/fixtures/README.md).
std::string own(const std::string& name) { return std::string(TINTA_OWN_FIXTURES) + "/jpeg/" + name; }

struct SamplingCase {
    const char* file;
    double maxRmse;  // against the full-resolution (4:4:4) encoding of the same picture: what
                     // the coarser colour costs (4:1:0 about 6), far below a misread (tens)
};

void PrintTo(const SamplingCase& c, std::ostream* os) { *os << c.file; }

class OddSampling : public ::testing::TestWithParam<SamplingCase> {};

TEST_P(OddSampling, DecodesLikeTheFullResolutionFile) {
    const SamplingCase c = GetParam();
    auto bytes = readBytes(own(c.file));
    ASSERT_FALSE(bytes.empty()) << own(c.file);
    // The file shows the fault: TurboJPEG's header check refuses it.
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, ss = 0, cs = 0;
    EXPECT_NE(tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &ss, &cs), 0);
    tjDestroy(tj);

    auto decoded = decodeImage(bytes, c.file);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    auto reference = decodeImageFile(own("sampling_444.jpg"));
    ASSERT_TRUE(reference.ok()) << reference.error().message;
    const PixelBuffer& image = *decoded.value();
    ASSERT_EQ(image.width(), 61);
    ASSERT_EQ(image.height(), 45);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(alphaOf(image.pixel(x, y)), 255u) << x << "," << y;
    // Colour read as the wrong space, or planes misplaced, is off by tens of levels.
    EXPECT_LT(rmse(image, *reference.value()), c.maxRmse);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OddSampling,
                         ::testing::Values(SamplingCase{"sampling_410.jpg", 8}, SamplingCase{"sampling_410_progressive.jpg", 8},
                                           SamplingCase{"sampling_per_component.jpg", 6},
                                           SamplingCase{"sampling_luma_below_chroma.jpg", 5},
                                           SamplingCase{"sampling_rgb_one_subsampled.jpg", 5}));

// An APP1 block whose IFD0 holds only Orientation (little endian, SHORT).
std::vector<uint8_t> withOrientation(std::vector<uint8_t> jpeg, int orientation) {
    std::vector<uint8_t> segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                    1,    0,    0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
    size_t length = segment.size() - 2;
    segment[2] = uint8_t(length >> 8), segment[3] = uint8_t(length);
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

TEST(OddSamplingRules, TurnedUprightByItsOrientation) {
    auto plainBytes = readBytes(own("sampling_410.jpg"));
    auto plain = decodeImage(plainBytes, "plain.jpg");
    ASSERT_TRUE(plain.ok()) << plain.error().message;
    for (int orientation : {3, 6, 8}) {
        auto turned = decodeImage(withOrientation(plainBytes, orientation), "turned.jpg");
        ASSERT_TRUE(turned.ok()) << turned.error().message;
        auto copy = PixelBuffer::create(plain.value()->width(), plain.value()->height());
        for (int y = 0; y < copy->height(); ++y)
            for (int x = 0; x < copy->width(); ++x) copy->row(y)[x] = plain.value()->pixel(x, y);
        auto expected = applyOrientation(copy, orientation);
        ASSERT_TRUE(expected);
        EXPECT_EQ(turned.value()->width(), expected->width()) << orientation;
        EXPECT_EQ(rmse(*turned.value(), *expected), 0.0) << orientation;
    }
}

TEST(OddSamplingRules, RefusedBeyondTheLimitsBeforeDecoding) {
    auto bytes = readBytes(own("sampling_410_progressive.jpg"));
    struct Case {
        int64_t maxPixels;
        int maxSide;
    };
    for (Case c : {Case{2000, 65535}, Case{100'000'000, 60}, Case{100'000'000, 44}}) {
        DecodeLimits limits;
        limits.maxPixels = c.maxPixels;
        limits.maxSide = c.maxSide;
        auto decoded = decodeImage(bytes, "small.jpg", limits);
        ASSERT_FALSE(decoded.ok()) << c.maxPixels << " " << c.maxSide;
        EXPECT_EQ(decoded.error().message.rfind("small.jpg: the image is too large (61x45", 0), 0u)
            << decoded.error().message;
    }
}

// As for the common files: data cut inside a scan is an error, a lost end marker is not.
TEST(OddSamplingRules, CutDataIsAnErrorAndALostEndMarkerIsNot) {
    for (const char* file : {"sampling_410.jpg", "sampling_410_progressive.jpg", "sampling_per_component.jpg"}) {
        auto full = readBytes(own(file));
        auto whole = decodeImage(full, "whole.jpg");
        ASSERT_TRUE(whole.ok()) << file << ": " << whole.error().message;
        for (size_t drop : {size_t(1), size_t(2)}) {
            std::vector<uint8_t> cut(full.begin(), full.end() - ptrdiff_t(drop));
            auto decoded = decodeImage(cut, "no_end.jpg");
            ASSERT_TRUE(decoded.ok()) << file << " less " << drop << ": " << decoded.error().message;
            EXPECT_EQ(rmse(*decoded.value(), *whole.value()), 0.0) << file;
        }
        std::vector<uint8_t> cut(full.begin(), full.end() - 40);
        auto decoded = decodeImage(cut, "cut.jpg");
        ASSERT_FALSE(decoded.ok()) << file;
        EXPECT_EQ(decoded.error().message.rfind("cut.jpg: ", 0), 0u) << decoded.error().message;
        EXPECT_EQ(decoded.error().message.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace tinta::codecs::testing
