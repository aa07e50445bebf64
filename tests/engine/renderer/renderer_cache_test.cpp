// SPDX-License-Identifier: GPL-3.0-or-later
// The layer cache of filtered nodes: reused when a node only moves, drawn again when its
// content, scale or rotation changes, and always equal to what a fresh renderer draws.
#include <gtest/gtest.h>

#include "engine/renderer/renderer.h"
#include "tests/engine/renderer/renderer_test_support.h"

namespace tinta {
namespace {

using test::bitmapNode;
using test::makeBuffer;
using test::viewOf;

ColorMatrixFilter sepia() {
    ColorMatrixFilter f;
    f.m = {0.39, 0.77, 0.19, 0, 0, 0.35, 0.69, 0.17, 0, 0, 0.27, 0.53, 0.13, 0, 0, 0, 0, 0, 1, 0};
    return f;
}

std::shared_ptr<PixelBuffer> photo(int w, int h) {
    return makeBuffer(w, h, [](int x, int y) { return argb(255, (x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256); });
}

// A strip of filtered thumbnails inside a moving holder, as a scrolled strip has.
struct Strip {
    Node root;
    Node* holder;
    std::vector<BitmapNode*> thumbs;
    std::shared_ptr<PixelBuffer> pixels = photo(40, 30);

    explicit Strip(int count) {
        holder = root.add(std::make_unique<Node>());
        for (int i = 0; i < count; ++i) {
            BitmapNode* t = holder->add(bitmapNode(pixels, i * 50.0, 5));
            t->setFilters({sepia(), BlurFilter{3, 3, 1}});
            thumbs.push_back(t);
        }
    }
};

// What a renderer without any cached layer draws.
std::shared_ptr<PixelBuffer> drawFresh(const Node& root, int w, int h, uint32_t clear = 0xff101010) {
    auto out = PixelBuffer::filled(w, h, 0);
    Renderer fresh;
    fresh.setLayerCaching(false);
    fresh.drawFrame(root, viewOf(*out), {}, clear);
    return out;
}

TEST(LayerCache, MovingOnlyRecompositesTheCachedLayers) {
    Strip s(3);
    Renderer r;
    auto frame = PixelBuffer::filled(160, 48, 0);
    r.drawFrame(s.root, viewOf(*frame), {}, 0xff101010);
    EXPECT_EQ(r.stats().layersRendered, 3u);
    EXPECT_EQ(r.stats().layersReused, 0u);

    for (double x : {7.0, -13.0, 2.0}) {
        r.resetStats();
        s.holder->setX(x);
        r.drawFrame(s.root, viewOf(*frame), {}, 0xff101010);
        EXPECT_EQ(r.stats().layersRendered, 0u) << x;
        EXPECT_EQ(r.stats().layersReused, 3u) << x;
        EXPECT_EQ(test::maxDiff(*frame, *drawFresh(s.root, 160, 48)), 0) << "moved to " << x;
    }
    // A fractional move still reuses the layers (they land on whole pixels).
    r.resetStats();
    s.holder->setX(4.4);
    r.drawFrame(s.root, viewOf(*frame), {}, 0xff101010);
    EXPECT_EQ(r.stats().layersReused, 3u);
}

TEST(LayerCache, ChangesThatAlterTheLayerDrawItAgain) {
    struct Change {
        const char* what;
        void (*apply)(Strip&);
        uint64_t rendered;
    };
    const Change changes[] = {
        {"new pixels in one thumbnail", [](Strip& s) { s.thumbs[1]->setPixels(photo(40, 30)); }, 1},
        {"new filters on one thumbnail",
         [](Strip& s) { s.thumbs[0]->setFilters({sepia(), BlurFilter{6, 6, 1}}); }, 1},
        {"an equal filter list", [](Strip& s) { s.thumbs[2]->setFilters({sepia(), BlurFilter{3, 3, 1}}); }, 0},
        {"holder scaled", [](Strip& s) { s.holder->setScale(0.9); }, 3},
        {"holder rotated", [](Strip& s) { s.holder->setRotation(5); }, 3},
        {"one thumbnail scaled", [](Strip& s) { s.thumbs[2]->setScale(1.1); }, 1},
        {"alpha boosted", [](Strip& s) { s.thumbs[0]->setAlpha(3); }, 1},
    };
    for (const Change& c : changes) {
        Strip s(3);
        Renderer r;
        auto frame = PixelBuffer::filled(160, 48, 0);
        r.drawFrame(s.root, viewOf(*frame), {}, 0xff101010);
        r.resetStats();
        c.apply(s);
        r.drawFrame(s.root, viewOf(*frame), {}, 0xff101010);
        EXPECT_EQ(r.stats().layersRendered, c.rendered) << c.what;
        EXPECT_EQ(r.stats().layersRendered + r.stats().layersReused, 3u) << c.what;
        EXPECT_EQ(test::maxDiff(*frame, *drawFresh(s.root, 160, 48)), 0) << c.what;
    }
}

// A layer cut by the target's edge must be whole when it scrolls in: small layers are kept
// whole, large ones are drawn again when the visible part changes.
TEST(LayerCache, PartlyHiddenLayersAreRightWhenTheyScrollIn) {
    struct Case {
        const char* name;
        int w, h;
    };
    for (const Case c : {Case{"small", 60, 40}, Case{"large", 1500, 800}}) {
        Node root;
        Node* holder = root.add(std::make_unique<Node>());
        BitmapNode* n = holder->add(bitmapNode(photo(c.w, c.h)));
        n->setFilters({sepia(), BlurFilter{4, 4, 2}});
        const int W = 64, H = 48;
        holder->setPosition(-c.w + 20, -10);  // only a corner shows
        Renderer r;
        auto frame = PixelBuffer::filled(W, H, 0);
        r.drawFrame(root, viewOf(*frame), {}, 0xff000000);
        for (double x : {double(-c.w + 40), 10.0, -c.w / 2.0}) {
            holder->setX(x);
            r.drawFrame(root, viewOf(*frame), {}, 0xff000000);
            EXPECT_EQ(test::maxDiff(*frame, *drawFresh(root, W, H, 0xff000000)), 0) << c.name << " at " << x;
        }
    }
}

// A saved image is drawn at its own scale: layers cached for the screen are not used for it,
// and it does not disturb them.
TEST(LayerCache, RenderToBitmapNeverTakesScreenLayers) {
    Strip s(2);
    s.holder->setScale(0.5);
    Renderer r;
    auto frame = PixelBuffer::filled(160, 48, 0);
    r.drawFrame(s.root, viewOf(*frame), {}, 0xff101010);
    r.resetStats();
    auto saved = r.renderToBitmap(*s.holder, 100, 40);
    EXPECT_EQ(r.stats().layersReused, 0u);
    EXPECT_EQ(r.stats().layersRendered, 2u);
    EXPECT_EQ(test::maxDiff(*saved, *Renderer().renderToBitmap(*s.holder, 100, 40)), 0);
    r.resetStats();
    r.drawFrame(s.root, viewOf(*frame), {}, 0xff101010);
    EXPECT_EQ(r.stats().layersReused, 2u);
}

// A large photo fitted far smaller than its pixels is kept as a layer on screen: a frame in
// which only something beside it changed copies it, a new fit draws it again, and it looks
// exactly as drawn straight from its mip chain.
TEST(LayerCache, LargePhotoShownSmallIsKeptWhileOtherNodesMove) {
    Node root;
    BitmapNode* big = root.add(bitmapNode(photo(1600, 1200), 3, 2));
    big->setScale(0.1);
    Node* strip = root.add(std::make_unique<Node>());
    strip->add(bitmapNode(photo(40, 30), 0, 100))->setFilters({sepia()});
    Renderer r;
    auto frame = PixelBuffer::filled(200, 140, 0);
    r.drawFrame(root, viewOf(*frame), {}, 0xff101010);
    EXPECT_EQ(r.stats().layersRendered, 2u) << "the photo and the one thumbnail";
    EXPECT_EQ(test::maxDiff(*frame, *drawFresh(root, 200, 140)), 0);

    r.resetStats();
    strip->setX(9);
    r.drawFrame(root, viewOf(*frame), {}, 0xff101010);
    EXPECT_EQ(r.stats().layersRendered, 0u);
    EXPECT_EQ(r.stats().bitmapsDrawn, 0u) << "nothing sampled again";
    EXPECT_EQ(test::maxDiff(*frame, *drawFresh(root, 200, 140)), 0);

    // A new scale is a pinch going on: drawn straight while it lasts, kept again once the
    // photo holds still.
    r.resetStats();
    big->setScale(0.08);
    r.drawFrame(root, viewOf(*frame), {}, 0xff101010);
    EXPECT_EQ(r.stats().layersRendered, 0u);
    EXPECT_EQ(r.stats().bitmapsDrawn, 1u);
    EXPECT_EQ(test::maxDiff(*frame, *drawFresh(root, 200, 140)), 0);
    r.resetStats();
    strip->setX(4);
    r.drawFrame(root, viewOf(*frame), {}, 0xff101010);
    EXPECT_EQ(r.stats().layersRendered, 1u);
    EXPECT_EQ(test::maxDiff(*frame, *drawFresh(root, 200, 140)), 0);

    // Shown near its own size it is drawn straight, every frame.
    r.resetStats();
    big->setScale(0.9);
    r.drawFrame(root, viewOf(*frame), {}, 0xff101010);
    r.drawFrame(root, viewOf(*frame), {}, 0xff101010);
    EXPECT_EQ(r.stats().layersRendered, 0u);
    EXPECT_EQ(r.stats().bitmapsDrawn, 2u);
}

// A pinch or a turn changes the layer's scale or rotation every frame: it is drawn afresh but
// not kept (no pooled layer held for a transform that is gone next frame), and kept again as
// soon as a frame finds it still.
TEST(LayerCache, APinchedLayerIsKeptOnlyOnceItHoldsStill) {
    struct Case {
        const char* what;
        bool filtered;
        void (*turn)(Node&, int frame);
    } cases[] = {
        {"pinched photo", false, [](Node& n, int i) { n.setScale(0.2 + 0.01 * i); }},
        {"turned photo", false, [](Node& n, int i) { n.setRotation(3.0 * i); }},
        {"pinched blurred layer", true, [](Node& n, int i) { n.setScale(0.2 + 0.01 * i); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node root;
        BitmapNode* big = root.add(bitmapNode(photo(1600, 1200), 20, 10));
        big->setScale(0.2);
        if (c.filtered) {
            big->setFilters({BlurFilter{6, 6, 2}});
            big->setBlendMode(BlendMode::Screen);
        }
        Renderer r;
        auto frame = PixelBuffer::filled(420, 320, 0);
        r.drawFrame(root, viewOf(*frame), {}, 0xff101010);
        for (int i = 1; i <= 3; ++i) {
            r.resetStats();
            c.turn(*big, i);
            r.drawFrame(root, viewOf(*frame), {}, 0xff101010);
            EXPECT_EQ(r.stats().layersReused, 0u);
            EXPECT_EQ(r.stats().layersRendered, c.filtered ? 1u : 0u) << "frame " << i;
            EXPECT_EQ(test::maxDiff(*frame, *drawFresh(root, 420, 320)), 0) << "frame " << i;
        }
        // Still: kept on the first frame, reused on the next.
        r.resetStats();
        r.drawFrame(root, viewOf(*frame), {}, 0xff101010);
        EXPECT_EQ(r.stats().layersRendered, 1u);
        r.resetStats();
        big->setX(25);
        r.drawFrame(root, viewOf(*frame), {}, 0xff101010);
        EXPECT_EQ(r.stats().layersReused, 1u);
        EXPECT_EQ(r.stats().layersRendered, 0u);
        // A kept layer of a turned photo rounds its antialiased edge once more than a straight draw.
        EXPECT_LE(test::maxDiff(*frame, *drawFresh(root, 420, 320)), 2);
    }
}

}  // namespace
}  // namespace tinta
