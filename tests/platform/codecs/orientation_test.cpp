// Turning decoded pictures: exact pixel moves on sizes that cross the tiling.
#include "platform/desktop/codecs/orientation.h"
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

}  // namespace
}  // namespace tinta::codecs::testing
