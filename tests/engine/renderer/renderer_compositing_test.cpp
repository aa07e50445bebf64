// SPDX-License-Identifier: GPL-3.0-or-later
// Layers of nodes with blend modes, alpha multipliers and filters, checked against the
// kernels' scalar references and the filters' formulas on small surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/renderer/kernels.h"
#include "engine/renderer/renderer.h"
#include "tests/engine/renderer/renderer_test_support.h"

namespace tinta {
namespace {

using test::bitmapNode;
using test::makeBuffer;
using test::viewOf;

uint32_t premul(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return argb(a, (r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255);
}

// Opaque backdrop with colour ramps in both directions.
std::shared_ptr<PixelBuffer> backdrop(int w, int h) {
    return makeBuffer(w, h, [](int x, int y) { return argb(255, 30 * x % 256, 20 * y % 256, (x * y * 7) % 256); });
}

// Colours and alphas that exercise every branch of the modes (dark, light, transparent).
std::shared_ptr<PixelBuffer> blendSource(int w, int h) {
    return makeBuffer(w, h, [](int x, int y) {
        uint32_t a = (x + y) % 3 == 0 ? 255 : (x * 40 + y * 13) % 256;
        return premul(a, (x * 53) % 256, (y * 71 + 40) % 256, ((x + y) * 29) % 256);
    });
}

class BlendModes : public ::testing::TestWithParam<BlendMode> {};

// The top node lies partly over the backdrop bitmap and partly past its edge, over the
// target's own colour: both parts must blend with what is actually beneath them.
TEST_P(BlendModes, BlendsWithWhatLiesBeneathInTheTarget) {
    const BlendMode mode = GetParam();
    const int W = 24, H = 16;
    auto below = backdrop(10, 12);
    auto above = blendSource(9, 8);
    const uint32_t clear = argb(255, 200, 120, 40);

    Node root;
    root.addChild(bitmapNode(below, 2, 1));
    BitmapNode* top = root.add(bitmapNode(above, 7, 5));  // columns 12..15 are past the backdrop
    top->setBlendMode(mode);

    auto got = PixelBuffer::filled(W, H, 0);
    Renderer r;
    r.drawFrame(root, viewOf(*got), {}, clear);

    auto want = PixelBuffer::filled(W, H, clear);
    SurfaceView w = viewOf(*want);
    SurfaceView underBelow{w.row(1) + 2, 10, 12, w.stride};
    kernels::scalar::composite(underBelow, test::cviewOf(*below), BlendMode::Normal);
    SurfaceView underAbove{w.row(5) + 7, 9, 8, w.stride};
    kernels::scalar::composite(underAbove, test::cviewOf(*above), mode);

    EXPECT_LE(test::maxDiff(*got, *want), 1) << blendModeName(mode);
}

INSTANTIATE_TEST_SUITE_P(AllModes, BlendModes,
                         ::testing::Values(BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen,
                                           BlendMode::Overlay, BlendMode::Darken, BlendMode::Lighten,
                                           BlendMode::HardLight, BlendMode::Add),
                         [](const auto& info) { return std::string(blendModeName(info.param)); });

// A transparent target: a blended node over nothing shows as itself (source-over), never as
// black or as the result of blending with an isolated empty group.
TEST(Layers, BlendedNodeOverTransparentTargetIsItself) {
    auto src = blendSource(6, 6);
    for (BlendMode mode : {BlendMode::Multiply, BlendMode::Darken, BlendMode::Overlay}) {
        Node root;
        root.add(bitmapNode(src))->setBlendMode(mode);
        auto got = PixelBuffer::filled(6, 6, 0);
        Renderer r;
        r.draw(root, viewOf(*got), {});
        EXPECT_LE(test::maxDiff(*got, *src), 1) << blendModeName(mode);
    }
}

// Alpha multipliers above 1 (30 and 40 in the presets): applied after the blur they turn the
// soft spread opaque and leave an opaque photo unchanged.
struct AlphaCase {
    double alpha;
    double blur;
};

class AlphaMultiplier : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaMultiplier, ClampsAfterTheBlur) {
    const auto [alpha, blur] = GetParam();
    const int S = 64, side = 20, at = 22;
    const uint32_t red = argb(255, 220, 30, 10);
    auto square = PixelBuffer::filled(side, side, red);

    auto render = [&](double a) {
        Node root;
        BitmapNode* n = root.add(bitmapNode(square, at, at));
        if (blur > 0) n->setFilters({BlurFilter{blur, blur, 2}});
        n->setAlpha(a);
        auto out = PixelBuffer::filled(S, S, 0);
        Renderer r;
        r.draw(root, viewOf(*out), {});
        return out;
    };
    auto plain = render(1.0);
    auto boosted = render(alpha);

    int spread = 0;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            uint32_t p = plain->pixel(x, y), q = boosted->pixel(x, y);
            uint32_t a = alphaOf(p);
            uint32_t wantA = std::min<uint32_t>(255, uint32_t(std::lround(a * alpha)));
            ASSERT_NEAR(int(alphaOf(q)), int(wantA), 1) << x << "," << y;
            if (a == 255 && alpha >= 1) {
                ASSERT_EQ(q, p) << "an opaque pixel changed at " << x << "," << y;
            }
            if (a > 0 && a < 255) ++spread;
            // Colour stays the square's red wherever anything is drawn, within the precision
            // that the blurred pixel's premultiplied colour had at its own alpha.
            if (alphaOf(q) == 255 && a > 0) {
                double tol = 2 + 255.0 / a;
                ASSERT_NEAR(redOf(q), 220, tol) << x << "," << y;
                ASSERT_NEAR(greenOf(q), 30, tol) << x << "," << y;
                ASSERT_NEAR(blueOf(q), 10, tol) << x << "," << y;
            }
        }
    if (blur > 0) {
        EXPECT_GT(spread, 4 * side) << "the blur made no soft spread to boost";
        // Next to the square's edge a boosted spread is opaque.
        if (alpha >= 10) {
            EXPECT_EQ(alphaOf(boosted->pixel(at - 2, at + side / 2)), 255u);
        }
    } else {
        EXPECT_EQ(spread, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Presets, AlphaMultiplier,
                         ::testing::Values(AlphaCase{30, 5}, AlphaCase{40, 3}, AlphaCase{30, 0}, AlphaCase{0.5, 4}));

// The colour matrix against its formula on unpremultiplied colour, for opaque and
// semi-transparent pixels.
TEST(Layers, ColourMatrixFollowsTheFormula) {
    ColorMatrixFilter f;
    f.m = {0.2, 0.5, 0.3, 0, 10,   // R from all three, plus an offset
           0, 0, 1, 0, -20,        // G from B
           1, 0, 0, 0, 0,          // B from R
           0, 0, 0, 0.5, 0};       // halves alpha
    auto src = makeBuffer(16, 8, [](int x, int y) {
        uint32_t a = y < 4 ? 255 : 128 + 8 * x;
        return premul(a, 16 * x, 30 * y, 255 - 12 * x);
    });
    Node root;
    root.add(bitmapNode(src, 3, 2))->setFilters({f});
    auto got = PixelBuffer::filled(24, 12, 0);
    Renderer r;
    r.draw(root, viewOf(*got), {});

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t p = src->pixel(x, y);
            double a = alphaOf(p);
            double in[4] = {redOf(p) * 255.0 / a, greenOf(p) * 255.0 / a, blueOf(p) * 255.0 / a, a};
            double out[4];
            for (int row = 0; row < 4; ++row) {
                const double* m = &f.m[size_t(row) * 5];
                out[row] = std::clamp(m[0] * in[0] + m[1] * in[1] + m[2] * in[2] + m[3] * in[3] + m[4], 0.0, 255.0);
            }
            uint32_t q = got->pixel(x + 3, y + 2);
            double oa = out[3];
            EXPECT_NEAR(alphaOf(q), oa, 1.01) << x << "," << y;
            EXPECT_NEAR(redOf(q), out[0] * oa / 255, 2.01) << x << "," << y;
            EXPECT_NEAR(greenOf(q), out[1] * oa / 255, 2.01) << x << "," << y;
            EXPECT_NEAR(blueOf(q), out[2] * oa / 255, 2.01) << x << "," << y;
        }
    // Outside the node nothing was drawn.
    EXPECT_EQ(got->pixel(1, 1), 0u);
    EXPECT_EQ(got->pixel(20, 11), 0u);
}

// A blur spreads past the photo's edge by its reach in device pixels, whatever the zoom of the
// parents, and equals a box blur of the photo on a surface large enough to hold the spread.
TEST(Layers, BlurSpreadsPastThePhotoEdgeInDevicePixels) {
    const int S = 80;
    auto photo = makeBuffer(10, 10, [](int x, int y) { return argb(255, 25 * x, 25 * y, 128); });
    for (double zoom : {1.0, 2.0}) {
        Node root;
        Node* holder = root.add(std::make_unique<Node>());
        holder->setScale(zoom);
        BitmapNode* n = holder->add(bitmapNode(photo, 30 / zoom, 30 / zoom));
        n->setFilters({BlurFilter{8, 8, 2}});
        auto got = PixelBuffer::filled(S, S, 0);
        Renderer r;
        r.draw(root, viewOf(*got), {});

        // The photo drawn at the same zoom without the blur, then blurred on the whole surface.
        n->clearFilters();
        auto want = PixelBuffer::filled(S, S, 0);
        Renderer().draw(root, viewOf(*want), {});
        kernels::scalar::boxBlur(viewOf(*want), 8, 8, 2);
        EXPECT_LE(test::maxDiff(*got, *want), 1) << "zoom " << zoom;

        int reach = kernels::blurReach(8, 2);
        int side = int(10 * zoom);
        EXPECT_GT(alphaOf(got->pixel(30 - reach + 1, 30 + side / 2)), 0u) << "zoom " << zoom;
        EXPECT_EQ(alphaOf(got->pixel(30 - reach - 1, 30 + side / 2)), 0u) << "zoom " << zoom;
        EXPECT_GT(alphaOf(got->pixel(30 + side + reach - 2, 30 + side / 2)), 0u) << "zoom " << zoom;
    }
}

// Wide blurs (the pencil looks use 60 pixels) are run on a smaller layer and enlarged: the
// result must stay close to the exact box blur at full size, spread included.
TEST(Layers, WideBlurStaysCloseToTheFullSizeBlur) {
    const int S = 200;
    auto photo = makeBuffer(80, 60, [](int x, int y) {
        return argb(255, (x / 10) % 2 ? 230 : 20, (y * 4) % 256, ((x * y) / 7) % 256);
    });
    for (double width : {12.0, 14.0, 20.0, 60.0}) {
        Node root;
        BitmapNode* n = root.add(bitmapNode(photo, 60, 70));
        n->setFilters({BlurFilter{width, width, 2}});
        auto got = PixelBuffer::filled(S, S, 0);
        Renderer().draw(root, viewOf(*got), {});
        n->clearFilters();
        auto want = PixelBuffer::filled(S, S, 0);
        Renderer().draw(root, viewOf(*want), {});
        kernels::scalar::boxBlur(viewOf(*want), width, width, 2);
        double sum = 0;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) sum += test::channelDiff(got->pixel(x, y), want->pixel(x, y));
        EXPECT_LE(test::maxDiff(*got, *want), 8) << width;
        EXPECT_LT(sum / (S * S), 1.0) << width;
    }
}

// A copy of a photo blurred, then blended over it with an alpha multiplier above 1 (a
// magazine look after the opacity 40 of another carried over): the multiplier turns the faint
// rim that the blur spreads past the photo's edge opaque, so that rim must be the full-size
// blur's own. Checked against the kernels' references run in that order at full size (blur,
// multiplier on the blurred layer's alpha, blend), over the whole surface and at the edge,
// on a photo whose lower rows are dark, at a fractional place and a scale as a save draws it.
TEST(Layers, AMultipliedBlurredBlendEqualsTheReferenceAtThePhotosEdge) {
    struct Case {
        const char* look;
        BlendMode mode;
        double blur, alpha;
    };
    const Case cases[] = {
        {"multiply, blur 12, after opacity 40", BlendMode::Multiply, 12, 40},
        {"darken, blur 6, after opacity 40", BlendMode::Darken, 6, 40},
        {"screen, blur 20, after opacity 30", BlendMode::Screen, 20, 30},
    };
    const int S = 160;
    auto photo = makeBuffer(120, 90, [](int x, int y) {
        int dark = y > 70 ? 4 : 1;  // the lower rows near black
        return argb(255, (40 + x) / dark, (90 + y) / dark, (200 - x) / dark);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        Node root;
        auto place = [](BitmapNode* b) {
            b->setPosition(20.4, 17.7);
            b->setScale(0.9);
        };
        place(root.add(bitmapNode(photo)));
        BitmapNode* top = root.add(bitmapNode(photo));
        place(top);
        top->setBlendMode(c.mode);
        top->setFilters({BlurFilter{c.blur, c.blur, 2}});
        top->setAlpha(c.alpha);
        auto got = PixelBuffer::filled(S, S, 0xffffffff);
        Renderer().draw(root, viewOf(*got), {});

        // The reference: the bottom copy over white, the top copy drawn plainly into a layer
        // of its own, blurred, its alpha multiplied, then blended over the backdrop.
        top->setVisible(false);
        auto want = PixelBuffer::filled(S, S, 0xffffffff);
        Renderer().draw(root, viewOf(*want), {});
        Node alone;
        place(alone.add(bitmapNode(photo)));
        auto layer = PixelBuffer::filled(S, S, 0);
        Renderer().draw(alone, viewOf(*layer), {});
        kernels::scalar::boxBlur(viewOf(*layer), c.blur, c.blur, 2);
        kernels::scalar::multiplyAlpha(viewOf(*layer), c.alpha);
        kernels::scalar::composite(viewOf(*want), test::cviewOf(*layer), c.mode);

        EXPECT_LE(test::maxDiff(*got, *want), 1);
        // Down a column across the lower edge (at 17.7 + 81 = 98.7) and the rim below it.
        for (int y = 90; y < 125; ++y) {
            ASSERT_LE(test::channelDiff(got->pixel(70, y), want->pixel(70, y)), 1) << "row " << y;
        }
    }
}

// Filters run in list order. A contrast that clamps does not commute with a blur: blurring
// first keeps the edge steep, blurring last softens it. Each order must equal the kernels'
// references applied in that order.
TEST(Layers, FiltersRunInListOrder) {
    ColorMatrixFilter contrast;
    contrast.m = {3, 0, 0, 0, -256, 0, 3, 0, 0, -256, 0, 0, 3, 0, -256, 0, 0, 0, 1, 0};
    auto photo = makeBuffer(16, 12, [](int x, int) { return x < 8 ? argb(255, 60, 60, 60) : argb(255, 200, 200, 200); });
    const BlurFilter blur{5, 5, 2};
    auto render = [&](FilterList fl) {
        Node root;
        root.add(bitmapNode(photo, 12, 12))->setFilters(std::move(fl));
        auto out = PixelBuffer::filled(40, 36, 0);
        Renderer().draw(root, viewOf(*out), {});
        return out;
    };
    auto reference = [&](bool blurFirst) {
        Node root;
        root.add(bitmapNode(photo, 12, 12));
        auto out = PixelBuffer::filled(40, 36, 0);
        Renderer().draw(root, viewOf(*out), {});
        if (blurFirst) kernels::scalar::boxBlur(viewOf(*out), blur.blurX, blur.blurY, blur.quality);
        kernels::scalar::colorMatrix(viewOf(*out), contrast);
        if (!blurFirst) kernels::scalar::boxBlur(viewOf(*out), blur.blurX, blur.blurY, blur.quality);
        return out;
    };
    auto blurFirst = render({blur, contrast});
    auto contrastFirst = render({contrast, blur});
    EXPECT_LE(test::maxDiff(*blurFirst, *reference(true)), 1);
    EXPECT_LE(test::maxDiff(*contrastFirst, *reference(false)), 1);
    EXPECT_GT(test::maxDiff(*blurFirst, *contrastFirst), 20) << "the two orders should differ at the edge";
}


// The pencil-sketch stack as saved: two copies of a photo in a turned and zoomed holder, the
// lower one greyed, the upper one blurred wide, greyed and darkening. The renderer draws the
// upper one small from a coarser mip level, blurs it small, enlarges it band by band and
// composites each band as it goes; the straightforward way draws both at full size, filters
// them with the scalar kernels on surfaces large enough for the spread and composites them
// whole. The two must agree closely, and the screen's cached layers must agree with the save.
ColorMatrixFilter pencilGrey() {
    const double lr = 0.3086, lg = 0.6094, lb = 0.0820, c = 1.1, off = 128 * (1 - c) - 10;
    ColorMatrixFilter f;
    f.m = {c * lr, c * lg, c * lb, 0, off, c * lr, c * lg, c * lb, 0, off, c * lr, c * lg, c * lb, 0, off, 0, 0, 0, 1, 0};
    return f;
}

struct PencilStack {
    static constexpr int kSize = 256, kPhotoW = 800, kPhotoH = 600;
    std::shared_ptr<PixelBuffer> photo = makeBuffer(kPhotoW, kPhotoH, [](int x, int y) {
        // Blocks of flat colour with hard edges, a ramp and fine texture.
        uint32_t r = (x / 37 + y / 29) % 2 ? 225 : 35, g = uint32_t(y * 255 / kPhotoH);
        return argb(255, r, g, uint32_t((x * 13 + y * 7) % 256));
    });
    Node source;
    BitmapNode* layers[2];
    PencilStack() {
        Node* holder = source.add(std::make_unique<Node>());
        holder->setPosition(kSize / 2.0, kSize / 2.0);
        holder->setRotation(30);
        holder->setScale(1.3);
        const double fit = 0.25;
        for (BitmapNode*& b : layers) {
            Node* layer = holder->add(std::make_unique<Node>());
            layer->setScale(fit);
            layer->setPosition(-kPhotoW * fit / 2, -kPhotoH * fit / 2);
            b = layer->add(bitmapNode(photo));
        }
        layers[0]->setFilters({pencilGrey()});
        layers[1]->setFilters({BlurFilter{60, 60, 2}, pencilGrey()});
        layers[1]->setBlendMode(BlendMode::Darken);
    }

    // One copy unfiltered, drawn onto a transparent surface `margin` pixels larger on each side.
    std::shared_ptr<PixelBuffer> plain(int which, int margin) {
        FilterList kept = layers[which]->filters();
        BlendMode mode = layers[which]->blendMode();
        layers[1 - which]->setVisible(false);
        layers[which]->clearFilters();
        layers[which]->setBlendMode(BlendMode::Normal);
        auto out = PixelBuffer::filled(kSize + 2 * margin, kSize + 2 * margin, 0);
        Renderer().draw(source, viewOf(*out), Affine::translate(margin, margin));
        layers[which]->setFilters(kept);
        layers[which]->setBlendMode(mode);
        layers[1 - which]->setVisible(true);
        return out;
    }

    std::shared_ptr<PixelBuffer> straightforward() {
        auto out = PixelBuffer::filled(kSize, kSize, 0xffffffffu);
        auto bottom = plain(0, 0);
        kernels::scalar::colorMatrix(viewOf(*bottom), pencilGrey());
        kernels::scalar::composite(viewOf(*out), test::cviewOf(*bottom), BlendMode::Normal);
        const int reach = kernels::blurReach(60, 2);
        auto top = plain(1, reach);
        kernels::scalar::boxBlur(viewOf(*top), 60, 60, 2);
        kernels::scalar::colorMatrix(viewOf(*top), pencilGrey());
        ConstSurfaceView visible{top->data() + ptrdiff_t(reach) * top->stride() + reach, kSize, kSize, top->stride()};
        kernels::scalar::composite(viewOf(*out), visible, BlendMode::Darken);
        return out;
    }
};

TEST(Layers, PencilStackMatchesTheStraightforwardRender) {
    PencilStack stack;
    auto want = stack.straightforward();
    Renderer r;
    auto got = r.renderToBitmap(stack.source, PencilStack::kSize, PencilStack::kSize);
    ASSERT_TRUE(got);
    double sum = 0;
    for (int y = 0; y < PencilStack::kSize; ++y)
        for (int x = 0; x < PencilStack::kSize; ++x) sum += test::channelDiff(got->pixel(x, y), want->pixel(x, y));
    EXPECT_LE(test::maxDiff(*got, *want), 8);
    EXPECT_LT(sum / (PencilStack::kSize * PencilStack::kSize), 1.0);

    // The upper copy really darkens: without it the picture is far from the stack.
    stack.layers[1]->setVisible(false);
    auto bottomOnly = Renderer().renderToBitmap(stack.source, PencilStack::kSize, PencilStack::kSize);
    stack.layers[1]->setVisible(true);
    EXPECT_LT(test::psnr(*bottomOnly, *want), 30.0);

    // On screen the layers are cached whole instead of drawn in bands.
    auto screen = PixelBuffer::filled(PencilStack::kSize, PencilStack::kSize, 0xffffffffu);
    r.draw(stack.source, viewOf(*screen), {});
    EXPECT_LE(test::maxDiff(*screen, *got), 1);
    EXPECT_EQ(r.stats().layersRendered, 4u) << "two layers saved, two drawn for the screen";
}

}  // namespace
}  // namespace tinta
