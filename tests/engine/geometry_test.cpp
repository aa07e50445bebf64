// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/geometry.h"
#include "engine/pixel_buffer.h"

namespace tinta {
namespace {

// Pins down the conventions that drawing code builds on: which way a turn goes with y down, the
// order in which a transform product applies, how unions treat an empty rectangle, and the
// alignment and size checks of pixel buffers.
TEST(Affine, RotationIsClockwiseOnScreen) {
    // With y pointing down, +90 degrees takes the x axis onto the y axis.
    Point p = Affine::rotateDegrees(90).apply({1, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
}

TEST(Affine, ProductAppliesRightOperandFirstAndInverts) {
    Affine m = Affine::translate(10, 20) * Affine::rotateDegrees(30) * Affine::scale(2, 3);
    Point p = m.apply({5, 7});
    Point back = m.inverted().apply(p);
    EXPECT_NEAR(back.x, 5, 1e-9);
    EXPECT_NEAR(back.y, 7, 1e-9);
    // The point is scaled to (2,2) and then moved to (12,2); the other order would give (22,2).
    Point s = (Affine::translate(10, 0) * Affine::scale(2, 2)).apply({1, 1});
    EXPECT_EQ(s, (Point{12, 2}));
}

TEST(Rect, UnionTreatsEmptyAsNeutral) {
    Rect a{0, 0, 10, 10}, empty{};
    EXPECT_EQ(a.united(empty), a);
    EXPECT_EQ(empty.united(a), a);
    EXPECT_EQ(a.united({20, 5, 5, 10}), (Rect{0, 0, 25, 15}));
}

TEST(PixelBuffer, RowsAreAlignedAndSizesChecked) {
    auto buf = PixelBuffer::filled(3, 2, 0xff102030);
    ASSERT_TRUE(buf);
    // Three four-byte pixels fill only 12 bytes, so the second row lands on a 64-byte boundary
    // only if rows are padded.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buf->row(1)) % 64, 0u);
    EXPECT_EQ(buf->pixel(2, 1), 0xff102030u);
    EXPECT_EQ(PixelBuffer::create(0, 10), nullptr);
    EXPECT_EQ(PixelBuffer::create(-1, 10), nullptr);
    EXPECT_EQ(PixelBuffer::create(1 << 20, 1 << 20), nullptr);
}

}  // namespace
}  // namespace tinta
