// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmaps under scale and rotation: downscales free of aliasing (against an area average),
// rotated pixels where the transform puts them, and the mip chain made only as deep as needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <functional>
#include <thread>
#include <vector>

#include "engine/renderer/kernels.h"
#include "engine/renderer/mip_chain.h"
#include "engine/renderer/renderer.h"
#include "tests/engine/renderer/renderer_test_support.h"

namespace tinta {
namespace {

using test::bitmapNode;
using test::makeBuffer;
using test::viewOf;

// Patterns finer than the target's pixels: a one-pixel checker, stripes of period 3 and
// 7 (not powers of two, so every mip level sees them differently) and a zone plate.
uint32_t grey(double v) {
    uint32_t g = uint32_t(std::clamp(std::lround(v), 0L, 255L));
    return argb(255, g, g, g);
}
uint32_t checker(int x, int y) { return (x + y) % 2 ? argb(255, 255, 255, 255) : argb(255, 0, 0, 0); }
uint32_t stripes(int x, int y) {
    return argb(255, x % 3 == 0 ? 255 : 0, (x + y) % 7 < 3 ? 255 : 0, y % 5 < 2 ? 255 : 0);
}
uint32_t zonePlate(int x, int y) {
    double cx = x - 400.0, cy = y - 300.0;
    return grey(127.5 + 127.5 * std::cos((cx * cx + cy * cy) * 0.004));
}

struct DownscaleCase {
    const char* name;
    uint32_t (*pattern)(int, int);
    int srcW, srcH, factor;
    double minPsnr;
};

class Downscale : public ::testing::TestWithParam<DownscaleCase> {};

TEST_P(Downscale, MatchesTheAreaAverage) {
    const DownscaleCase& c = GetParam();
    auto src = makeBuffer(c.srcW, c.srcH, c.pattern);
    const int w = c.srcW / c.factor, h = c.srcH / c.factor;
    auto want = test::areaAverage(*src, w, h);

    Node root;
    root.add(bitmapNode(src))->setScale(1.0 / c.factor);
    auto got = PixelBuffer::filled(w, h, 0);
    Renderer().draw(root, viewOf(*got), {});
    double p = test::psnr(*got, *want);
    EXPECT_GE(p, c.minPsnr) << c.name;

    // The fixture is one where plain bilinear sampling of the full image aliases (at exactly
    // half size bilinear sampling is itself the area average).
    if (c.factor <= 2) return;
    auto naive = PixelBuffer::filled(w, h, 0);
    kernels::scalar::drawImage(viewOf(*naive), {0, 0, w, h}, test::cviewOf(*src), Affine::scale(c.factor, c.factor));
    EXPECT_LT(test::psnr(*naive, *want), c.minPsnr - 6) << c.name << ": the pattern does not alias";
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Downscale,
    ::testing::Values(DownscaleCase{"checker_2x", checker, 128, 96, 2, 45},
                      DownscaleCase{"stripes_2x", stripes, 126, 98, 2, 45},
                      DownscaleCase{"checker_23x", checker, 23 * 24, 23 * 18, 23, 40},
                      DownscaleCase{"stripes_23x", stripes, 23 * 24, 23 * 18, 23, 30},
                      DownscaleCase{"zoneplate_23x", zonePlate, 23 * 36, 23 * 27, 23, 28}),
    [](const auto& info) { return std::string(info.param.name); });

// A rotated, scaled bitmap: each marked source pixel lands on the target pixel that the node's
// transform maps its centre to.
struct RotationCase {
    double degrees, scale;
};

class Rotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, CornersLandWhereTheTransformSays) {
    const auto [degrees, scale] = GetParam();
    // Green with a red 4x4 block at the top-left corner and a blue one at the bottom-right.
    auto src = makeBuffer(40, 24, [](int x, int y) {
        if (x < 4 && y < 4) return argb(255, 255, 0, 0);
        if (x >= 36 && y >= 20) return argb(255, 0, 0, 255);
        return argb(255, 0, 255, 0);
    });
    Node root;
    Node* holder = root.add(std::make_unique<Node>());
    holder->setPosition(60, 50);
    holder->setRotation(degrees);
    BitmapNode* n = holder->add(bitmapNode(src, -20, -12));
    n->setScale(scale);
    auto got = PixelBuffer::filled(120, 100, 0);
    Renderer().draw(root, viewOf(*got), {});

    Affine m = n->transformTo(nullptr);
    auto at = [&](double sx, double sy) {
        Point p = m.apply({sx, sy});
        return got->pixel(int(std::floor(p.x)), int(std::floor(p.y)));
    };
    EXPECT_EQ(at(2, 2), argb(255, 255, 0, 0)) << degrees;
    EXPECT_EQ(at(38, 22), argb(255, 0, 0, 255)) << degrees;
    EXPECT_EQ(at(20, 12), argb(255, 0, 255, 0)) << degrees;
    // Just outside the corner nothing is drawn.
    EXPECT_EQ(alphaOf(at(-2, -2)), 0u) << degrees;
    EXPECT_EQ(alphaOf(at(42, 26)), 0u) << degrees;
}

INSTANTIATE_TEST_SUITE_P(Angles, Rotation,
                         ::testing::Values(RotationCase{30, 1.0}, RotationCase{90, 1.0}, RotationCase{180, 1.5},
                                           RotationCase{-45, 1.25}, RotationCase{30, 0.8}));

// At one unit per pixel and whole-pixel offsets a bitmap is copied exactly.
TEST(Sampling, WholePixelOffsetsCopyExactly) {
    auto src = makeBuffer(13, 9, [](int x, int y) { return stripes(x * 5, y * 3); });
    Node root;
    root.add(bitmapNode(src, 3, 4));
    auto got = PixelBuffer::filled(20, 16, 0);
    Renderer().draw(root, viewOf(*got), {});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inside = x >= 3 && x < 16 && y >= 4 && y < 13;
            ASSERT_EQ(got->pixel(x, y), inside ? src->pixel(x - 3, y - 4) : 0u) << x << "," << y;
        }
}

// The chain grows only as deep as a draw needs, and lives with its buffer.
TEST(Sampling, MipChainIsBuiltOnlyAsDeepAsNeeded) {
    auto src = makeBuffer(256, 256, checker);
    Node root;
    BitmapNode* n = root.add(bitmapNode(src));
    auto out = PixelBuffer::filled(256, 256, 0);
    Renderer r;
    r.draw(root, viewOf(*out), {});
    EXPECT_FALSE(src->hasCache()) << "one unit per pixel needs no mip level";
    n->setScale(0.5);
    r.draw(root, viewOf(*out), {});
    ASSERT_TRUE(src->hasCache());
    int atHalf = MipChain::of(*src).levelsBuilt();
    EXPECT_GE(atHalf, 1);
    EXPECT_LE(atHalf, 2);
    n->setScale(1.0 / 40);
    r.draw(root, viewOf(*out), {});
    EXPECT_GE(MipChain::of(*src).levelsBuilt(), 5);
    EXPECT_LT(MipChain::of(*src).levelsBuilt(), MipChain::of(*src).maxLevel());
}

// Levels made two at a time (a deep request) equal levels made one by one with the 2x2 kernel,
// odd sizes included, where the last row or column is averaged with itself; and so do levels
// made in bands on several threads, tall enough for several bands, their last one short.
TEST(Sampling, MipLevelsMadeTogetherEqualLevelsMadeOneByOne) {
    struct Size {
        int w, h;
        bool inBands = false;
    };
    // Bands run from the last to the first, each on a thread of its own.
    int bandsRun = 0;
    const MipChain::ForEachTile backwardsOnThreads = [&bandsRun](int count, const std::function<void(int)>& band) {
        bandsRun += count;
        std::vector<std::thread> threads;
        for (int i = count - 1; i >= 0; --i) threads.emplace_back([&band, i] { band(i); });
        for (auto& t : threads) t.join();
    };
    for (Size sz : {Size{37, 23}, Size{64, 64}, Size{5, 3}, Size{1, 7}, Size{130, 9}, Size{41, 517, true},
                    Size{300, 1030, true}}) {
        auto pixels = [&] {
            return makeBuffer(sz.w, sz.h, [](int x, int y) {
                return argb(uint32_t(128 + (x * 13 + y * 7) % 128), uint32_t((x * 37) % 128), uint32_t((y * 11) % 128),
                            uint32_t((x ^ y) % 128));
            });
        };
        auto together = pixels();
        bandsRun = 0;
        if (sz.inBands)
            MipChain::of(*together).buildAll(backwardsOnThreads);
        else
            MipChain::of(*together).buildAll();
        if (sz.inBands) {
            EXPECT_GT(bandsRun, 2) << sz.w << "x" << sz.h << " was made in one piece";
        }
        auto alone = pixels();
        std::shared_ptr<PixelBuffer> prev;
        for (int k = 1; k <= MipChain::of(*together).maxLevel(); ++k) {
            ConstSurfaceView from = prev ? test::cviewOf(*prev) : test::cviewOf(*alone);
            auto next = PixelBuffer::create((from.width + 1) / 2, (from.height + 1) / 2);
            kernels::scalar::downsample2x(from, viewOf(*next));
            ConstSurfaceView got = MipChain::of(*together).level(k);
            ASSERT_EQ(got.width, next->width());
            ASSERT_EQ(got.height, next->height());
            for (int y = 0; y < got.height; ++y)
                for (int x = 0; x < got.width; ++x)
                    ASSERT_EQ(got.row(y)[x], next->pixel(x, y)) << sz.w << "x" << sz.h << " level " << k << " at " << x << "," << y;
            prev = next;
        }
    }
}

// A chain built from a deeper level first (what a fitted photo's first frame samples) holds
// the pixels of the level-by-level chain, leaves the levels above for later, and has them
// made, the same, by buildAll or by a draw that asks for one; made in bands on threads, the
// same pixels again.
TEST(Sampling, MipLevelsBuiltFromADeeperLevelEqualLevelsMadeOneByOne) {
    struct Case {
        int w, h, first;
        bool drawAsksFirst;  // a level above is asked for by a draw before buildAll
        bool inBands = false;
    };
    // Bands run from the last to the first, each on a thread of its own.
    int bandsRun = 0;
    const MipChain::ForEachTile backwardsOnThreads = [&bandsRun](int count, const std::function<void(int)>& band) {
        bandsRun += count;
        std::vector<std::thread> threads;
        for (int i = count - 1; i >= 0; --i) threads.emplace_back([&band, i] { band(i); });
        for (auto& t : threads) t.join();
    };
    for (Case c : {Case{37, 23, 2, false}, Case{130, 9, 3, true}, Case{5, 3, 2, false}, Case{1, 7, 2, true},
                   Case{64, 64, 4, false}, Case{33, 70, 9, false}, Case{41, 301, 2, true, true},
                   Case{29, 1037, 3, false, true}, Case{300, 261, 1, false, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " from level " + std::to_string(c.first));
        auto pixels = [&] {
            return makeBuffer(c.w, c.h, [](int x, int y) {
                return argb(uint32_t(128 + (x * 13 + y * 7) % 128), uint32_t((x * 37) % 128), uint32_t((y * 11) % 128),
                            uint32_t((x ^ y) % 128));
            });
        };
        auto oneByOne = pixels();
        auto fromDeeper = pixels();
        MipChain& reference = MipChain::of(*oneByOne);
        MipChain& chain = MipChain::of(*fromDeeper);
        reference.buildAll();
        bandsRun = 0;
        if (c.inBands)
            chain.buildFrom(c.first, backwardsOnThreads);
        else
            chain.buildFrom(c.first);
        if (c.inBands) {
            EXPECT_GT(bandsRun, 2) << "made in one piece";
        }
        const int top = chain.maxLevel();
        const int first = std::min(c.first, top);
        EXPECT_EQ(chain.levelsBuilt(), top - first + 1);
        auto same = [&](int k) {
            ConstSurfaceView got = chain.level(k), want = reference.level(k);
            ASSERT_EQ(got.width, want.width);
            ASSERT_EQ(got.height, want.height);
            for (int y = 0; y < got.height; ++y)
                for (int x = 0; x < got.width; ++x) ASSERT_EQ(got.row(y)[x], want.row(y)[x]) << "level " << k << " at " << x << "," << y;
        };
        for (int k = first; k <= top; ++k) same(k);
        if (c.drawAsksFirst && first > 1) same(first - 1);
        chain.buildAll();
        EXPECT_EQ(chain.levelsBuilt(), top);
        for (int k = 1; k <= top; ++k) same(k);
    }
}

// A buffer that carries its EXIF orientation is shown upright: its node has the upright size,
// and at one unit per pixel the stored pixels land where the orientation's definition puts
// the stored corners (each orientation says which stored corner ends up top left, top right,
// bottom left and bottom right), every pixel exactly once.
TEST(Orientation, StoredRowsAreDrawnUpright) {
    enum Corner { TL, TR, BL, BR };
    struct Case {
        int orientation;
        Corner upright[4];  // the stored corner at the upright TL, TR, BL, BR
    };
    const Case cases[] = {{1, {TL, TR, BL, BR}}, {2, {TR, TL, BR, BL}}, {3, {BR, BL, TR, TL}}, {4, {BL, BR, TL, TR}},
                          {5, {TL, BL, TR, BR}}, {6, {BL, TL, BR, TR}}, {7, {BR, TR, BL, TL}}, {8, {TR, BR, TL, BL}}};
    const int w = 7, h = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        auto stored = makeBuffer(w, h, [](int x, int y) { return argb(255, x * 30, y * 60, 7); });
        stored->setOrientation(c.orientation);
        const bool swaps = c.orientation >= 5;
        const int uw = swaps ? h : w, uh = swaps ? w : h;
        Node root;
        BitmapNode* node = root.add(bitmapNode(stored, 2, 1));
        EXPECT_EQ(node->contentBounds().w, uw);
        EXPECT_EQ(node->contentBounds().h, uh);
        auto got = PixelBuffer::filled(uw + 4, uh + 2, 0);
        Renderer().draw(root, viewOf(*got), {});
        const uint32_t corner[4] = {stored->pixel(0, 0), stored->pixel(w - 1, 0), stored->pixel(0, h - 1),
                                    stored->pixel(w - 1, h - 1)};
        EXPECT_EQ(got->pixel(2, 1), corner[c.upright[0]]);
        EXPECT_EQ(got->pixel(2 + uw - 1, 1), corner[c.upright[1]]);
        EXPECT_EQ(got->pixel(2, uh), corner[c.upright[2]]);
        EXPECT_EQ(got->pixel(2 + uw - 1, uh), corner[c.upright[3]]);
        // Every stored pixel exactly once (they are all distinct), nothing outside.
        std::vector<uint32_t> seen, want;
        for (int y = 0; y < got->height(); ++y)
            for (int x = 0; x < got->width(); ++x) {
                const bool inside = x >= 2 && x < 2 + uw && y >= 1 && y < 1 + uh;
                if (inside) seen.push_back(got->pixel(x, y));
                else EXPECT_EQ(got->pixel(x, y), 0u) << x << "," << y;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) want.push_back(stored->pixel(x, y));
        std::sort(seen.begin(), seen.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(seen, want);
    }
}

// Scaled and turned as a fitted, pinched photo is, a buffer drawn through its orientation
// looks like its upright copy drawn the same way (the copy made by the exact draw above).
TEST(Orientation, ScaledAndTurnedLikeItsUprightCopy) {
    for (int orientation : {3, 6, 7, 8}) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        auto stored = makeBuffer(256, 192, [](int x, int y) { return stripes(x * 3, y * 5); });
        stored->setOrientation(orientation);
        Node holder;
        holder.add(bitmapNode(stored));
        Renderer renderer;
        auto uprightCopy = renderer.renderToBitmap(holder, stored->uprightWidth(), stored->uprightHeight());
        ASSERT_TRUE(uprightCopy);
        auto drawn = [&](std::shared_ptr<PixelBuffer> px) {
            Node root;
            BitmapNode* n = root.add(bitmapNode(std::move(px), 60, 10));
            n->setScale(0.3);
            n->setRotation(25);
            auto out = PixelBuffer::filled(160, 140, 0);
            Renderer().draw(root, viewOf(*out), {});
            return out;
        };
        EXPECT_GE(test::psnr(*drawn(stored), *drawn(uprightCopy)), 45);
    }
}

}  // namespace
}  // namespace tinta
