// SPDX-License-Identifier: GPL-3.0-or-later
// The two preset clips on their test screen, with a small synthetic photo: each state's layer
// properties, and the drawn look against the engine's scalar reference kernels (a wrong blend
// mode, a missing or mis-scaled blur or a lost opacity multiplier exceeds the tolerance).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap_node.h"
#include "engine/renderer/kernels.h"
#include "engine/renderer/renderer.h"
#include "app/testing/harness.h"
#include "app/testing/preset_clip_fixture.h"
#include "screens/color_adjustment.h"
#include "screens/preset_clips.h"

namespace tinta::testing {
namespace {

constexpr uint32_t kPanel = 0xff22232a;

// 256 x 192 with smooth gradients, a hard vertical edge, a checker and, left of the edge, a
// square that fades from transparent to opaque: every look changes it visibly, every blur
// leaves its mark, and an opacity multiplier shows in the square.
constexpr Rect kFade{16, 16, 96, 96};
constexpr double kOpaqueFrom = 120;  // photo columns from here on are opaque

PixelBufferPtr makePhoto(int seed = 0) {
    auto p = PixelBuffer::create(256, 192);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) {
            uint32_t r = (x + seed * 40) & 255, g = y * 255 / 191, b = (128 + seed * 50) & 255, a = 255;
            if (x >= 160) {
                bool dark = ((x / 12) + (y / 12)) % 2 != 0;
                r = dark ? 30 : 230;
                g = dark ? 40 : 200 - seed * 60;
                b = dark ? 200 : 60;
            } else if (kFade.contains({double(x), double(y)})) {
                a = uint32_t((x - kFade.x) * 255 / (kFade.w - 1));
                r = r * a / 255, g = g * a / 255, b = b * a / 255;
            }
            p->row(y)[x] = argb(a, r, g, b);
        }
    return p;
}

struct Look {
    BlendMode blend = BlendMode::Normal;
    double opacity = 1;
    BlurFilter blur{0, 0, 1};
    bool pencil = false;
    bool topShown = true;
};

SurfaceView view(PixelBuffer& b) { return {b.data(), b.width(), b.height(), b.stride()}; }

// The expected picture of `look` from the reference kernels: the photo drawn by itself, with
// `photoToTarget` mapping its pixels to the target's, onto a transparent surface large enough
// for the blur's reach; the bottom copy (grey in the pencil looks) over the background; the
// top copy blurred, then grey, then its alpha multiplied, composited with the blend mode.
std::shared_ptr<PixelBuffer> expected(const PixelBufferPtr& photo, const Affine& photoToTarget, int w, int h,
                                      const Look& look) {
    int m = kernels::blurReach(std::max(look.blur.blurX, look.blur.blurY), look.blur.quality) + 2;
    auto layer = PixelBuffer::filled(w + 2 * m, h + 2 * m, 0);
    {
        Renderer r;
        r.setLayerCaching(false);
        BitmapNode n(photo);
        r.draw(n, view(*layer), Affine::translate(m, m) * photoToTarget);
    }
    ColorMatrixFilter grey{app::ColorAdjustment::build(-100, -10, 10, 0)};
    auto bottom = PixelBuffer::filled(w + 2 * m, h + 2 * m, 0);
    std::memcpy(bottom->data(), layer->data(), size_t(layer->stride()) * layer->height() * 4);
    if (look.pencil) kernels::scalar::colorMatrix(view(*bottom), grey);
    auto top = layer;
    kernels::scalar::boxBlur(view(*top), look.blur.blurX, look.blur.blurY, look.blur.quality);
    if (look.pencil) kernels::scalar::colorMatrix(view(*top), grey);
    if (look.opacity != 1) kernels::scalar::multiplyAlpha(view(*top), look.opacity);

    auto out = PixelBuffer::filled(w, h, kPanel);
    auto cut = [&](PixelBuffer& b) { return ConstSurfaceView(b.row(m) + m, w, h, b.stride()); };
    kernels::scalar::composite(view(*out), cut(*bottom), BlendMode::Normal);
    if (look.topShown) kernels::scalar::composite(view(*out), cut(*top), look.blend);
    return out;
}

struct Diff {
    int max = 0;  // away from the photo's outline
    double mean = 0;
};

// Where the photo's outline lies in the target: within `inside` pixels inside it or `outside`
// pixels outside it. The renderer's layers round the photo's antialiased edge row their own way
// and how far a blur's faint spread reaches past the edge is its own choice (an opacity
// multiplier makes that spread opaque); elsewhere the pictures must agree.
struct Outline {
    Affine targetToPhoto;
    double scale = 1, w = 0, h = 0, inside = 2, outside = 2;
    bool near(int x, int y) const {
        Point p = targetToPhoto.apply({x + 0.5, y + 0.5});
        double in = std::min({p.x, w - p.x, p.y, h - p.y}) * scale;  // > 0 inside
        return in > -outside && in < inside;
    }
};

Outline outlineOf(const PixelBufferPtr& photo, const Affine& photoToTarget, const Look& look) {
    Outline o;
    o.targetToPhoto = photoToTarget.inverted();
    o.scale = std::sqrt(std::abs(photoToTarget.determinant()));
    o.w = photo->width();
    o.h = photo->height();
    if (look.opacity > 1) o.outside += kernels::blurReach(std::max(look.blur.blurX, look.blur.blurY), look.blur.quality);
    return o;
}

Diff compare(const PixelBuffer& a, const PixelBuffer& b, const Outline& outline, int ox = 0, int oy = 0) {
    Diff d;
    double sum = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            uint32_t p = a.pixel(x + ox, y + oy), q = b.pixel(x, y);
            int e = 0;
            for (int s = 0; s < 24; s += 8) {
                int c = std::abs(int((p >> s) & 255) - int((q >> s) & 255));
                e = std::max(e, c);
                sum += c;
            }
            if (!outline.near(x, y)) d.max = std::max(d.max, e);
        }
    d.mean = sum / (3.0 * b.width() * b.height());
    return d;
}

// Close enough to the reference: the renderer blurs wide blurs at a reduced size and samples
// the photo with its own rounding, but a wrong mode, blur or opacity is far beyond this.
constexpr int kMaxDiff = 12;
constexpr double kMeanDiff = 0.8;

// The picture of `look` drawn by the reference, and how the drawn one must compare with it.
struct Reference {
    std::shared_ptr<PixelBuffer> image;
    Outline outline;
};

Reference reference(const PixelBufferPtr& photo, const Affine& photoToTarget, int w, int h, const Look& look) {
    return {expected(photo, photoToTarget, w, h, look), outlineOf(photo, photoToTarget, look)};
}

void expectLook(const PixelBuffer& got, const Reference& want, int ox = 0, int oy = 0) {
    Diff d = compare(got, *want.image, want.outline, ox, oy);
    EXPECT_LE(d.max, kMaxDiff);
    EXPECT_LE(d.mean, kMeanDiff);
}

// A near miss must be told apart from the right look, or the comparison would prove nothing.
void expectFarFrom(const PixelBuffer& got, const Reference& wrong, int ox = 0, int oy = 0) {
    Diff d = compare(got, *wrong.image, wrong.outline, ox, oy);
    EXPECT_GT(d.max, kMaxDiff) << "mean " << d.mean;
}

class PresetClipTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.ok()) << h.error(); }
    std::unique_ptr<PresetClipFixture> screen(const char* symbol) {
        auto f = std::make_unique<PresetClipFixture>(h, symbol);
        f->load(photo);
        return f;
    }
    // The photo bitmap's map into the saved image.
    static Affine photoToSave(PresetClipFixture& f) {
        return f.clip().bottomLayer().childAt(0)->transformTo(&f.PRECONTENEDOR());
    }
    Harness h;
    PixelBufferPtr photo = makePhoto();
};

// The rows of the magazine clip's states, as the look of each is defined.
struct Row {
    int state;
    BlendMode blend;
    double opacitySet;  // 0: unchanged
    int quality;
    double blur;
};
const Row kNuevo[] = {
    {2, BlendMode::Screen, 0, 2, 5},     {3, BlendMode::Overlay, 0, 2, 5},    {4, BlendMode::Add, 40, 2, 3},
    {5, BlendMode::HardLight, 0, 2, 6},  {6, BlendMode::Screen, 30, 2, 5},    {7, BlendMode::Overlay, 0, 2, 7},
    {8, BlendMode::Add, 0, 2, 3},        {9, BlendMode::Lighten, 0, 2, 9},    {10, BlendMode::Screen, 0, 2, 12},
    {11, BlendMode::HardLight, 0, 2, 6}, {12, BlendMode::Darken, 0, 2, 6},    {13, BlendMode::Screen, 0, 2, 6},
    {14, BlendMode::Multiply, 0, 2, 12}, {15, BlendMode::Screen, 0, 1, 0},    {16, BlendMode::Overlay, 0, 1, 0},
    {17, BlendMode::Multiply, 0, 1, 0},  {18, BlendMode::Screen, 0, 2, 5},    {19, BlendMode::Screen, 0, 2, 5},
    {20, BlendMode::Screen, 0, 2, 5},    {21, BlendMode::Screen, 0, 2, 5},    {22, BlendMode::Screen, 0, 2, 5},
};

TEST_F(PresetClipTest, EveryStateSetsItsRowOnTheLayersAndTheOpacityStays) {
    const ColorMatrixFilter grey{app::ColorAdjustment::build(-100, -10, 10, 0)};
    for (const char* symbol : {"NUEVOFM", "MC_CENTRADO_PENCILSKETCH2"}) {
        SCOPED_TRACE(symbol);
        bool pencilClip = std::string(symbol) != "NUEVOFM";
        auto f = screen(symbol);
        Node& top = f->clip().topLayer();
        Node& bottom = f->clip().bottomLayer();
        EXPECT_EQ(f->CENTRADO().currentState(), 1);
        EXPECT_EQ(f->CENTRADO().numStates(), 22);
        // Up and down the states, so that the opacity left by 4 and 6 is seen in later ones.
        std::vector<int> order;
        for (int n = 2; n <= 22; ++n) order.push_back(n);
        for (int n = 21; n >= 2; --n) order.push_back(n);
        double opacity = 1;
        FilterList bottomFilters;
        for (int n : order) {
            SCOPED_TRACE("state " + std::to_string(n));
            ASSERT_TRUE(f->gotoState(n));
            bool pencil = pencilClip && n <= 5;
            Row row = kNuevo[n - 2];
            if (pencil) row = {n, BlendMode::Darken, 0, 2, 60};
            if (row.opacitySet != 0) opacity = row.opacitySet;
            EXPECT_EQ(top.blendMode(), row.blend);
            EXPECT_EQ(top.alpha(), opacity);
            FilterList topFilters{BlurFilter{row.blur, row.blur, row.quality}};
            if (pencil) {
                topFilters.push_back(grey);
                bottomFilters = {grey};  // the states past 5 leave the bottom layer as it was
            }
            EXPECT_EQ(top.filters(), topFilters);
            EXPECT_EQ(bottom.filters(), bottomFilters);
            EXPECT_EQ(bottom.blendMode(), BlendMode::Normal);
            EXPECT_EQ(bottom.alpha(), 1);
        }
        if (pencilClip) {
            EXPECT_EQ(f->clip().mMatrix, grey.m);
            EXPECT_EQ(f->clip().SATURA, -100);
            EXPECT_EQ(f->clip().BRILLO, -10);
        }
    }
}

TEST_F(PresetClipTest, StateOneIsThePlainPhotoAndTheFieldsStartAtZero) {
    for (const char* symbol : {"NUEVOFM", "MC_CENTRADO_PENCILSKETCH2"}) {
        SCOPED_TRACE(symbol);
        auto f = screen(symbol);
        EXPECT_EQ(f->clip().SATURA, 0);
        EXPECT_EQ(f->clip().HUE, 0);
        EXPECT_TRUE(f->clip().topLayer().filters().empty());
        auto saved = f->save();
        expectLook(*saved, reference(photo, photoToSave(*f), 1024, 1024, Look{}));
        // The top copy lies exactly over the bottom one, which alone is the same photo (the
        // fading square, drawn once, is the only difference).
        f->clip().topLayer().setVisible(false);
        Look bottomOnly;
        bottomOnly.topShown = false;
        expectLook(*f->save(), reference(photo, photoToSave(*f), 1024, 1024, bottomOnly));
    }
}

TEST_F(PresetClipTest, LooksMatchTheReferenceKernels) {
    struct Case {
        const char* symbol;
        int state;
        Look look;
        Look nearMiss;  // what a slip would draw
    } cases[] = {
        {"NUEVOFM", 15, {BlendMode::Screen}, {BlendMode::Lighten}},
        {"NUEVOFM", 16, {BlendMode::Overlay}, {BlendMode::Screen}},
        {"NUEVOFM", 17, {BlendMode::Multiply}, {BlendMode::Darken}},
        {"NUEVOFM", 2, {BlendMode::Screen, 1, {5, 5, 2}}, {BlendMode::Screen}},
        {"NUEVOFM", 5, {BlendMode::HardLight, 1, {6, 6, 2}}, {BlendMode::Overlay, 1, {6, 6, 2}}},
        {"NUEVOFM", 9, {BlendMode::Lighten, 1, {9, 9, 2}}, {BlendMode::Lighten, 1, {9, 9, 1}}},
        {"NUEVOFM", 10, {BlendMode::Screen, 1, {12, 12, 2}}, {BlendMode::Screen, 1, {5, 5, 2}}},
        {"NUEVOFM", 12, {BlendMode::Darken, 1, {6, 6, 2}}, {BlendMode::Darken}},
        {"NUEVOFM", 14, {BlendMode::Multiply, 1, {12, 12, 2}}, {BlendMode::Multiply}},
        {"NUEVOFM", 4, {BlendMode::Add, 40, {3, 3, 2}}, {BlendMode::Add, 1, {3, 3, 2}}},
        {"MC_CENTRADO_PENCILSKETCH2", 3, {BlendMode::Darken, 1, {60, 60, 2}, true},
         {BlendMode::Darken, 1, {0, 0, 1}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " state " + std::to_string(c.state));
        auto f = screen(c.symbol);
        ASSERT_TRUE(f->gotoState(c.state));
        auto saved = f->save();
        expectLook(*saved, reference(photo, photoToSave(*f), 1024, 1024, c.look));
        expectFarFrom(*saved, reference(photo, photoToSave(*f), 1024, 1024, c.nearMiss));
    }
}

TEST_F(PresetClipTest, TheOpacityOfStateFourOrSixStaysInLaterStates) {
    struct Case {
        int first, later;
        Look look;
    } cases[] = {
        {4, 13, {BlendMode::Screen, 40, {6, 6, 2}}},
        {6, 8, {BlendMode::Add, 30, {3, 3, 2}}},
        {6, 16, {BlendMode::Overlay, 30, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.later));
        auto f = screen("NUEVOFM");
        ASSERT_TRUE(f->gotoState(c.first));
        ASSERT_TRUE(f->gotoState(c.later));
        auto saved = f->save();
        expectLook(*saved, reference(photo, photoToSave(*f), 1024, 1024, c.look));
        Look plain = c.look;
        plain.opacity = 1;
        expectFarFrom(*saved, reference(photo, photoToSave(*f), 1024, 1024, plain));
    }
}

bool isGrey(uint32_t p) {
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    return std::abs(r - g) <= 2 && std::abs(g - b) <= 2;
}

TEST_F(PresetClipTest, PencilStatesAreGreyOnBothLayersAndTheBottomAloneWhileDragging) {
    for (int state : {2, 3, 4, 5}) {
        SCOPED_TRACE("state " + std::to_string(state));
        auto f = screen("MC_CENTRADO_PENCILSKETCH2");
        ASSERT_TRUE(f->gotoState(state));
        Rect photoRect = photoToSave(*f).mapRect({kOpaqueFrom, 0, 256 - kOpaqueFrom, 192});
        auto saved = f->save();
        for (int y = int(photoRect.y) + 3; y < int(photoRect.bottom()) - 3; y += 5)
            for (int x = int(photoRect.x) + 3; x < int(photoRect.right()) - 3; x += 5)
                ASSERT_TRUE(isGrey(saved->pixel(x, y))) << x << "," << y;
        // A press on the photo hides the top layer: the grey bottom layer shows by itself.
        ASSERT_TRUE(h.press("CENTRADO")) << h.error();
        ASSERT_FALSE(f->clip().topLayer().visible());
        Look bottomOnly{BlendMode::Darken, 1, {60, 60, 2}, true, false};
        auto dragged = f->save();
        expectLook(*dragged, reference(photo, photoToSave(*f), 1024, 1024, bottomOnly));
        expectFarFrom(*dragged, reference(photo, photoToSave(*f), 1024, 1024, {BlendMode::Darken, 1, {60, 60, 2}, true}));
        ASSERT_TRUE(h.release("CENTRADO")) << h.error();
        EXPECT_TRUE(f->clip().topLayer().visible());
    }
}

TEST_F(PresetClipTest, ABlurOf60CoversSixtyPixelsOfTheSavedImageAtAnyZoom) {
    struct Case {
        double zoom, rotation;
    } cases[] = {{0.5, 0}, {1, 0}, {2.5, 0}, {1.5, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " turned " + std::to_string(c.rotation));
        auto f = screen("MC_CENTRADO_PENCILSKETCH2");
        ASSERT_TRUE(f->gotoState(2));
        f->CENTRADO().setScale(c.zoom);
        f->CENTRADO().setRotation(c.rotation);
        auto saved = f->save();
        Look pencil{BlendMode::Darken, 1, {60, 60, 2}, true};
        expectLook(*saved, reference(photo, photoToSave(*f), 1024, 1024, pencil));
        // A blur that grew or shrank with the zoom would be another picture.
        if (c.zoom != 1) {
            Look zoomed = pencil;
            zoomed.blur = {60 * c.zoom, 60 * c.zoom, 2};
            expectFarFrom(*saved, reference(photo, photoToSave(*f), 1024, 1024, zoomed));
        }
    }
}

TEST_F(PresetClipTest, ABlurOf60CoversSixtyPixelsOfTheScreen) {
    auto f = screen("MC_CENTRADO_PENCILSKETCH2");
    ASSERT_TRUE(f->gotoState(4));
    f->CENTRADO().setScale(0.8);
    auto shot = h.renderStage(1);
    ASSERT_TRUE(shot);
    // The panel on the screen: stage pixels 0..720 across, from the panel's top.
    const int top = int(PresetClipFixture::kPanelTop), side = int(PresetClipFixture::kSaveSize * PresetClipFixture::kStageScale);
    Affine photoToScreen = Affine::translate(0, -top) * f->clip().bottomLayer().childAt(0)->transformTo(nullptr);
    Look pencil{BlendMode::Darken, 1, {60, 60, 2}, true};
    expectLook(*shot, reference(photo, photoToScreen, side, side, pencil), 0, top);
    // Sixty pixels of the saved image would be about 42 of the screen: another picture.
    Look saveScaled = pencil;
    saveScaled.blur = {60 * PresetClipFixture::kStageScale, 60 * PresetClipFixture::kStageScale, 2};
    expectFarFrom(*shot, reference(photo, photoToScreen, side, side, saveScaled), 0, top);
}

TEST_F(PresetClipTest, ANewPhotoTakesTheCurrentLookAndTheHolderKeepsItsPlace) {
    auto f = screen("NUEVOFM");
    ASSERT_TRUE(f->gotoState(10));
    // Placed by the gestures: a drag, a pinch, a turn and a button.
    ASSERT_TRUE(h.drag("CENTRADO", 30, -20)) << h.error();
    ASSERT_TRUE(h.pinch("CENTRADO", 1.25)) << h.error();
    ASSERT_TRUE(h.turn("CENTRADO", 12)) << h.error();
    ASSERT_TRUE(h.tap("ROTARCW")) << h.error();
    Clip& c = f->CENTRADO();
    const double x = c.x(), y = c.y(), s = c.scaleX(), r = c.rotation();
    EXPECT_NE(x, PresetClipFixture::kSaveSize / 2.0);
    EXPECT_DOUBLE_EQ(s, 1.25);
    EXPECT_DOUBLE_EQ(r, 57);

    ASSERT_TRUE(f->gotoState(14));
    auto second = makePhoto(1);
    f->load(second);
    EXPECT_EQ(c.x(), x);
    EXPECT_EQ(c.y(), y);
    EXPECT_EQ(c.scaleX(), s);
    EXPECT_EQ(c.scaleY(), s);
    EXPECT_EQ(c.rotation(), r);
    // One decoded photo in both layers, shown at once with state 14's look.
    auto* b3 = dynamic_cast<BitmapNode*>(f->clip().bottomLayer().childAt(0));
    auto* b4 = dynamic_cast<BitmapNode*>(f->clip().topLayer().childAt(0));
    ASSERT_TRUE(b3 && b4);
    EXPECT_EQ(b3->pixels(), second);
    EXPECT_EQ(b4->pixels(), second);
    Look look{BlendMode::Multiply, 1, {12, 12, 2}};
    auto saved = f->save();
    expectLook(*saved, reference(second, photoToSave(*f), 1024, 1024, look));
    expectFarFrom(*saved, reference(photo, photoToSave(*f), 1024, 1024, look));
}

TEST_F(PresetClipTest, AStateChangeKeepsTheLayersAndTheirPictures) {
    auto f = screen("MC_CENTRADO_PENCILSKETCH2");
    Node* l3 = &f->clip().bottomLayer();
    Node* b3 = l3->childAt(0);
    Node* b4 = f->clip().topLayer().childAt(0);
    for (int n : {2, 7, 7, 22, 3}) {
        ASSERT_TRUE(f->gotoState(n));
        EXPECT_EQ(f->CENTRADO().find("CONTENEDORL3"), l3);
        ASSERT_EQ(l3->numChildren(), 1u);
        EXPECT_EQ(l3->childAt(0), b3);
        EXPECT_EQ(f->clip().topLayer().childAt(0), b4);
        EXPECT_EQ(dynamic_cast<BitmapNode*>(b3)->pixels(), photo);
    }
}

}  // namespace
}  // namespace tinta::testing
