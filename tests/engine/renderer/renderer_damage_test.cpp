// SPDX-License-Identifier: GPL-3.0-or-later
// Frames that redraw only what changed: after any run of changes the frame holds exactly what
// a full drawing gives, and the damage stays near what moved.
#include <gtest/gtest.h>

#include <random>

#include "engine/renderer/bounds.h"
#include "engine/renderer/damage.h"
#include "engine/renderer/renderer.h"
#include "engine/shape_node.h"
#include "tests/engine/renderer/renderer_test_support.h"

namespace tinta {
namespace {

using kernels::PixelRect;
using test::makeBuffer;
using test::viewOf;

constexpr int kW = 192, kH = 160;
constexpr uint32_t kClear = 0xff202428;

std::unique_ptr<ShapeNode> box(double x, double y, double w, double h, uint32_t fill) {
    auto s = std::make_unique<ShapeNode>();
    s->setPosition(x, y);
    s->setSize(w, h);
    ShapeStyle st;
    st.fill = fill;
    s->setStyle(st);
    return s;
}

std::shared_ptr<PixelBuffer> picture(int w, int h, int seed) {
    return makeBuffer(w, h, [seed](int x, int y) {
        uint32_t a = (x + y + seed) % 5 == 0 ? 128 : 255;
        auto ch = [a](int v) { return uint32_t(v % 256) * a / 255; };
        return argb(a, ch(x * 9 + seed * 40), ch(y * 7), ch((x ^ y) * 5 + seed));
    });
}

ColorMatrixFilter tint(double k) {
    ColorMatrixFilter f;
    f.m = {k, 0.2, 0, 0, 12, 0, 1, 0.1, 0, -8, 0.1, 0, 1.2 - k * 0.3, 0, 0, 0, 0, 0, 1, 0};
    return f;
}

// A small screen: groups of shapes and bitmaps, some drawn through layers (filters, blends,
// alpha, a mask), so that every way of drawing takes part.
struct Scene {
    Node root;
    std::vector<Node*> nodes;   // everything that may change
    std::vector<Node*> groups;  // containers that children may be added to or reordered in
    std::vector<std::shared_ptr<PixelBuffer>> pictures{picture(40, 30, 1), picture(300, 220, 2), picture(24, 24, 3)};

    Scene() {
        nodes.push_back(root.add(box(0, 0, kW, 40, 0xff336699)));
        for (int g = 0; g < 3; ++g) {
            Node* group = root.add(std::make_unique<Node>());
            group->setPosition(10 + g * 50, 20 + g * 30);
            groups.push_back(group);
            nodes.push_back(group);
            nodes.push_back(group->add(box(0, 0, 30, 20, argb(255, 200, 60 * g, 40))));
            nodes.push_back(group->add(test::bitmapNode(pictures[size_t(g) % pictures.size()], 12, 8)));
            auto* t = group->add(test::bitmapNode(pictures[0], 20, 30));
            t->setFilters({tint(0.8), BlurFilter{4, 4, 1}});
            nodes.push_back(t);
        }
        // A photo shown much smaller than its size, like a fitted photo.
        auto* photo = root.add(test::bitmapNode(pictures[1], 100, 70));
        photo->setScale(0.3);
        nodes.push_back(photo);
        // A masked strip of thumbnails.
        Node* strip = root.add(std::make_unique<Node>());
        strip->setPosition(0, 120);
        groups.push_back(strip);
        for (int i = 0; i < 6; ++i) {
            auto* th = strip->add(test::bitmapNode(pictures[size_t(i) % 3], i * 34.0, 2));
            th->setScale(i % 3 == 1 ? 0.1 : 1.0);
            th->setFilters({tint(0.7 + 0.05 * i)});
            nodes.push_back(th);
        }
        nodes.push_back(strip);
        Node* mask = root.add(box(8, 118, 170, 34, 0xffffffff));
        strip->setMask(mask);
        nodes.push_back(mask);
    }
};

// One random change of the kinds a screen makes.
void change(Scene& s, std::mt19937& rng) {
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    auto step = [&] { return double(std::uniform_int_distribution<int>(-14, 14)(rng)); };
    Node* n = s.nodes[pick(s.nodes.size())];
    switch (pick(11)) {
        case 0:
        case 1: {
            // Each draw in a statement of its own: the order of a call's arguments is the
            // compiler's, and the run must be the same one everywhere.
            double dx = step(), dy = step();
            n->setPosition(n->x() + dx, n->y() + dy);
            break;
        }
        case 2: n->setVisible(!n->visible()); break;
        case 3: n->setAlpha(n->alpha() == 1.0 ? 0.6 : 1.0); break;
        case 4: {
            static constexpr BlendMode kModes[] = {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen,
                                                   BlendMode::Overlay, BlendMode::Add};
            n->setBlendMode(kModes[pick(std::size(kModes))]);
            break;
        }
        case 5:
            if (n->filters().empty())
                n->setFilters({tint(0.9), BlurFilter{double(2 + pick(6)), 3, int(1 + pick(2))}});
            else
                n->clearFilters();
            break;
        case 6: n->setRotation(n->rotation() == 0 ? 30 : 0); break;
        case 7: n->setScale(n->scaleX() == 1 ? 1.5 : 1); break;
        case 8: {
            Node* g = s.groups[pick(s.groups.size())];
            if (g->numChildren() > 1) g->setChildIndex(g->childAt(0), g->numChildren() - 1);
            break;
        }
        case 9: {
            Node* g = s.groups[pick(s.groups.size())];
            if (g->numChildren() > 4 && pick(2) == 0) {
                Node* gone = g->childAt(pick(g->numChildren()));
                s.nodes.erase(std::remove_if(s.nodes.begin(), s.nodes.end(), [&](Node* m) { return gone->contains(m); }),
                              s.nodes.end());
                g->removeChild(gone);
            } else {
                double x = step() + 20, y = step() + 10;
                uint32_t blue = uint32_t(pick(255));
                s.nodes.push_back(g->add(box(x, y, 16, 12, argb(255, 40, 220, blue))));
            }
            break;
        }
        default:
            if (auto* b = dynamic_cast<BitmapNode*>(n))
                b->setPixels(s.pictures[pick(s.pictures.size())]);
            else if (auto* sh = dynamic_cast<ShapeNode*>(n)) {
                ShapeStyle st = sh->style();
                st.fill = argb(255, uint32_t(pick(255)), 90, 160);
                sh->setStyle(st);
            }
            break;
    }
}

struct FrameRun {
    const char* name;
    bool layerCaching;
    double wholeShare;
    unsigned seed;
};

class DamagedFrames : public ::testing::TestWithParam<FrameRun> {};

TEST_P(DamagedFrames, EqualAFullDrawingAfterEveryChange) {
    const FrameRun run = GetParam();
    Scene s;
    Renderer r;
    r.setLayerCaching(run.layerCaching);
    // The same renderer drawing every frame whole: what a damaged frame must equal. (With layer
    // caching on both keep their layers; a layer reused after a move is not always the very
    // pixels a fresh drawing gives, but it is the same in both.)
    Renderer reference;
    reference.setLayerCaching(run.layerCaching);
    DamageTracker damage;
    auto frame = PixelBuffer::filled(kW, kH, 0);
    auto expected = PixelBuffer::filled(kW, kH, 0);
    const PixelRect whole{0, 0, kW, kH};
    std::mt19937 rng(run.seed);
    int partial = 0;
    const int frames = 120;
    for (int f = 0; f < frames; ++f) {
        for (int k = 0, n = int(rng() % 3) + 1; k < n; ++k) change(s, rng);
        damage.collect(s.root, {});
        PixelRect d = damage.take(whole, run.wholeShare);
        r.drawFrame(s.root, viewOf(*frame), {}, kClear, d);
        if (pixel_rect::area(d) < pixel_rect::area(whole)) ++partial;
        reference.drawFrame(s.root, viewOf(*expected), {}, kClear);
        int worst = test::maxDiff(*frame, *expected);
        ASSERT_EQ(worst, 0) << "frame " << f << " damage " << d.x0 << "," << d.y0 << " " << d.x1 << "," << d.y1;
    }
    // The frames really were drawn in part (else the comparison shows nothing).
    EXPECT_GT(partial, frames / 3);
}

INSTANTIATE_TEST_SUITE_P(RandomChanges, DamagedFrames,
                         ::testing::Values(FrameRun{"cachedLayers", true, 1.0, 1}, FrameRun{"cachedLayersOtherRun", true, 1.0, 7},
                                           FrameRun{"freshLayers", false, 1.0, 3}, FrameRun{"wholeAboveHalf", true, 0.5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bitmap drawn small reaches a pixel past its rounded bounds; a frame whose damage starts at
// that pixel draws it as the full frame does.
TEST(PartialFrames, KeepTheFringeOfASmallBitmapAtTheDamagesEdge) {
    Node root;
    root.add(box(0, 0, kW, kH, 0xff000000));
    Node* small = root.add(test::bitmapNode(picture(300, 220, 2), 34, 2));
    small->setScale(0.1);  // 30 pixels wide: its bounds end at column 64
    Renderer r;
    auto expected = PixelBuffer::filled(kW, kH, 0);
    r.drawFrame(root, viewOf(*expected), {}, kClear);
    int fringe = 0;
    for (int y = 0; y < kH; ++y) fringe += expected->pixel(64, y) != 0xff000000u;
    ASSERT_GT(fringe, 0) << "the bitmap leaves no fringe at column 64";
    for (int x0 : {64, 65}) {
        SCOPED_TRACE("damage from column " + std::to_string(x0));
        auto frame = PixelBuffer::filled(kW, kH, 0);
        r.drawFrame(root, viewOf(*frame), {}, kClear);
        for (int y = 0; y < kH; ++y)
            for (int x = x0; x < kW; ++x) frame->row(y)[x] = 0;
        r.drawFrame(root, viewOf(*frame), {}, kClear, {x0, 0, kW, kH});
        EXPECT_EQ(test::maxDiff(*frame, *expected), 0);
    }
}

TEST(Damage, IsTheOldAndNewPlaceOfWhatMoved) {
    Node root;
    root.add(box(0, 0, kW, kH, 0xff000000));
    Node* moving = root.add(box(20, 30, 10, 10, 0xffff0000));
    DamageTracker damage;
    const PixelRect whole{0, 0, kW, kH};
    damage.collect(root, {});
    EXPECT_EQ(pixel_rect::area(damage.take(whole)), pixel_rect::area(whole));  // the first frame is whole
    damage.collect(root, {});
    EXPECT_TRUE(pixel_rect::isEmpty(damage.take(whole)));  // nothing changed

    moving->setX(60);
    damage.collect(root, {});
    PixelRect d = damage.take(whole);
    EXPECT_TRUE(pixel_rect::contains(d, {20, 30, 30, 40}));
    EXPECT_TRUE(pixel_rect::contains(d, {60, 30, 70, 40}));
    EXPECT_LE(pixel_rect::area(d), (50 + 8) * (10 + 8));  // the span of both, a few pixels around

    // A move of the parent moves everything: the whole frame.
    root.setX(3);
    damage.collect(root, {});
    EXPECT_EQ(pixel_rect::area(damage.take(whole)), pixel_rect::area(whole));
    // A new target size: whole after invalidate.
    damage.invalidate();
    damage.collect(root, {});
    EXPECT_EQ(pixel_rect::area(damage.take(whole)), pixel_rect::area(whole));
}

TEST(Damage, HidingANodeInsideALayerDamagesTheLayersPlace) {
    Node root;
    Node* blurred = root.add(std::make_unique<Node>());
    blurred->setPosition(50, 50);
    blurred->setFilters({BlurFilter{9, 9, 2}});
    Node* inner = blurred->add(box(0, 0, 10, 10, 0xff00ff00));
    DamageTracker damage;
    const PixelRect whole{0, 0, kW, kH};
    damage.collect(root, {});
    damage.take(whole);
    inner->setVisible(false);
    damage.collect(root, {});
    PixelRect d = damage.take(whole);
    int reach = kernels::blurReach(9, 2);
    EXPECT_TRUE(pixel_rect::contains(d, {50 - reach, 50 - reach, 60 + reach, 60 + reach}));
}

}  // namespace
}  // namespace tinta
