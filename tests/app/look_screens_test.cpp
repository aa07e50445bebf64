// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/bitmap_node.h"
#include "engine/renderer/renderer.h"
#include "engine/text_field.h"
#include "app/testing/harness.h"
#include "screens/color_adjustment.h"
#include "screens/look_screens.h"
#include "shell/app_root.h"
#include "tests/app/app_test_support.h"
#include "tests/fixtures.h"

namespace tinta::app {
namespace {

using testing::fixture;
using testing::madePhotoFile;

const std::vector<std::string> kColours = {"verde6",  "naranja7", "purpura8",  "azul11",    "rosa13",
                                           "rojo18",  "morado19", "mostaza20", "purpura21", "fusia22"};

// A photo written once per run as a lossless-enough JPEG: `top` above `split` (a share of the
// height) and `bottom` below it, so what reaches a save can be told by its colour.
std::string photoOf(int w, int h, uint32_t top, uint32_t bottom = 0, double split = 1) {
    std::string key = "bands-" + std::to_string(w) + "x" + std::to_string(h) + "-" + std::to_string(top) + "-" +
                      std::to_string(bottom) + "-" + std::to_string(split);
    return madePhotoFile(key, 100, [=] {
        auto px = PixelBuffer::create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px->row(y)[x] = y < h * split ? top : bottom;
        return px;
    });
}

int channel(uint32_t px, int shift) { return int((px >> shift) & 0xff); }

struct ScreenCase {
    const char* menuButton;
    const char* label;
    bool pencils;
    double fitHeight;
    const char* doneText;
};
const ScreenCase kMagazine{"b_magazine", "magazine", false, 2000, "Saved"};
const ScreenCase kArtistic{"b_artistic", "artistic", true, 1400, "Saved!"};

std::string caseName(const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.label; }

class LookScreens : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.ok()) << h.error();
        enter();
    }
    void enter() {
        ASSERT_TRUE(h.tap(GetParam().menuButton)) << h.error();
        ASSERT_EQ(h.label(), GetParam().label);
        screen = h.find(GetParam().label)->controllerAs<LookScreen>();
        ASSERT_NE(screen, nullptr);
    }
    void load(const std::string& path) {
        h.gallery().queuePick(path);
        ASSERT_TRUE(h.tap("btnSearch3")) << h.error();
        h.tick(3);
    }
    // Brings the thumbnail into the strip's viewport, then taps it.
    void tapThumb(int k) {
        Node& mini = *h.find("miniWA" + std::to_string(k));
        Node& faja = *h.find("faja2");
        screen->strip()._velocity = 0;
        faja.setX(std::min(0.0, -(mini.x() - 24)));
        ASSERT_TRUE(h.tap("miniWA" + std::to_string(k))) << h.error();
    }
    void save() {
        ASSERT_TRUE(h.tap("btnSave3")) << h.error();
        h.tick(1);
    }
    std::string status() const { return screen->flow().statusText()->text(); }
    Node& node(const std::string& name) const { return *h.find(name); }
    bool shown(const std::string& name) const { return node(name).visible(); }
    std::shared_ptr<PixelBuffer> lastSaved() {
        EXPECT_FALSE(h.gallery().saved().empty());
        return h.gallery().saved().empty() ? nullptr : std::const_pointer_cast<PixelBuffer>(h.gallery().saved().back());
    }

    testing::Harness h;
    LookScreen* screen = nullptr;
};

// The thumbnail tables: the state each thumbnail selects, the one colour overlay it shows (all
// nine others hidden), its pencil overlay and the pro button, whatever look came before.
TEST_P(LookScreens, EveryThumbnailSetsItsStateAndExactlyItsOverlays) {
    // The artistic screen's colour overlays and pro buttons, thumbnail by thumbnail.
    const std::vector<std::string> artisticColours = {
        "",       "",        "",       "",         "naranja7", "azul11", "verde6",
        "purpura21", "fusia22", "mostaza20", "rojo18", "naranja7", "azul11", "morado19",
        "rojo18", "rosa13",  "mostaza20", "rojo18", "rosa13", "fusia22", "rojo18"};
    // Each thumbnail after a different one, so nothing passes by being left as it was.
    for (int before : {21, 7}) {
        for (int k = 1; k <= LookScreen::kThumbnails; ++k) {
            tapThumb(before);
            tapThumb(k);
            SCOPED_TRACE("thumbnail " + std::to_string(k) + " after " + std::to_string(before));
            int state = GetParam().pencils ? 2 + (k - 1) % 4 : k + 1;
            EXPECT_EQ(screen->centrado().currentState(), state);
            std::string colour;
            if (GetParam().pencils) {
                colour = artisticColours[size_t(k - 1)];
                EXPECT_EQ(screen->Posi, state);
                for (int p = 2; p <= 5; ++p)
                    EXPECT_EQ(shown("pencil" + std::to_string(p)), p == state) << "pencil" << p;
                EXPECT_EQ(shown("update_pro"), k >= 11);
            } else {
                for (const std::string& c : kColours)  // the overlay whose number is the state
                    if (std::stoi(c.substr(c.find_first_of("0123456789"))) == state) colour = c;
                EXPECT_EQ(screen->Posi, 0);
                EXPECT_EQ(shown("update_pro"), k >= 6);
            }
            for (const std::string& c : kColours) EXPECT_EQ(shown(c), c == colour) << c;
        }
    }
}

TEST_P(LookScreens, EntryShowsThePlainStageWithNothingChosen) {
    EXPECT_EQ(screen->centrado().currentState(), 1);
    EXPECT_EQ(screen->Posi, 0);
    EXPECT_FALSE(shown("update_pro"));
    EXPECT_FALSE(shown("guardando"));
    EXPECT_FALSE(shown("salvo"));
    for (const std::string& c : kColours) EXPECT_FALSE(shown(c)) << c;
    if (GetParam().pencils) {
        for (int p = 2; p <= 5; ++p) EXPECT_FALSE(shown("pencil" + std::to_string(p)));
    }
    EXPECT_EQ(screen->topLayer().alpha(), 1);
    // Both layers and every thumbnail holder show a placeholder picture.
    EXPECT_EQ(screen->topLayer().numChildren(), 1u);
    EXPECT_EQ(screen->bottomLayer().numChildren(), 1u);
}

TEST_P(LookScreens, TappingTheChosenThumbnailAgainChangesNothing) {
    tapThumb(9);
    auto first = h.renderStage(0.25);
    tapThumb(9);
    auto second = h.renderStage(0.25);
    ASSERT_EQ(first->width(), second->width());
    for (int y = 0; y < first->height(); ++y)
        ASSERT_TRUE(std::equal(first->row(y), first->row(y) + first->width(), second->row(y))) << "row " << y;
}

// One decoded buffer serves both layers and the 42 thumbnail holders; a thumbnail tap, the
// rotate buttons and gestures work with or without a photo.
TEST_P(LookScreens, OneBufferServesEveryPictureAndControlsWorkWithoutAPhoto) {
    tapThumb(2);
    ASSERT_TRUE(h.tap("ROTARCW")) << h.error();
    ASSERT_TRUE(h.pinch("PRECONTENEDOR", 2)) << h.error();
    EXPECT_EQ(screen->centrado().rotation(), 45);
    EXPECT_EQ(screen->centrado().scaleX(), 2);

    load(fixture("photos/chelsea.png"));
    PixelBufferPtr photo = screen->flow().photo();
    ASSERT_NE(photo, nullptr);
    std::set<const PixelBuffer*> buffers;
    int pictures = 0;
    auto collect = [&](Node& holder) {
        ASSERT_EQ(holder.numChildren(), 1u);
        auto* b = dynamic_cast<BitmapNode*>(holder.childAt(0));
        ASSERT_NE(b, nullptr) << holder.name();
        buffers.insert(b->pixels().get());
        ++pictures;
    };
    collect(screen->bottomLayer());
    collect(screen->topLayer());
    for (int k = 1; k <= LookScreen::kThumbnails; ++k) {
        Node& mini = node("miniWA" + std::to_string(k));
        collect(*mini.child("contenedor_mini_base"));
        collect(*mini.child("contenedor_mini_over"));
        EXPECT_LE(mini.child("contenedor_mini_base")->displayedWidth(), 130.0 + 1e-9);
        EXPECT_LE(mini.child("contenedor_mini_base")->displayedHeight(), 130.0 + 1e-9);
    }
    EXPECT_EQ(pictures, 44);
    EXPECT_EQ(buffers, std::set<const PixelBuffer*>{photo.get()});
    EXPECT_EQ(screen->flow().photoNode().numChildren(), 0u);  // the photo node stays empty
    EXPECT_EQ(status(), "");
}

// The magazine screen alone: the artistic screen enters only the pencil states.
class MagazineScreen : public LookScreens {};

// The opacity multiplier of thumbnails 3 and 5 (states 4 and 6) stays for every later look.
TEST_P(MagazineScreen, OpacityOfThumbnailThreeOrFiveIsKeptByLaterLooks) {
    tapThumb(1);
    EXPECT_EQ(screen->topLayer().alpha(), 1);
    for (auto [k, alpha] : {std::pair{3, 40.0}, std::pair{5, 30.0}}) {
        tapThumb(k);
        for (int later : {1, 2, 8, 14, 21}) {
            tapThumb(later);
            EXPECT_EQ(screen->topLayer().alpha(), alpha) << "thumbnail " << later << " after " << k;
        }
    }
}

// The fit boxes: a photo is fitted 1024 wide unless it is taller than the box's shape.
TEST_P(LookScreens, BothLayersAreFittedIntoTheScreensBox) {
    const double box = GetParam().fitHeight;
    for (auto [w, hgt] : {std::pair{400, 300}, std::pair{300, 400}, std::pair{200, 200}, std::pair{200, 600},
                          std::pair{250, int(250 * box / 1024) - 2}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        load(photoOf(w, hgt, argb(255, 90, 140, 200)));
        double expected = std::min(1024.0 / w, box / hgt);
        for (Node* layer : {&screen->bottomLayer(), &screen->topLayer()}) {
            EXPECT_NEAR(layer->scaleX(), expected, 1e-9);
            EXPECT_NEAR(layer->scaleY(), expected, 1e-9);
        }
    }
}

// A portrait photo fitted 1024 wide is centred on the pivot, the middle of the square: it
// reaches as far above the square as below it, and what lies outside is cut off.
TEST_P(LookScreens, ThePhotoBelowTheSquareDoesNotReachTheSave) {
    // Fitted 1024 wide (scale 4) the photo is 1360 high and overhangs 168 either way: its red
    // rows 0 to 300 reach 8 below the square, its blue rows after them lie wholly below it.
    load(photoOf(256, 340, argb(255, 220, 30, 30), argb(255, 30, 30, 220), 300.0 / 340));
    ASSERT_NEAR(screen->bottomLayer().scaleX(), 4.0, 1e-9);  // 340 x 4 < the box's height
    Rect shown = screen->bottomLayer().transformTo(&node("PRECONTENEDOR")).mapRect(screen->bottomLayer().contentBounds());
    EXPECT_NEAR(shown.y, -168, 1e-9);
    EXPECT_NEAR(shown.bottom(), 1024 + 168, 1e-9);
    save();
    auto saved = lastSaved();
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->width(), 1024);
    ASSERT_EQ(saved->height(), 1024);
    int blue = 0, red = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            uint32_t p = saved->pixel(x, y);
            blue += channel(p, 0) > 150 && channel(p, 16) < 90;
            red += channel(p, 16) > 150 && channel(p, 0) < 90;
        }
    EXPECT_EQ(blue, 0);
    EXPECT_GT(red, 1024 * 1016);
    // The photo's blue part is still on the stage, only outside the square.
    EXPECT_GT(screen->bottomLayer().displayedHeight(), 1024);
}

// A photo lands with its centre on the pivot, the middle of the square, at the fit's own
// scale: what it leaves white of the saved square is split evenly, above and below (or left
// and right), in every usual shape either way round; a pinch keeps its centre there.
TEST_P(LookScreens, APhotoLandsCentredAndLeavesEqualWhiteEitherSide) {
    struct Shape {
        const char* name;
        int w, h;
    };
    const Shape shapes[] = {{"4:3", 1600, 1200}, {"3:4", 1200, 1600}, {"3:2", 1500, 1000},
                            {"2:3", 1000, 1500}, {"16:9", 1920, 1080}, {"9:16", 1080, 1920}};
    for (const Shape& c : shapes) {
        SCOPED_TRACE(c.name);
        screen->gestures().holder().setScale(1);
        auto px = PixelBuffer::create(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) px->row(y)[x] = argb(255, 20 + x * 200 / c.w, 20 + y * 200 / c.h, 90);
        screen->flow().onImageLoaded(px);
        const double fit = std::min(1024.0 / c.w, GetParam().fitHeight / c.h);
        EXPECT_NEAR(screen->bottomLayer().scaleX(), fit, 1e-12) << "the fit's own scale";
        EXPECT_NEAR(screen->topLayer().scaleX(), fit, 1e-12);
        save();
        auto img = lastSaved();
        ASSERT_NE(img, nullptr);
        // The rows and columns the photo reaches (its blue is 90; the square's white is 255).
        int top = 1024, bottom = -1, left = 1024, right = -1;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                if ((img->pixel(x, y) & 0xff) < 200) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        const double shownW = c.w * fit, shownH = c.h * fit;
        EXPECT_NEAR(top, 1023 - bottom, 1) << "white above and below";
        EXPECT_NEAR(left, 1023 - right, 1) << "white left and right";
        EXPECT_NEAR(top, std::max(0.0, (1024 - shownH) / 2), 1);
        EXPECT_NEAR(left, std::max(0.0, (1024 - shownW) / 2), 1);
        uint32_t mid = img->pixel(512, 512);
        EXPECT_NEAR(channel(mid, 16), 120, 2);
        EXPECT_NEAR(channel(mid, 8), 120, 2);
        // A pinch about the pivot keeps the photo's centre on it.
        ASSERT_TRUE(h.pinch("PRECONTENEDOR", 1.5)) << h.error();
        Point centre = screen->bottomLayer().transformTo(&node("PRECONTENEDOR")).apply({c.w / 2.0, c.h / 2.0});
        EXPECT_NEAR(centre.x, 512, 1e-9);
        EXPECT_NEAR(centre.y, 512, 1e-9);
    }
}

// A second photo takes over the chosen look and CENTRADO's zoom, turn and place.
TEST_P(LookScreens, ASecondPhotoKeepsTheLookAndTheFraming) {
    load(fixture("photos/chelsea.png"));
    tapThumb(14);
    ASSERT_TRUE(h.tap("ROTARCCW")) << h.error();
    ASSERT_TRUE(h.pinch("PRECONTENEDOR", 1.5)) << h.error();
    ASSERT_TRUE(h.drag("PRECONTENEDOR", 30, -20)) << h.error();
    Clip& c = screen->centrado();
    const double x = c.x(), y = c.y(), s = c.scaleX(), r = c.rotation();
    const int state = c.currentState();
    EXPECT_NE(x, 512);
    std::map<std::string, bool> visible;
    for (const std::string& n : kColours) visible[n] = shown(n);
    visible["update_pro"] = shown("update_pro");

    load(fixture("photos/sunset.jpg"));
    EXPECT_EQ(screen->flow().photo()->width(), screen->flow().photo()->height());  // the new one
    EXPECT_EQ(c.x(), x);
    EXPECT_EQ(c.y(), y);
    EXPECT_EQ(c.scaleX(), s);
    EXPECT_EQ(c.rotation(), r);
    EXPECT_EQ(c.currentState(), state);
    for (auto& [n, v] : visible) EXPECT_EQ(shown(n), v) << n;
    auto* top = dynamic_cast<BitmapNode*>(screen->topLayer().childAt(0));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->pixels(), screen->flow().photo());
    EXPECT_TRUE(screen->topLayer().visible());
}

// While a finger holds the stage, the bottom layer shows alone (grey on the artistic screen)
// with the colour overlay and the pro button; the release puts the look back.
TEST_P(LookScreens, ADragShowsTheBottomLayerWithTheOverlays) {
    load(photoOf(320, 320, argb(255, 40, 160, 90)));
    // Before any look only the top layer goes.
    ASSERT_TRUE(h.press("PRECONTENEDOR")) << h.error();
    EXPECT_FALSE(screen->topLayer().visible());
    ASSERT_TRUE(h.release("PRECONTENEDOR")) << h.error();
    EXPECT_TRUE(screen->topLayer().visible());

    const int k = GetParam().pencils ? 13 : 12;  // azul11 (pencil2) or rosa13, pro shown
    const std::string colour = GetParam().pencils ? "azul11" : "rosa13";
    tapThumb(k);
    ASSERT_TRUE(h.press("PRECONTENEDOR")) << h.error();
    EXPECT_FALSE(screen->topLayer().visible());
    EXPECT_TRUE(shown(colour));
    EXPECT_TRUE(shown("update_pro"));
    if (GetParam().pencils) {
        EXPECT_FALSE(shown("pencil2"));
    }
    // What the stage shows now, with the overlay hidden too, is the bottom layer alone.
    node(colour).setVisible(false);
    node("update_pro").setVisible(false);
    auto held = h.renderStage(0.5);
    node(colour).setVisible(true);
    node("update_pro").setVisible(true);
    Point centre = h.centreOf(node("PRECONTENEDOR"));
    uint32_t p = held->pixel(int(centre.x * 0.5), int(220 * 0.5));
    if (GetParam().pencils) {  // grey: the pencil matrix on the bottom layer
        EXPECT_NEAR(channel(p, 16), channel(p, 8), 2);
        EXPECT_NEAR(channel(p, 8), channel(p, 0), 2);
    } else {  // the plain photo
        EXPECT_NEAR(channel(p, 16), 40, 6);
        EXPECT_NEAR(channel(p, 8), 160, 6);
        EXPECT_NEAR(channel(p, 0), 90, 6);
    }
    ASSERT_TRUE(h.release("PRECONTENEDOR")) << h.error();
    EXPECT_TRUE(screen->topLayer().visible());
    if (GetParam().pencils) {
        EXPECT_TRUE(shown("pencil2"));
    }
}

// The end of a turn stops the drag and leaves the hook's layers hidden until the press's
// release, wherever it lands.
TEST_P(LookScreens, TheEndOfATurnLeavesTheDragHookUntilTheNextRelease) {
    tapThumb(1);
    ASSERT_TRUE(h.press("PRECONTENEDOR")) << h.error();
    ASSERT_TRUE(h.turn("PRECONTENEDOR", 30)) << h.error();
    EXPECT_FALSE(screen->gestures().dragging());
    EXPECT_FALSE(screen->topLayer().visible());
    if (GetParam().pencils) {
        EXPECT_FALSE(shown("pencil2"));
    }
    h.releaseAt({20, 40});  // over the top bar
    EXPECT_TRUE(screen->topLayer().visible());
    if (GetParam().pencils) {
        EXPECT_TRUE(shown("pencil2"));
    }
}

// A flick that starts on a thumbnail scrolls the strip and chooses nothing, a press in the gap
// between two thumbnails scrolls it too, and a tap with a trembling finger still chooses.
TEST_P(LookScreens, AFlickOnTheStripChoosesNothingAndAJitteryTapChooses) {
    Node& faja = node("faja2");
    ASSERT_TRUE(h.drag("miniWA2", -200, 0)) << h.error();
    EXPECT_LT(faja.x(), -150) << "the strip followed the finger";
    EXPECT_EQ(screen->centrado().currentState(), 1) << "the flick ended over miniWA2, and is no tap";

    h.tick(600);
    faja.setX(0);
    const Node& first = node("miniWA1");
    Point gap = faja.localToGlobal({first.x() + 146, 60});
    h.pressAt(gap);
    h.moveTo({gap.x - 80, gap.y});
    h.releaseAt({gap.x - 80, gap.y});
    EXPECT_NEAR(faja.x(), -80, 1e-9);

    h.tick(600);
    faja.setX(0);
    Point p = h.centreOf(node("miniWA3"));
    h.pressAt(p);
    h.moveTo({p.x - 7, p.y + 5});
    h.releaseAt({p.x - 7, p.y + 5});
    EXPECT_EQ(screen->centrado().currentState(), 4);
}

// A drag ends at its release wherever the finger is lifted: the look comes back, and a tap on
// a thumbnail and a save that follow leave the photo where the drag left it, in the image.
TEST_P(LookScreens, ADragEndsAtEveryReleaseAndTheSaveHasThePhotoWhereItWasLeft) {
    struct Case {
        const char* where;
        const char* node;  // lifted over this node's centre, or over the margin when null
    };
    load(fixture("photos/sunset.jpg"));
    for (Case c : {Case{"over a rotate button", "ROTARCW"}, Case{"over the strip", "miniWA3"},
                   Case{"over the margin", nullptr}}) {
        SCOPED_TRACE(c.where);
        tapThumb(1);
        Node& centrado = screen->gestures().holder();
        centrado.setScale(3);  // the photo covers the square wherever the drag takes it here
        centrado.setPosition(512, 512);
        Point p = h.centreOf(node("PRECONTENEDOR"));
        h.pressAt(p);
        EXPECT_FALSE(screen->topLayer().visible());
        h.moveTo({p.x + 30, p.y + 20});
        Point lift = c.node ? h.centreOf(node(c.node)) : Point{6, p.y};
        h.moveTo(lift);
        h.releaseAt(lift);
        EXPECT_FALSE(screen->gestures().dragging());
        EXPECT_TRUE(screen->topLayer().visible());
        if (GetParam().pencils) {
            EXPECT_TRUE(shown("pencil2"));
        }
        const double x = centrado.x(), y = centrado.y();
        tapThumb(2);
        save();
        EXPECT_EQ(centrado.x(), x);
        EXPECT_EQ(centrado.y(), y);
        EXPECT_TRUE(screen->topLayer().visible());
        auto img = lastSaved();
        ASSERT_NE(img, nullptr);
        int white = 0;
        for (int yy = 0; yy < 1024; yy += 8)
            for (int xx = 0; xx < 1024; xx += 8) white += (img->pixel(xx, yy) & 0xffffff) == 0xffffff;
        EXPECT_LT(white, 16384 / 10) << "the photo is in the saved image";
    }
}

// Saved pixels: inside a flat photo the blend of the look follows its formula; the overlays
// and the pro button change the image exactly where they lie.
TEST_P(LookScreens, SavedPixelsShowTheBlendTheOverlaysAndTheProButton) {
    const int r0 = 100, g0 = 150, b0 = 200;
    load(photoOf(400, 300, argb(255, r0, g0, b0)));  // fitted 1024 x 768
    auto at = [](const PixelBuffer& img) { return img.pixel(512, 380); };
    struct Case {
        int thumbnail;
        std::function<int(int)> expect;
    };
    std::vector<Case> cases;
    if (!GetParam().pencils) {
        cases = {
            {1, [](int c) { return 255 - (255 - c) * (255 - c) / 255; }},   // screen
            {14, [](int c) { return 255 - (255 - c) * (255 - c) / 255; }},  // screen, no blur
            {16, [](int c) { return c * c / 255; }},                        // multiply
            {11, [](int c) { return c; }},                                  // darken with itself
            {3, [](int c) { return std::min(255, 2 * c); }},                // add, opacity 40
        };
    } else {
        // Grey by the pencil matrix, darkened by its own blurred copy: the grey itself.
        ColorAdjustment adj;
        adj.setSaturation(-100);
        adj.setBrightness(-10);
        adj.setContrast(10);
        adj.setHue(0);
        auto m = adj.matrix();
        double grey = m[0] * r0 + m[1] * g0 + m[2] * b0 + m[4];
        int g = int(std::lround(std::clamp(grey, 0.0, 255.0)));
        for (int k : {1, 2, 3, 4}) cases.push_back({k, [g](int) { return g; }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE("thumbnail " + std::to_string(c.thumbnail));
        tapThumb(c.thumbnail);
        // The pencil overlay is art over the sketch: hidden here, it is checked below.
        for (int p = 2; p <= 5 && GetParam().pencils; ++p) node("pencil" + std::to_string(p)).setVisible(false);
        save();
        uint32_t p = at(*lastSaved());
        EXPECT_NEAR(channel(p, 16), c.expect(r0), 3);
        EXPECT_NEAR(channel(p, 8), c.expect(g0), 3);
        EXPECT_NEAR(channel(p, 0), c.expect(b0), 3);
    }

    // One look with a pro button and a colour overlay (and a pencil): each hidden in turn, the
    // saved image changes only where that piece lies.
    const int k = GetParam().pencils ? 16 : 12;  // rosa13 with pro; pencil5 on the artistic screen
    tapThumb(k);
    save();
    auto full = lastSaved();
    std::vector<std::string> pieces = {"update_pro", "rosa13"};
    if (GetParam().pencils) pieces.push_back("pencil5");
    for (const std::string& piece : pieces) {
        SCOPED_TRACE(piece);
        ASSERT_TRUE(shown(piece));
        node(piece).setVisible(false);
        save();
        auto without = lastSaved();
        node(piece).setVisible(true);
        Rect lies = node(piece).transformTo(&screen->precontenedor()).mapRect(node(piece).contentBounds());
        int inside = 0, outside = 0;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
                if (full->pixel(x, y) == without->pixel(x, y)) continue;
                bool in = x >= lies.x - 1 && x <= lies.x + lies.w + 1 && y >= lies.y - 1 && y <= lies.y + lies.h + 1;
                (in ? inside : outside)++;
            }
        EXPECT_GT(inside, piece == "update_pro" ? 5000 : 50000);
        EXPECT_EQ(outside, 0);
    }
}

// The thumbnails preview their looks: every pair differs except the artistic screen's 11 and 15,
// which select the same combination.
TEST_P(LookScreens, ThumbnailsPreviewDistinctLooksOnThePhoto) {
    load(fixture("photos/chelsea.png"));
    Renderer renderer;
    std::vector<std::shared_ptr<PixelBuffer>> shots;
    for (int k = 1; k <= LookScreen::kThumbnails; ++k)
        shots.push_back(renderer.renderToBitmap(node("miniWA" + std::to_string(k)), 142, 142));
    for (int a = 0; a < LookScreen::kThumbnails; ++a)
        for (int b = a + 1; b < LookScreen::kThumbnails; ++b) {
            long diff = 0;
            for (int y = 0; y < 142; ++y)
                for (int x = 0; x < 142; ++x) {
                    uint32_t p = shots[size_t(a)]->pixel(x, y), q = shots[size_t(b)]->pixel(x, y);
                    for (int s : {0, 8, 16}) diff += std::abs(channel(p, s) - channel(q, s));
                }
            bool twins = GetParam().pencils && a == 10 && b == 14;
            // Magazine looks 2 and 4 blend the photo with itself by overlay and hard light,
            // which are one formula with the layers swapped: only their blurs (5 and 6) differ.
            bool nearTwins = !GetParam().pencils && a == 1 && b == 3;
            if (twins)
                EXPECT_EQ(diff, 0) << "thumbnails 11 and 15";
            else if (nearTwins)
                EXPECT_GT(diff, 0) << "thumbnails 2 and 4";
            else
                EXPECT_GT(diff, 142 * 142 * 3) << "thumbnails " << a + 1 << " and " << b + 1;
        }
    // And a thumbnail is not the plain photo: its top holder carries the look.
    EXPECT_NE(node("miniWA1/contenedor_mini_over").blendMode(), BlendMode::Normal);
}

TEST_P(LookScreens, TheProButtonOpensTheUpgradeLink) {
    tapThumb(GetParam().pencils ? 11 : 6);
    ASSERT_TRUE(h.tap("update_pro")) << h.error();
    ASSERT_EQ(h.system().links.size(), 1u);
    EXPECT_EQ(h.system().links[0], AppRoot::upgradeLink());
    EXPECT_EQ(h.label(), GetParam().label);  // the press also reached the stage: still here
}

// Picks, cancels, errors and saves read as this screen's row of the gallery flow.
TEST_P(LookScreens, PickCancelErrorsAndSavesShowTheirTexts) {
    h.gallery().queueCancel();
    ASSERT_TRUE(h.tap("btnSearch3"));
    h.tick(2);
    EXPECT_EQ(status(), "Search canceled");
    EXPECT_EQ(dynamic_cast<BitmapNode*>(screen->topLayer().childAt(0)), nullptr);  // placeholder stays

    load(fixture("photos/chelsea.png"));
    PixelBufferPtr shown = screen->flow().photo();
    for (const char* bad : {"corrupt/chelsea_trunc_50pct.png", "corrupt/empty.jpg"}) {
        load(fixture(bad));
        EXPECT_EQ(status(), "Error reading gallery") << bad;
        EXPECT_EQ(screen->flow().photo(), shown) << bad;
    }
    h.gallery().queueError();
    ASSERT_TRUE(h.tap("btnSearch3"));
    h.tick(2);
    EXPECT_EQ(status(), "Error reading gallery");

    ASSERT_TRUE(h.tap("btnSave3"));
    EXPECT_EQ(status(), "Saving...");
    EXPECT_TRUE(node("guardando").visible());
    h.tick(1);
    EXPECT_EQ(status(), GetParam().doneText);
    EXPECT_TRUE(node("salvo").visible());
    EXPECT_FALSE(node("guardando").visible());

    h.gallery().refuseNextSaves = 1;
    ASSERT_TRUE(h.tap("btnSave3"));
    h.tick(1);
    EXPECT_EQ(status(), "Image not saved.");
    EXPECT_FALSE(node("guardando").visible());

    // A press on the strip hides the badge and clears the status.
    ASSERT_TRUE(h.press("miniWA1"));  // reaches faja2
    EXPECT_FALSE(node("salvo").visible());
    EXPECT_EQ(status(), "");
    h.releaseAt({360, 640});
}

TEST_P(LookScreens, AnUnsupportedGalleryShowsTheSupportMessageAndControlsStayWired) {
    ASSERT_TRUE(h.tap("b_retorno3"));
    h.gallery().pickSupported = false;
    enter();
    EXPECT_EQ(status(), "Error on Camera Roll, browsing or saving - not supported.");
    tapThumb(4);
    EXPECT_EQ(screen->centrado().currentState(), 5);  // k + 1 and 2 + (k - 1) mod 4 agree here
}

// The back button and the back key leave nothing of the screen behind: its nodes, the photo
// and a pending decode are gone, and the next visit starts plain.
TEST_P(LookScreens, BackAndTheBackKeyLeaveNothingBehind) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "back button");
        load(fixture("photos/chelsea.png"));
        tapThumb(GetParam().pencils ? 14 : 7);
        ASSERT_TRUE(h.tap("ROTARCW"));
        std::weak_ptr<const PixelBuffer> photo = screen->flow().photo();
        WeakNode centrado = screen->centrado().weak();
        // A pick whose decode is still under way when the screen goes.
        h.gallery().queuePick(fixture("photos/sunset.jpg"));
        ASSERT_TRUE(h.tap("btnSearch3"));
        h.tick(1);
        if (byKey)
            EXPECT_TRUE(h.key(Key::Back));
        else
            ASSERT_TRUE(h.tap("b_retorno3"));
        EXPECT_EQ(h.state(), AppRoot::kMainMenu);
        h.tick(3);
        EXPECT_EQ(h.find(GetParam().label), nullptr);
        EXPECT_FALSE(centrado);
        EXPECT_TRUE(photo.expired());
        enter();
        EXPECT_EQ(screen->centrado().currentState(), 1);
        EXPECT_EQ(screen->centrado().rotation(), 0);
        EXPECT_EQ(screen->topLayer().alpha(), 1);
        EXPECT_FALSE(shown("update_pro"));
    }
}

INSTANTIATE_TEST_SUITE_P(, LookScreens, ::testing::Values(kMagazine, kArtistic), caseName);
INSTANTIATE_TEST_SUITE_P(, MagazineScreen, ::testing::Values(kMagazine), caseName);

}  // namespace
}  // namespace tinta::app
