// SPDX-License-Identifier: GPL-3.0-or-later
// What the renderer draws for each kind of node, masks and the saved-image path.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/art.h"
#include "engine/picture_node.h"
#include "engine/renderer/renderer.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"
#include "tests/engine/renderer/renderer_test_support.h"

namespace tinta {
namespace {

using test::bitmapNode;
using test::makeBuffer;
using test::svg;
using test::viewOf;

const uint32_t kWhite = 0xffffffffu;

// The saved image: the node's own transform left out, its filters and everything inside
// applied, cut to the size, white where nothing is drawn.
TEST(RenderToBitmap, OwnTransformLeftOutFiltersAppliedCutAndWhite) {
    Node root;
    Node* source = root.add(std::make_unique<Node>());
    source->setPosition(300, 200);
    source->setScale(3);
    source->setRotation(30);
    ColorMatrixFilter swapRB;
    swapRB.m = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    source->setFilters({swapRB});
    // Partly left of and above the origin, and partly past the bitmap's right edge.
    source->addChild(bitmapNode(PixelBuffer::filled(6, 4, argb(255, 250, 10, 0)), -2, -1));
    Node* inner = source->add(std::make_unique<Node>());
    inner->setPosition(8, 2);
    inner->setScale(2);
    inner->addChild(bitmapNode(PixelBuffer::filled(3, 2, argb(255, 0, 0, 240))));  // 6x4 at (8, 2)

    auto img = Renderer().renderToBitmap(*source, 12, 5);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width(), 12);
    ASSERT_EQ(img->height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x) {
            uint32_t want = kWhite;
            if (x < 4 && y < 3) want = argb(255, 0, 10, 250);                 // red, swapped to blue
            if (x >= 7 && y >= 1 && (x <= 8 || y <= 2)) continue;  // the upscaled bitmap's soft edge
            if (x >= 8 && y >= 2) {
                want = argb(255, 240, 0, 0);     // blue, swapped to red
            }
            EXPECT_EQ(img->pixel(x, y), want) << x << "," << y;
        }
}

TEST(RenderToBitmap, BlendAndAlphaOfTheSourceApplyOverWhite) {
    Node source;
    source.addChild(bitmapNode(PixelBuffer::filled(4, 4, argb(255, 100, 50, 200))));
    source.setBlendMode(BlendMode::Multiply);
    source.setAlpha(0.5);
    auto img = Renderer().renderToBitmap(source, 6, 6);
    // Multiply over white is the colour itself, then half of it over white.
    uint32_t p = img->pixel(1, 1);
    EXPECT_NEAR(int(redOf(p)), (100 + 255) / 2, 1);
    EXPECT_NEAR(int(greenOf(p)), (50 + 255) / 2, 1);
    EXPECT_NEAR(int(blueOf(p)), (200 + 255) / 2, 1);
    EXPECT_EQ(img->pixel(5, 5), kWhite);
}

// A rectangle mask (a strip's viewport), on whole pixels or not, square or rounded, over
// semi-transparent content: the same pixels as the content drawn whole with the mask's
// coverage applied, each pixel exactly.
struct RectMaskCase {
    const char* name;
    double x, y, w, h, radius;
    uint32_t fill;
};

class RectMask : public ::testing::TestWithParam<RectMaskCase> {};

TEST_P(RectMask, KeepsTheContentUnderItsCoverage) {
    const RectMaskCase c = GetParam();
    const int S = 64;
    const uint32_t under = argb(255, 30, 40, 50);
    auto content = [] {
        auto n = std::make_unique<Node>();
        n->add(bitmapNode(test::makeBuffer(50, 40, [](int x, int y) { return argb(200, (x * 5) % 200, (y * 5) % 200, 90); }), 3, 5));
        n->add(bitmapNode(PixelBuffer::filled(30, 30, argb(128, 100, 0, 0)), 20, 20));
        return n;
    };
    auto draw = [&](bool masked) {
        Node root;
        root.addChild(bitmapNode(PixelBuffer::filled(S, S, under)));
        Node* strip = root.addChild(content());
        auto* m = root.add(std::make_unique<ShapeNode>());
        m->setPosition(c.x, c.y);
        m->setSize(c.w, c.h);
        ShapeStyle st;
        st.fill = c.fill;
        st.radius = c.radius;
        m->setStyle(st);
        if (masked) strip->setMask(m); else m->setVisible(false);
        auto out = PixelBuffer::filled(S, S, 0);
        Renderer r;
        r.draw(root, viewOf(*out), {});
        return out;
    };
    auto masked = draw(true), plain = draw(false);
    // The mask's coverage, from the mask drawn alone onto transparency.
    Node alone;
    auto* m = alone.add(std::make_unique<ShapeNode>());
    m->setPosition(c.x, c.y);
    m->setSize(c.w, c.h);
    ShapeStyle st;
    st.fill = c.fill;
    st.radius = c.radius;
    m->setStyle(st);
    auto cover = PixelBuffer::filled(S, S, 0);
    Renderer().draw(alone, viewOf(*cover), {});
    // The content alone, as the layer holds it before the mask.
    Node layerOnly;
    layerOnly.addChild(content());
    auto layer = PixelBuffer::filled(S, S, 0);
    Renderer().draw(layerOnly, viewOf(*layer), {});
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            uint32_t a = alphaOf(cover->pixel(x, y));
            if (a == 255 && alphaOf(layer->pixel(x, y)) == 255) {
                ASSERT_EQ(masked->pixel(x, y), plain->pixel(x, y)) << x << "," << y;
            } else if (a == 0) {
                ASSERT_EQ(masked->pixel(x, y), under) << x << "," << y;
            }
        }
    // Inside a square mask on whole pixels even the semi-transparent parts are the plain drawing's,
    // up to the rounding of one composite.
    if (c.radius == 0 && alphaOf(c.fill) == 255) {
        for (int y = int(std::ceil(c.y)); y < int(c.y + c.h); ++y)
            for (int x = int(std::ceil(c.x)); x < int(c.x + c.w); ++x)
                ASSERT_LE(test::channelDiff(masked->pixel(x, y), plain->pixel(x, y)), 1) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RectMask,
                         ::testing::Values(RectMaskCase{"wholePixels", 8, 10, 40, 30, 0, 0xffffffff},
                                           RectMaskCase{"halfPixels", 8.5, 10.5, 40, 30, 0, 0xffffffff},
                                           RectMaskCase{"rounded", 8, 10, 40, 30, 6, 0xffffffff},
                                           RectMaskCase{"translucent", 8, 10, 40, 30, 0, 0x80ffffff}),
                         [](const auto& info) { return std::string(info.param.name); });

// A circle mask: inside shows the node, outside what lies beneath; the mask itself is not drawn.
TEST(Mask, CircleClipsTheNode) {
    const int S = 48;
    const uint32_t under = argb(255, 20, 20, 20);
    for (bool moved : {false, true}) {
        Node root;
        root.addChild(bitmapNode(PixelBuffer::filled(S, S, under)));
        BitmapNode* photo = root.add(bitmapNode(PixelBuffer::filled(40, 40, argb(255, 0, 90, 250)), 4, 4));
        auto* circle = root.add(std::make_unique<PictureNode>(svg("<circle cx='15' cy='15' r='15' fill='#ff0000'/>", 30, 30)));
        circle->setPosition(9, 9);  // centre (24, 24), radius 15
        photo->setMask(circle);
        Renderer r;
        auto out = PixelBuffer::filled(S, S, 0);
        r.draw(root, viewOf(*out), {});
        if (moved) {
            // The mask moves on its own: the clip follows it.
            circle->setPosition(13, 9);
            r.draw(root, viewOf(*out), {});
        }
        double cx = moved ? 28 : 24, cy = 24;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                bool onPhoto = x >= 4 && x < 44 && y >= 4 && y < 44;
                uint32_t p = out->pixel(x, y);
                if (d < 14 && onPhoto) {
                    ASSERT_EQ(p, argb(255, 0, 90, 250)) << x << "," << y;
                } else if (d > 16 || !onPhoto) {
                    ASSERT_EQ(p, under) << x << "," << y;
                }
                ASSERT_LT(redOf(p), 30u) << "the mask's own colour shows at " << x << "," << y;
            }
    }
}

TEST(Picture, TransparentPartsStayTransparent) {
    const uint32_t under = argb(255, 40, 160, 80);
    Node root;
    root.addChild(bitmapNode(PixelBuffer::filled(40, 40, under)));
    auto* pic = root.add(std::make_unique<PictureNode>(
        svg("<rect x='10' y='10' width='20' height='20' fill='#ff8000'/>", 40, 40)));
    for (double scale : {1.0, 0.5, 1.5}) {
        pic->setScale(scale);
        auto out = PixelBuffer::filled(64, 64, 0);
        Renderer().draw(root, viewOf(*out), {});
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                bool inRect = x >= 10 * scale + 1 && x < 30 * scale - 1 && y >= 10 * scale + 1 && y < 30 * scale - 1;
                bool outRect = x < 10 * scale - 1 || x >= 30 * scale + 1 || y < 10 * scale - 1 || y >= 30 * scale + 1;
                if (inRect) {
                    ASSERT_EQ(out->pixel(x, y), argb(255, 255, 128, 0)) << scale << ": " << x << "," << y;
                }
                if (outRect) {
                    ASSERT_EQ(out->pixel(x, y), under) << scale << ": " << x << "," << y;
                }
            }
    }
}

TEST(Picture, RasterArtIsDrawnLikeABitmap) {
    auto px = makeBuffer(8, 6, [](int x, int y) { return x < 4 ? argb(255, 255, 0, 0) : argb(0, 0, 0, 0); });
    Node root;
    root.add(std::make_unique<PictureNode>(Art::fromPixels(px)))->setPosition(2, 3);
    auto out = PixelBuffer::filled(12, 10, 0);
    Renderer().draw(root, viewOf(*out), {});
    EXPECT_EQ(out->pixel(3, 4), argb(255, 255, 0, 0));
    EXPECT_EQ(out->pixel(8, 4), 0u);
}

// Ink bounds of the pixels with any coverage.
struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, strong = 0;
};
Ink inkOf(const PixelBuffer& b, uint32_t colour) {
    Ink k;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            uint32_t p = b.pixel(x, y);
            if (alphaOf(p) == 0) continue;
            k.x0 = std::min(k.x0, x), k.x1 = std::max(k.x1, x);
            k.y0 = std::min(k.y0, y), k.y1 = std::max(k.y1, y);
            if (alphaOf(p) == 255) {
                ++k.strong;
                EXPECT_NEAR(int(redOf(p)), int(redOf(colour)), 2);
                EXPECT_NEAR(int(greenOf(p)), int(greenOf(colour)), 2);
                EXPECT_NEAR(int(blueOf(p)), int(blueOf(colour)), 2);
            }
        }
    return k;
}

TEST(Text, DrawsInItsColourInsideItsBoxAlignedAndCentred) {
    const double boxX = 10, boxY = 6, boxW = 200, boxH = 60;
    const uint32_t colour = 0xff20c040;
    struct Case {
        TextAlign align;
        const char* name;
    };
    for (Case c : {Case{TextAlign::Left, "left"}, Case{TextAlign::Center, "center"}, Case{TextAlign::Right, "right"}}) {
        Node root;
        auto* t = root.add(std::make_unique<TextField>());
        t->setPosition(boxX, boxY);
        t->setBox(boxW, boxH);
        TextStyle st;
        st.size = 24;
        st.color = colour;
        st.align = c.align;
        t->setStyle(st);
        t->setText("Saved!!!");
        auto out = PixelBuffer::filled(240, 80, 0);
        Renderer().draw(root, viewOf(*out), {});
        Ink k = inkOf(*out, colour);
        ASSERT_GT(k.strong, 40) << c.name;
        EXPECT_GE(k.x0, boxX) << c.name;
        EXPECT_LT(k.x1, boxX + boxW) << c.name;
        EXPECT_GE(k.y0, boxY) << c.name;
        EXPECT_LT(k.y1, boxY + boxH) << c.name;
        double left = k.x0 - boxX, right = boxX + boxW - 1 - k.x1;
        if (c.align == TextAlign::Left) {
            EXPECT_LT(left, 5) << c.name;
        } else if (c.align == TextAlign::Right) {
            EXPECT_LT(right, 5) << c.name;
        } else {
            EXPECT_NEAR(left, right, 4) << c.name;
        }
        // A line of text centred in the box: ink above and below the middle.
        double mid = boxY + boxH / 2;
        EXPECT_LT(k.y0, mid - 5) << c.name;
        EXPECT_GT(k.y1, mid + 2) << c.name;
        EXPECT_NEAR((k.y0 + k.y1) / 2.0, mid, 8) << c.name;
    }
}

TEST(Text, ChangedTextIsRasterisedAgain) {
    Node root;
    auto* t = root.add(std::make_unique<TextField>());
    t->setText("one");
    Renderer r;
    auto out = PixelBuffer::filled(120, 50, 0);
    r.draw(root, viewOf(*out), {});
    r.draw(root, viewOf(*out), {});
    EXPECT_EQ(r.stats().rasterised, 1u);
    t->setText("two");
    auto second = PixelBuffer::filled(120, 50, 0);
    r.draw(root, viewOf(*second), {});
    EXPECT_EQ(r.stats().rasterised, 2u);
    EXPECT_GT(test::maxDiff(*out, *second), 100);
}

// Nodes that show the same text at the same scale share one raster; it goes with the last of
// them, so leaving a screen gives its rasters back. A drawing beside the screen keeps none.
TEST(Text, ARasterIsSharedAndGoesWithTheLastNodeThatShowsIt) {
    Node root;
    Node* group = root.addChild(std::make_unique<Node>());
    for (int i = 0; i < 3; ++i) {
        auto* t = group->add(std::make_unique<TextField>());
        t->setText("same");
        t->setY(i * 30);
    }
    Renderer r;
    auto out = PixelBuffer::filled(120, 100, 0);
    r.draw(root, viewOf(*out), {});
    EXPECT_EQ(r.stats().rasterised, 1u);
    const size_t held = r.rasterCacheBytes();
    EXPECT_GT(held, 0u);
    r.renderToBitmap(root, 50, 50);  // at the same scale: shared, and nothing more is kept
    EXPECT_EQ(r.stats().rasterised, 1u);
    EXPECT_EQ(r.rasterCacheBytes(), held);
    group->removeChildAt(0);
    group->removeChildAt(0);
    EXPECT_EQ(r.rasterCacheBytes(), held) << "one node still shows it";
    root.removeAllChildren();
    EXPECT_EQ(r.rasterCacheBytes(), 0u);
    auto* saved = root.add(std::make_unique<TextField>());
    saved->setText("saved");
    r.renderToBitmap(*saved, 50, 50);
    EXPECT_EQ(r.stats().rasterised, 2u);
    EXPECT_EQ(r.rasterCacheBytes(), 0u);
}

// Released, the hidden parts of a tree give back what they hold for drawing (rasters of text,
// shapes and art, cached layers); what is shown keeps its own, and so does a hidden mask, which
// still masks. Shown again, a part draws as it did.
TEST(Release, HiddenPartsGiveBackTheirRastersAndDrawAlikeWhenShownAgain) {
    Node root;
    auto* shown = root.add(std::make_unique<TextField>());
    shown->setText("shown");
    Node* layer = root.add(std::make_unique<Node>());
    auto* text = layer->add(std::make_unique<TextField>());
    text->setText("hidden");
    text->setY(20);
    auto* shape = layer->add(std::make_unique<ShapeNode>());
    shape->setSize(30, 10);
    shape->setStyle(ShapeStyle{.fill = 0xff2080c0u});
    shape->setY(45);
    auto* pic = layer->add(std::make_unique<PictureNode>(svg("<circle cx='8' cy='8' r='7' fill='#c04020'/>", 16, 16)));
    pic->setPosition(60, 40);
    BitmapNode* blurred = layer->add(bitmapNode(PixelBuffer::filled(12, 12, 0xff30c030u), 90, 40));
    blurred->setFilters({BlurFilter{2, 2, 1}});
    BitmapNode* photo = root.add(bitmapNode(PixelBuffer::filled(30, 30, 0xff0050f0u), 5, 60));
    auto* mask = root.add(std::make_unique<PictureNode>(svg("<circle cx='15' cy='15' r='15' fill='#fff'/>", 30, 30)));
    mask->setPosition(5, 60);
    mask->setVisible(false);
    photo->setMask(mask);

    Renderer r;
    auto first = PixelBuffer::filled(120, 100, 0);
    r.drawFrame(root, viewOf(*first), {}, 0xff101010);
    for (const Node* n : {static_cast<const Node*>(text), static_cast<const Node*>(shape), static_cast<const Node*>(pic)})
        ASSERT_NE(n->heldRaster, nullptr) << n->name();
    ASSERT_NE(blurred->renderCache, nullptr);
    const auto maskRaster = mask->heldRaster;

    layer->setVisible(false);
    auto hiddenFrame = PixelBuffer::filled(120, 100, 0);
    r.drawFrame(root, viewOf(*hiddenFrame), {}, 0xff101010);
    r.releaseHidden(root);
    EXPECT_EQ(text->heldRaster, nullptr);
    EXPECT_EQ(shape->heldRaster, nullptr);
    EXPECT_EQ(pic->heldRaster, nullptr);
    EXPECT_EQ(blurred->renderCache, nullptr);
    EXPECT_NE(shown->heldRaster, nullptr);
    EXPECT_EQ(mask->heldRaster, maskRaster);
    auto afterRelease = PixelBuffer::filled(120, 100, 0);
    r.drawFrame(root, viewOf(*afterRelease), {}, 0xff101010);
    EXPECT_EQ(test::maxDiff(*afterRelease, *hiddenFrame), 0) << "the mask still masks";

    layer->setVisible(true);
    auto again = PixelBuffer::filled(120, 100, 0);
    r.drawFrame(root, viewOf(*again), {}, 0xff101010);
    EXPECT_EQ(test::maxDiff(*again, *first), 0);
}

TEST(Shape, FillGradientAndStrokeInsideTheRectangle) {
    Node root;
    auto* s = root.add(std::make_unique<ShapeNode>());
    s->setPosition(4, 4);
    s->setSize(40, 30);
    ShapeStyle st;
    st.gradient = true;
    st.fill = 0xffff0000;
    st.fillBottom = 0xff0000ff;
    st.stroke = 0xff00ff00;
    st.strokeWidth = 2;
    s->setStyle(st);
    auto out = PixelBuffer::filled(48, 40, 0);
    Renderer().draw(root, viewOf(*out), {});
    EXPECT_EQ(out->pixel(2, 2), 0u);
    EXPECT_EQ(out->pixel(20, 4), argb(255, 0, 255, 0));  // the stroke's top row
    uint32_t top = out->pixel(20, 7), bottom = out->pixel(20, 31);
    EXPECT_GT(redOf(top), 200u);
    EXPECT_GT(blueOf(bottom), 200u);
    EXPECT_EQ(alphaOf(out->pixel(44, 20)), 0u);
}

// Two nodes cannot mask each other (nor a longer loop close): the mask that would close the
// loop is refused, and the rest draws and is hit as with the loop left open.
TEST(Mask, ALoopOfMasksIsRefused) {
    Node root;
    auto* a = root.add(std::make_unique<ShapeNode>());
    auto* b = root.add(std::make_unique<ShapeNode>());
    auto* c = root.add(std::make_unique<ShapeNode>());
    for (ShapeNode* s : {a, b, c}) {
        s->setSize(20, 20);
        ShapeStyle st;
        st.fill = 0xff3060a0u;
        s->setStyle(st);
    }
    b->setMask(a);
    c->setMask(b);
    a->setMask(c);  // would close a -> c -> b -> a
    EXPECT_EQ(a->mask(), nullptr);
    EXPECT_EQ(c->mask(), b);
    a->setMask(b);  // b is masked by a: refused too
    EXPECT_EQ(a->mask(), nullptr);
    Renderer r;
    auto out = PixelBuffer::filled(24, 24, 0);
    r.draw(root, viewOf(*out), {});
    EXPECT_EQ(out->pixel(10, 10), 0xff3060a0u);  // c, clipped by b, clipped by a
}

}  // namespace
}  // namespace tinta
