// SPDX-License-Identifier: GPL-3.0-or-later
// The art service: rasters made on workers, drawn once ready, the same pixels as a drawing that
// makes them itself; only what is drawn is asked for; dropped requests cost nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "engine/art.h"
#include "engine/picture_node.h"
#include "engine/renderer/art_service.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/vector_raster.h"
#include "engine/shape_node.h"
#include "tests/engine/renderer/renderer_test_support.h"

namespace tinta {
namespace {

using test::makeBuffer;
using test::svg;
using test::viewOf;

const std::string kShapes =
    "<circle cx='20' cy='15' r='12' fill='#e04030'/><rect x='4' y='20' width='30' height='8' fill='#2060c0' "
    "fill-opacity='0.6'/><path d='M0 0 L40 30' stroke='#103010' stroke-width='2'/>";

// Ticks the service until nothing is on its way (a test may wait; the app thread never does).
// Ticks until nothing is on its way. The wait is generous (a slow machine or an emulator
// draws the big rasters here in seconds); only a service that never finishes fails it.
void settle(ArtService& service) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (service.outstanding() > 0 && std::chrono::steady_clock::now() < deadline) {
        service.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    service.tick();
}

std::shared_ptr<PixelBuffer> frameOf(Renderer& r, const Node& root, const Affine& device, int w = 120, int h = 90) {
    auto out = PixelBuffer::filled(w, h, 0xff808080u);
    r.draw(root, viewOf(*out), device);
    return out;
}

// The service's rasters put down exactly where and how the renderer's own would be, for vector
// art straight, scaled and turned, and for raster art.
TEST(ArtService, DrawsWhatTheRendererWouldOnceReady) {
    auto png = makeBuffer(16, 12, [](int x, int y) { return (x + y) % 3 ? 0xff20a040u : 0x80400000u; });
    struct Case {
        const char* name;
        ArtPtr art;
        double x, y, scale, rotation;
    } cases[] = {
        {"vector, one unit per pixel", svg(kShapes, 40, 30), 10, 7, 1, 0},
        {"vector, scaled up", svg(kShapes, 40, 30), 3.25, 2.5, 2.3, 0},
        {"vector, turned", svg(kShapes, 40, 30), 50, 10, 1.4, 33},
        {"raster", Art::fromPixels(png), 12, 9, 3.5, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node root;
        auto* pic = root.add(std::make_unique<PictureNode>(c.art));
        pic->setPosition(c.x, c.y);
        pic->setScale(c.scale);
        pic->setRotation(c.rotation);

        Renderer own;
        auto expected = frameOf(own, root, Affine{});

        ArtService service(2);
        Renderer onScreen;
        onScreen.setArtService(&service);
        auto first = frameOf(onScreen, root, Affine{});
        EXPECT_EQ(onScreen.stats().artWaiting, 1u);
        EXPECT_EQ(onScreen.artWaiting(), 1u);
        EXPECT_EQ(test::maxDiff(*first, *PixelBuffer::filled(120, 90, 0xff808080u)), 0)
            << "nothing of the art before its raster is ready";

        uint64_t before = root.subtreeVersion();
        settle(service);
        EXPECT_EQ(onScreen.artArrived(), 1u);
        EXPECT_NE(root.subtreeVersion(), before) << "the picture is marked changed, so the next frame draws it";
        EXPECT_EQ(onScreen.artWaiting(), 0u);
        auto second = frameOf(onScreen, root, Affine{});
        EXPECT_EQ(test::maxDiff(*second, *expected), 0);
    }
}

// A save draws the art itself even when the renderer has a service: it must be complete.
TEST(ArtService, SavedImagesNeverWait) {
    Node root;
    auto* pic = root.add(std::make_unique<PictureNode>(svg(kShapes, 40, 30)));
    pic->setScale(2);
    ArtService service(1);
    Renderer onScreen;
    onScreen.setArtService(&service);
    Renderer own;
    auto saved = onScreen.renderToBitmap(root, 80, 60);
    EXPECT_EQ(onScreen.stats().artWaiting, 0u);
    EXPECT_EQ(test::maxDiff(*saved, *own.renderToBitmap(root, 80, 60)), 0);
}

// Only art the frame shows is asked for: a picture outside the target, or hidden, waits on
// nothing and costs no work.
TEST(ArtService, AsksOnlyForArtOnScreen) {
    Node root;
    auto* shown = root.add(std::make_unique<PictureNode>(svg(kShapes, 40, 30)));
    shown->setPosition(5, 5);
    auto* outside = root.add(std::make_unique<PictureNode>(svg(kShapes, 40, 30)));
    outside->setPosition(500, 5);
    auto* hidden = root.add(std::make_unique<PictureNode>(svg(kShapes, 40, 30)));
    hidden->setVisible(false);
    ArtService service(1);
    Renderer r;
    r.setArtService(&service);
    frameOf(r, root, Affine{});
    EXPECT_EQ(r.artWaiting(), 1u);
    EXPECT_EQ(service.outstanding(), 1u);
    EXPECT_EQ(outside->heldRaster, nullptr);
    EXPECT_EQ(hidden->heldRaster, nullptr);
}

// A strip in a viewport (a mask that is a plain clip): the items next to the viewport, up to one
// viewport's length away on either side, are asked for ahead, and made before they scroll in;
// items farther away are not.
TEST(ArtService, AsksAheadForTheItemsBesideAStripsViewport) {
    Node root;
    auto* viewport = root.add(std::make_unique<ShapeNode>());
    viewport->setSize(100, 40);
    viewport->setStyle({.fill = 0xffffffff});
    auto* strip = root.add(std::make_unique<Node>());
    strip->setMask(viewport);
    std::vector<PictureNode*> items;
    // 40 wide each: far on the left, beside the viewport on the left, in it, beside it on the
    // right, and far on the right (more than its length away).
    for (int x : {-170, -70, 30, 130, 230}) {
        auto* item = strip->add(std::make_unique<Node>());
        item->setPosition(x, 5);
        items.push_back(item->add(std::make_unique<PictureNode>(svg(kShapes, 40, 30))));
    }
    ArtService service(1);
    Renderer r;
    r.setArtService(&service);
    frameOf(r, root, Affine{}, 120, 90);
    const bool asked[] = {false, true, true, true, false};
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->heldRaster != nullptr, asked[i]) << i;
    settle(service);
    strip->setX(-100);  // the one beside it scrolls in: its art is ready at the first frame that shows it
    frameOf(r, root, Affine{}, 120, 90);
    EXPECT_EQ(r.artWaiting(), 0u);
}

TEST(ArtService, SameArtAndScaleShareOneRasterAndNoThreadsMeansAtOnce) {
    ArtPtr art = svg(kShapes, 40, 30);
    ArtService service(0);
    RasterPlan plan = planRaster(40, 30, Affine::scale(1.5, 1.5));
    ArtRasterPtr a = service.request(art, plan);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->ready());
    ASSERT_NE(a->pixels(), nullptr);
    EXPECT_EQ(a->pixels()->width(), 60);
    EXPECT_EQ(a->pixels()->height(), 45);
    EXPECT_EQ(service.request(art, plan), a);
    EXPECT_EQ(service.prefetch(art, Affine::scale(1.5, 1.5)), a) << "a prefetch finds what the renderer asks for";
    EXPECT_NE(service.request(art, planRaster(40, 30, Affine::scale(2, 2))), a);
    EXPECT_EQ(service.outstanding(), 0u);
}

// Art drawn at one pixel per unit gives the art its hit coverage from the worker's pixels, so
// a tap on it never rasterises or decodes on the tapping thread; the coverage is the one a hit
// test makes itself. Art drawn at another scale leaves the coverage to the first hit.
TEST(ArtService, RastersAtOnePixelPerUnitAreTheHitCoverage) {
    auto png = makeBuffer(16, 12, [](int x, int y) { return (x * y) % 5 ? 0xff20a040u : (x + y) % 2 ? 0x0c000000u : 0x0d000000u; });
    struct Case {
        const char* name;
        std::function<ArtPtr()> make;
        double scale;
        bool given;
    } cases[] = {
        {"vector at one pixel per unit", [] { return svg(kShapes, 40, 30); }, 1, true},
        {"vector scaled", [] { return svg(kShapes, 40, 30); }, 2, false},
        {"raster, alpha at the threshold", [&] { return Art::fromPixels(png); }, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArtPtr drawn = c.make(), alone = c.make();
        ArtService service(2);
        ArtRasterPtr raster = service.request(drawn, planRaster(drawn->width(), drawn->height(), Affine::scale(c.scale, c.scale)));
        settle(service);
        ASSERT_TRUE(raster->ready());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (c.given && !drawn->hasHitCoverage() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(drawn->hasHitCoverage(), c.given);
        int covered = 0;
        for (double y = 0.5; y < drawn->height(); ++y)
            for (double x = 0.5; x < drawn->width(); ++x) {
                ASSERT_EQ(drawn->covers({x, y}), alone->covers({x, y})) << x << ", " << y;
                covered += drawn->covers({x, y});
            }
        EXPECT_GT(covered, 0);
        EXPECT_LT(covered, int(drawn->width() * drawn->height()));
        EXPECT_FALSE(drawn->covers({-0.5, 1})) << "outside the art";
    }
}

// A request every holder dropped before a worker reached it is never made; one still held is.
TEST(ArtService, DroppedRequestsAreNeverMade) {
    // A raster big enough to keep the one worker busy while the others are asked for and dropped.
    std::string many;
    for (int i = 0; i < 400; ++i)
        many += "<circle cx='" + std::to_string(i * 5 % 2000) + "' cy='" + std::to_string(i * 7 % 2000) +
                "' r='300' fill='#" + std::to_string(100000 + i * 997 % 899999) + "' fill-opacity='0.5'/>";
    ArtPtr big = svg(many, 2000, 2000);
    ArtPtr small = svg(kShapes, 40, 30);
    ArtService service(1);
    ArtRasterPtr busy = service.request(big, planRaster(2000, 2000, Affine::scale(2, 2)));
    ArtRasterPtr kept = service.request(small, planRaster(40, 30, Affine{}));
    ArtRasterPtr dropped = service.request(small, planRaster(40, 30, Affine::scale(3, 3)));
    EXPECT_EQ(service.outstanding(), 3u);
    std::weak_ptr<const ArtRaster> gone = dropped;
    dropped.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(service.outstanding(), 2u) << "a dropped request is no longer on its way";
    settle(service);
    EXPECT_TRUE(busy->ready());
    EXPECT_TRUE(kept->ready());
    EXPECT_NE(kept->pixels(), nullptr);
    EXPECT_EQ(service.outstanding(), 0u);
}

// Many workers drawing the same art at once (each with its own librsvg handle) make what one
// thread makes, text included.
TEST(ArtService, WorkersDrawTheSameArtAtOnceAlike) {
    ArtPtr art = svg(kShapes + "<text x='2' y='28' font-family='DejaVu Sans' font-size='9'>Tinta</text>", 40, 30);
    ArtService one(0);
    ArtService four(4);
    std::vector<ArtRasterPtr> expected, got;
    for (int i = 0; i < 24; ++i) {
        RasterPlan plan = planRaster(40, 30, Affine::scale(1 + i * 0.25, 1 + i * 0.25));
        expected.push_back(one.request(art, plan));
        got.push_back(four.request(art, plan));
    }
    settle(four);
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_TRUE(got[i]->ready());
        ASSERT_NE(got[i]->pixels(), nullptr);
        EXPECT_EQ(test::maxDiff(*got[i]->pixels(), *expected[i]->pixels()), 0) << "scale step " << i;
    }
}


// A release drops every thread's handles but the one used last of each piece of art kept; the
// threads then draw the dropped art and the kept art alike as before, parsing afresh, and a
// thread that ends takes its handles with it.
TEST(ArtHandles, ReleaseKeepsOneHandleOfTheArtKeptAndTheThreadsDrawAsBefore) {
    ArtPtr kept = svg(kShapes, 40, 30);
    ArtPtr dropped = svg("<rect x='5' y='5' width='30' height='20' rx='6' fill='#30a050'/>", 40, 30);
    auto draw = [](const ArtPtr& art) { return rasteriseArt(*art, 1.5, 1.5, 60, 45); };
    const auto wantKept = draw(kept), wantDropped = draw(dropped);
    const size_t before = Art::handlesKept(kept.get());  // this thread's, from parsing and drawing

    constexpr int kThreads = 3;
    std::barrier step(kThreads + 1);
    std::atomic<int> wrong{0};
    auto check = [&] {
        if (test::maxDiff(*draw(kept), *wantKept) != 0) ++wrong;
        if (test::maxDiff(*draw(dropped), *wantDropped) != 0) ++wrong;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            check();
            step.arrive_and_wait();  // each thread holds a handle of each
            step.arrive_and_wait();  // released
            check();
            step.arrive_and_wait();  // parsed again
            step.arrive_and_wait();
        });
    step.arrive_and_wait();
    EXPECT_EQ(Art::handlesKept(kept.get()), before + kThreads);
    EXPECT_EQ(Art::handlesKept(dropped.get()), before + kThreads);

    Art::releaseHandles({kept->id()});
    EXPECT_EQ(Art::handlesKept(kept.get()), 1u);
    EXPECT_EQ(Art::handlesKept(dropped.get()), 0u);
    step.arrive_and_wait();
    step.arrive_and_wait();
    EXPECT_EQ(Art::handlesKept(kept.get()), size_t(kThreads));
    EXPECT_EQ(Art::handlesKept(dropped.get()), size_t(kThreads));
    step.arrive_and_wait();
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Art::handlesKept(kept.get()), 0u) << "an ended thread's handles go with it";
    EXPECT_EQ(Art::handlesKept(dropped.get()), 0u);
}

// Releases from one thread while others draw: a handle never goes in the middle of a drawing
// (the sanitizer build sees a handle used after it was freed).
TEST(ArtHandles, ReleasesWhileOtherThreadsDrawLeaveTheirDrawingsWhole) {
    ArtPtr a = svg(kShapes + "<text x='2' y='28' font-family='DejaVu Sans' font-size='9'>Tinta</text>", 40, 30);
    ArtPtr b = svg("<circle cx='20' cy='15' r='14' fill='#2050d0'/>", 40, 30);
    const auto wantA = rasteriseArt(*a, 2, 2, 80, 60), wantB = rasteriseArt(*b, 2, 2, 80, 60);
    std::atomic<bool> stop{false};
    std::atomic<int> drawn{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] {
            while (!stop) {
                if (test::maxDiff(*rasteriseArt(*a, 2, 2, 80, 60), *wantA) != 0) ++wrong;
                if (test::maxDiff(*rasteriseArt(*b, 2, 2, 80, 60), *wantB) != 0) ++wrong;
                ++drawn;
            }
        });
    for (int i = 0; i < 400 || drawn < 150; ++i) {
        Art::releaseHandles(i % 2 ? std::vector<uint64_t>{a->id()} : std::vector<uint64_t>{});
        std::this_thread::yield();
    }
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(drawn.load(), 150);
}

}  // namespace
}  // namespace tinta
