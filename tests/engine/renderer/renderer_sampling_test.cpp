// Bitmaps under scale and rotation: downscales free of aliasing (against an area average),
// rotated pixels where the transform puts them, and the mip chain made only as deep as needed.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace tinta
