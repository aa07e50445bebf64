// SPDX-License-Identifier: GPL-3.0-or-later
// A JPEG decoded for a viewer that shows at most a given size: the smallest of TurboJPEG's
// scales that still covers the image fitted into that box, never below it, never above full.
#include <gtest/gtest.h>

#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/codecs/encode.h"

namespace tinta::codecs {
namespace {

TEST(JpegReducedDecode, TakesTheSmallestScaleThatCoversTheFit) {
    auto picture = PixelBuffer::create(1000, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x) picture->row(y)[x] = argb(255, x & 255, y & 255, (x + y) & 255);
    auto jpeg = encodeJpeg(*picture, 90);
    ASSERT_TRUE(jpeg.ok());
    struct Case {
        int boxW, boxH, wantW, wantH;
    };
    const Case cases[] = {
        {0, 0, 1000, 600},      // no box given: full size
        {2000, 2000, 1000, 600}, // a box larger than the photo never enlarges
        {1000, 600, 1000, 600},  // exactly the photo
        {500, 5000, 500, 300},   // the fit is half: 1/2
        {5000, 300, 500, 300},   // the height decides alike
        {300, 1000, 375, 225},   // 0.3 needed: 3/8 is the smallest scale above it
        {501, 1000, 625, 375},   // just over a half: 5/8, never 1/2 below the fit
        {100, 100, 125, 75},     // 1/8 at most
        {1, 1, 125, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.boxW) + "x" + std::to_string(c.boxH));
        DecodeLimits limits;
        if (c.boxW > 0) limits.reduceTo = {c.boxW, c.boxH};
        auto decoded = decodeImage(jpeg.value(), "reduced.jpg", limits);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(decoded.value()->width(), c.wantW);
        EXPECT_EQ(decoded.value()->height(), c.wantH);
    }
}

}  // namespace
}  // namespace tinta::codecs
