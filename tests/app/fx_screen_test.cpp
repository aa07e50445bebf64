// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/testing/harness.h"
#include "engine/bitmap_node.h"
#include "engine/picture_node.h"
#include "engine/text_field.h"
#include "screens/fx_screen.h"
#include "shell/app_root.h"
#include "tests/app/app_test_support.h"
#include "tests/fixtures.h"

namespace tinta::app {
namespace {

using testing::fixture;
using testing::patternPhoto;

// The effects in strip order with the state each must show, by the rule of the effect clip
// (A1 is 2, each group of A to O takes three states, P1 is 47) and its one exception: J2 shows
// 31 and J3 shows 30. The pro effects are the third of A to O and P3 to P29.
struct Expected {
    std::string id;
    int state;
    bool pro;
};
std::vector<Expected> expectedEffects() {
    std::vector<Expected> out;
    for (int g = 0; g < 15; ++g)
        for (int k = 1; k <= 3; ++k) {
            std::string id = std::string(1, char('A' + g)) + std::to_string(k);
            int state = 2 + 3 * g + k - 1;
            if (id == "J2") state = 31;
            if (id == "J3") state = 30;
            out.push_back({id, state, k == 3});
        }
    for (int k = 1; k <= 29; ++k) out.push_back({"P" + std::to_string(k), 46 + k, k >= 3});
    return out;
}

class SpecialEffectsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.ok()) << h.error();
        ASSERT_TRUE(h.tap("b_special")) << h.error();
        ASSERT_EQ(h.label(), "specialEffect");
        screen = dynamic_cast<SpecialEffects*>(h.root().screen());
        ASSERT_NE(screen, nullptr);
    }
    void load(const std::string& path) {
        ASSERT_TRUE(h.tap("btnSearch3")) << h.error();
        h.gallery().queuePick(path);
        h.tick(3);  // the picker's answer, then the decode
        ASSERT_NE(screen->flow().photo(), nullptr) << path << ": " << status();
    }
    // Taps an effect's thumbnail, bringing it into the viewport first.
    void tapEffect(const std::string& id) {
        Node& target = *h.find("miniWP" + id);
        Node& faja = *h.find("faja2");
        double x = target.x() + faja.x();
        if (x < 0 || x + 173 > 720) {
            faja.setX(-(target.x() - 18));
            screen->strip()._velocity = 0;
        }
        ASSERT_TRUE(h.tap("miniWP" + id)) << h.error();
    }
    void save() {
        ASSERT_TRUE(h.tap("btnSave3")) << h.error();
        h.tick(1);
    }
    std::string status() const { return screen->infoBox3().text(); }
    int state() const { return screen->PRECONTENEDOR().currentState(); }
    // The pro buttons that the clip shows now.
    std::vector<std::string> proButtonsShown() const {
        std::vector<std::string> out;
        for (const auto& c : screen->PRECONTENEDOR().children())
            if (c->name().size() > 5 && c->name().starts_with("b") && c->name().ends_with("_pro")) out.push_back(c->name());
        return out;
    }
    PixelBufferPtr lastSaved() { return h.gallery().saved().empty() ? nullptr : h.gallery().saved().back(); }

    testing::Harness h;
    SpecialEffects* screen = nullptr;
};

TEST_F(SpecialEffectsScreen, EntryStartsInStateOneWithPlaceholdersAndAnEmptyPhotoNode) {
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(screen->PRECONTENEDOR().numStates(), 75);
    EXPECT_EQ(screen->container3().numChildren(), 0u);
    EXPECT_TRUE(proButtonsShown().empty());
    EXPECT_FALSE(h.find("guardando")->visible());
    EXPECT_FALSE(h.find("salvo")->visible());
    ASSERT_EQ(screen->numEffects(), 74);
    for (int i = 1; i <= 74; ++i) {
        Node& mini = screen->contenedorMini(i);
        ASSERT_EQ(mini.numChildren(), 1u);
        EXPECT_NE(dynamic_cast<PictureNode*>(mini.childAt(0)), nullptr) << "thumbnail " << i << " shows its placeholder";
    }
    EXPECT_EQ(h.find("faja2")->mask(), h.find("mascara"));
    EXPECT_FALSE(screen->strip().vertical());
}

// Every thumbnail, before any photo: its state, and a pro button exactly in the pro states,
// the one the state's number gives.
TEST_F(SpecialEffectsScreen, EveryThumbnailShowsItsStateAndOnlyProStatesShowTheirButton) {
    const auto effects = expectedEffects();
    ASSERT_EQ(effects.size(), 74u);
    int pro = 0;
    for (const Expected& e : effects) {
        SCOPED_TRACE(e.id);
        tapEffect(e.id);
        EXPECT_EQ(state(), e.state);
        auto shown = proButtonsShown();
        if (e.pro) {
            ++pro;
            int number = e.state >= 49 ? e.state - 32 : (e.id == "J3" ? 11 : 2 + (e.id[0] - 'A'));
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], "b" + std::to_string(number) + "_pro");
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    EXPECT_EQ(pro, 42);
    // The exception, once more in plain words: J2 is the plain state 31, J3 the pro state 30.
    tapEffect("J2");
    EXPECT_EQ(state(), 31);
    EXPECT_TRUE(proButtonsShown().empty());
    tapEffect("J3");
    EXPECT_EQ(state(), 30);
    EXPECT_EQ(proButtonsShown(), std::vector<std::string>{"b11_pro"});
}

TEST_F(SpecialEffectsScreen, AProButtonOpensTheLinkOnceHoweverOftenItsStateWasEntered) {
    struct Case {
        const char* name;
        std::vector<const char*> taps;  // thumbnails tapped before the pro button
        const char* button;
    };
    const Case cases[] = {
        {"entered twice with a plain state between", {"A3", "A1", "A3"}, "b2_pro"},
        {"its thumbnail tapped twice in a row", {"P29", "P29"}, "b43_pro"},
        {"entered once", {"J3"}, "b11_pro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.system().links.clear();
        for (const char* id : c.taps) tapEffect(id);
        ASSERT_TRUE(h.tap(c.button)) << h.error();
        ASSERT_EQ(h.system().links.size(), 1u);
        EXPECT_EQ(h.system().links[0], AppRoot::upgradeLink());
    }
}

TEST_F(SpecialEffectsScreen, APressOnAProButtonAlsoDragsThePhotoUntilAReleaseOverTheClip) {
    load(patternPhoto(400, 300));
    tapEffect("A3");
    Node& centrado = screen->CENTRADO();
    const double x0 = centrado.x(), y0 = centrado.y();
    ASSERT_TRUE(h.press("b2_pro")) << h.error();
    EXPECT_TRUE(screen->gestures().dragging());
    Point p = h.centreOf(*h.find("b2_pro"));
    h.moveTo({p.x - 50, p.y + 40});
    // Stage units to the clip's units: the clip is shown at 672 / 1024.
    EXPECT_NEAR(centrado.x(), x0 - 50 * 1024.0 / 672, 1e-6);
    EXPECT_NEAR(centrado.y(), y0 + 40 * 1024.0 / 672, 1e-6);
    h.releaseAt(h.centreOf(screen->PRECONTENEDOR()));
    EXPECT_FALSE(screen->gestures().dragging());
    EXPECT_EQ(h.system().links.size(), 0u) << "a press and a release elsewhere is no tap";
}

// The fitted holder by the photo's shape, in CENTRADO's coordinates, and the thumbnails.
TEST_F(SpecialEffectsScreen, PhotosAreFittedByTheirShape) {
    struct Case {
        int w, h;
        double photoW, photoH;  // the fitted photo in CENTRADO's units
        double thumbW, thumbH;
    };
    const Case cases[] = {
        {4000, 3000, 1365.3333, 1024, 173, 129.75},
        {3000, 4000, 1024, 1365.3333, 173, 230.6667},
        {1500, 1500, 1024, 1024, 173, 173},
        {800, 600, 1365.3333, 1024, 173, 129.75},  // small photos are enlarged
        {600, 2400, 500, 2000, 100, 400},          // very tall: the box's height rules, the thumbnail is 400 high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        load(patternPhoto(c.w, c.h));
        Node& holder = *h.find("CONTENEDORL3");
        ASSERT_EQ(holder.numChildren(), 1u);
        EXPECT_EQ(holder.childAt(0), &screen->container3());
        EXPECT_NEAR(holder.scaleX(), c.photoW / c.w, 1e-6);
        EXPECT_EQ(holder.scaleX(), holder.scaleY());
        EXPECT_NEAR(c.w * holder.scaleX(), c.photoW, 1e-3);
        EXPECT_NEAR(c.h * holder.scaleY(), c.photoH, 1e-3);
        for (int i : {1, 37, 74}) {
            Node& mini = screen->contenedorMini(i);
            ASSERT_EQ(mini.numChildren(), 1u);
            auto* copy = dynamic_cast<BitmapNode*>(mini.childAt(0));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->pixels(), screen->flow().photo()) << "every thumbnail shows the one decoded buffer";
            EXPECT_NEAR(c.w * mini.scaleX(), c.thumbW, 1e-3);
            EXPECT_NEAR(c.h * mini.scaleY(), c.thumbH, 1e-3);
        }
    }
}

// The usual shapes of photo, either way round.
struct Shape {
    const char* name;
    int w, h;
};
const Shape kShapes[] = {{"4:3", 1600, 1200}, {"3:4", 1200, 1600}, {"3:2", 1500, 1000},
                         {"2:3", 1000, 1500}, {"16:9", 1920, 1080}, {"9:16", 1080, 1920}};

// A photo that no white, and no colour of the art, can be mistaken for: its colour tells where
// each pixel came from.
PixelBufferPtr gradientPhoto(int w, int h) {
    auto px = PixelBuffer::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px->row(y)[x] = argb(255, 20 + x * 200 / w, 20 + y * 200 / h, 90);
    return px;
}

// A photo lands with its centre on CENTRADO's origin, the middle of the image, and covers the
// whole image (and so every effect's window) in every usual shape; a pinch about the pivot
// keeps its centre there.
TEST_F(SpecialEffectsScreen, APhotoLandsCentredAndCoversTheImageInEveryUsualShape) {
    for (const Shape& c : kShapes) {
        SCOPED_TRACE(c.name);
        screen->CENTRADO().setScale(1);
        screen->flow().onImageLoaded(gradientPhoto(c.w, c.h));
        Node& holder = *h.find("CONTENEDORL3");
        auto middle = [&] {
            return holder.transformTo(&screen->PRECONTENEDOR()).apply({c.w / 2.0, c.h / 2.0});
        };
        EXPECT_NEAR(middle().x, 512, 1e-9);
        EXPECT_NEAR(middle().y, 384, 1e-9);
        h.gallery().clearSaved();
        save();
        PixelBufferPtr img = lastSaved();
        ASSERT_NE(img, nullptr);
        // White where nothing covers the image (its blue is 255, the photo's 90). A photo
        // whose edge falls exactly on the image's edge blends only its last pixel's rim.
        int uncovered = 0;
        for (int y = 0; y < img->height(); ++y)
            for (int x = 0; x < img->width(); ++x) uncovered += (img->pixel(x, y) & 0xff) > 240;
        EXPECT_EQ(uncovered, 0);
        // The photo's middle at the image's middle.
        uint32_t mid = img->pixel(512, 384);
        EXPECT_NEAR(int((mid >> 16) & 255), 120, 2);
        EXPECT_NEAR(int((mid >> 8) & 255), 120, 2);
        ASSERT_TRUE(h.pinch("PRECONTENEDOR", 1.5)) << h.error();
        EXPECT_NEAR(screen->CENTRADO().scaleX(), 1.5, 1e-9);
        EXPECT_NEAR(middle().x, 512, 1e-9);
        EXPECT_NEAR(middle().y, 384, 1e-9);
    }
}

// A drag ends at its release wherever the finger is lifted; an effect tapped and a save that
// follow leave the photo where the drag left it, in the image.
TEST_F(SpecialEffectsScreen, ADragEndsAtEveryReleaseAndTheSaveHasThePhotoWhereItWasLeft) {
    struct Case {
        const char* where;
        const char* node;  // lifted over this node's centre, or over the margin when null
    };
    screen->flow().onImageLoaded(gradientPhoto(1600, 1200));
    for (Case c : {Case{"over a rotate button", "ROTARCW"}, Case{"over the strip", "miniWPA2"},
                   Case{"over the margin", nullptr}}) {
        SCOPED_TRACE(c.where);
        screen->CENTRADO().setScale(3);  // the photo covers the image wherever the drag takes it here
        screen->CENTRADO().setPosition(512, 384);
        Point p = h.centreOf(screen->PRECONTENEDOR());
        h.pressAt(p);
        h.moveTo({p.x + 30, p.y + 20});
        Point lift = c.node ? h.centreOf(*h.find(c.node)) : Point{6, p.y};
        h.moveTo(lift);
        h.releaseAt(lift);
        EXPECT_EQ(h.stage().dragged(), nullptr);
        const double x = screen->CENTRADO().x(), y = screen->CENTRADO().y();
        tapEffect("A1");
        save();
        EXPECT_EQ(screen->CENTRADO().x(), x);
        EXPECT_EQ(screen->CENTRADO().y(), y);
        PixelBufferPtr img = lastSaved();
        ASSERT_NE(img, nullptr);
        int photo = 0;
        for (int yy = 0; yy < 768; yy += 8)
            for (int xx = 0; xx < 1024; xx += 8) photo += (img->pixel(xx, yy) & 0xff) == 90;
        EXPECT_GT(photo, 128 * 96 / 4) << "the photo is in the saved image";
    }
}

TEST_F(SpecialEffectsScreen, APinchStopsAtFourAndAtOneHalf) {
    Node& centrado = screen->CENTRADO();
    // Aimed at the clip's own hit area, which no photo covers yet: gestures place the holder
    // before any photo too.
    ASSERT_TRUE(h.pinch("PRECONTENEDOR/zona", 10)) << h.error();
    EXPECT_EQ(centrado.scaleX(), 4);
    EXPECT_EQ(centrado.scaleY(), 4);
    ASSERT_TRUE(h.pinch("PRECONTENEDOR/zona", 0.01)) << h.error();
    EXPECT_EQ(centrado.scaleX(), 0.5);
    EXPECT_EQ(centrado.scaleY(), 0.5);
}

TEST_F(SpecialEffectsScreen, ASecondPhotoShowsAtOnceInTheChosenEffectPlacedAsTheFirst) {
    load(patternPhoto(400, 300));
    tapEffect("G1");
    ASSERT_TRUE(h.tap("ROTARCW")) << h.error();
    ASSERT_TRUE(h.pinch("PRECONTENEDOR", 1.5)) << h.error();
    ASSERT_TRUE(h.drag("PRECONTENEDOR", 30, -20)) << h.error();
    Node& c = screen->CENTRADO();
    const double x = c.x(), y = c.y(), s = c.scaleX(), r = c.rotation();
    EXPECT_EQ(r, 45);
    const PixelBufferPtr first = screen->flow().photo();
    load(patternPhoto(300, 400));
    EXPECT_NE(screen->flow().photo(), first);
    EXPECT_EQ(h.label(), "specialEffect");
    EXPECT_EQ(state(), 20);  // G1
    EXPECT_EQ(&screen->CENTRADO(), &c);
    EXPECT_EQ(c.x(), x);
    EXPECT_EQ(c.y(), y);
    EXPECT_EQ(c.scaleX(), s);
    EXPECT_EQ(c.rotation(), r);
    ASSERT_EQ(screen->container3().numChildren(), 1u);
    auto* shown = dynamic_cast<BitmapNode*>(screen->container3().childAt(0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pixels(), screen->flow().photo());
}

// The image is made after the tap, while the screen goes on: it is what the screen showed at
// the tap, not what it shows when the image is made (a new effect, the photo moved, a new photo).
TEST_F(SpecialEffectsScreen, ASaveIsWhatTheScreenShowedAtTheTap) {
    load(patternPhoto(400, 300));
    tapEffect("E1");
    save();
    const PixelBufferPtr atRest = lastSaved();
    ASSERT_NE(atRest, nullptr);

    ASSERT_TRUE(h.tap("btnSave3")) << h.error();
    EXPECT_EQ(status(), "Saving...");
    tapEffect("G2");
    ASSERT_TRUE(h.drag("PRECONTENEDOR", 40, 25)) << h.error();
    load(patternPhoto(300, 400));
    ASSERT_EQ(h.gallery().saved().size(), 2u) << "the save completed with the load's ticks";
    const PixelBufferPtr afterChanges = lastSaved();
    EXPECT_EQ(status(), "") << "the new photo's load cleared the done text";
    ASSERT_EQ(afterChanges->width(), 1024);
    ASSERT_EQ(afterChanges->height(), 768);
    int differing = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) differing += atRest->row(y)[x] != afterChanges->row(y)[x];
    EXPECT_EQ(differing, 0);

    save();  // and a save now shows the screen as it is now
    int changed = 0;
    for (int y = 0; y < 768; y += 4)
        for (int x = 0; x < 1024; x += 4) changed += atRest->row(y)[x] != lastSaved()->row(y)[x];
    EXPECT_GT(changed, 1000);
}

// The save draws the clip in its own units into 1024x768: the pro button where it lies.
TEST_F(SpecialEffectsScreen, ASaveInAProStateHasTheProButtonWhereItLies) {
    load(patternPhoto(400, 300));
    tapEffect("A3");
    Node& button = *h.find("b2_pro");
    // Somewhere else in the image, partly beyond its right edge.
    button.setPosition(900, 600);
    save();
    PixelBufferPtr withButton = lastSaved();
    ASSERT_NE(withButton, nullptr);
    ASSERT_EQ(withButton->width(), 1024);
    ASSERT_EQ(withButton->height(), 768);
    button.setVisible(false);
    save();
    PixelBufferPtr without = lastSaved();
    ASSERT_NE(without, nullptr);
    // The button's face (its dark gold) lies 40 units into it, and nothing of it at its left.
    const uint32_t face = withButton->row(650)[960], under = without->row(650)[960];
    EXPECT_NE(face, under);
    EXPECT_LT(redOf(face), 80u) << std::hex << face;
    EXPECT_EQ(withButton->row(650)[880], without->row(650)[880]);
}

TEST_F(SpecialEffectsScreen, ASaveBeforeAnyPhotoIsTheStatesArtAloneOnWhite) {
    struct Case {
        const char* effect;  // "" for the starting state
        bool artAtCorner;
    };
    const Case cases[] = {{"", false}, {"E1", true}, {"G2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        if (*c.effect) tapEffect(c.effect);
        h.gallery().clearSaved();
        save();
        ASSERT_EQ(h.gallery().saved().size(), 1u);
        PixelBufferPtr img = lastSaved();
        ASSERT_EQ(img->width(), 1024);
        ASSERT_EQ(img->height(), 768);
        EXPECT_EQ(img->row(384)[512], 0xffffffffu) << "no photo, so the window is white";
        EXPECT_EQ(img->row(10)[10] != 0xffffffffu, c.artAtCorner);
        EXPECT_EQ(status(), "Image Saved!!!");
    }
}

// The done text stays until the strip is pressed, a photo is placed, or another text
// replaces it; a new pick alone leaves it.
TEST_F(SpecialEffectsScreen, TheDoneTextLastsUntilTheStripAPhotoOrAnotherText) {
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string expected;
        bool badgeShown;
    };
    const std::string done = "Image Saved!!!";
    const Case cases[] = {
        {"a new pick", [&] { ASSERT_TRUE(h.tap("btnSearch3")); }, done, true},
        {"a pick cancelled", [&] { ASSERT_TRUE(h.tap("btnSearch3")); h.gallery().queueCancel(); h.tick(2); }, "Search canceled", true},
        {"a gallery error", [&] { ASSERT_TRUE(h.tap("btnSearch3")); h.gallery().queueError(); h.tick(2); }, "Error reading gallery", true},
        {"a photo placed", [&] { load(patternPhoto(400, 300)); }, "", true},
        {"a press on the strip", [&] { h.pressAt(h.centreOf(*h.find("mascara"))); h.releaseAt(h.centreOf(*h.find("mascara"))); }, "", false},
        {"a press in a gap between thumbnails",
         [&] {
             Node& first = *h.find("miniWPA1");
             Point p = h.centreOf(first);
             p.x += 173 / 2.0 + 7;  // half a thumbnail and half the gap to the next
             h.pressAt(p);
             h.releaseAt(p);
         },
         "", false},
        {"a tap on an effect", [&] { tapEffect("B2"); }, "", false},
        {"a tap on the badge", [&] { ASSERT_TRUE(h.tap("salvo")); }, done, false},
        {"a rotate button", [&] { ASSERT_TRUE(h.tap("ROTARCW")); }, done, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save();
        ASSERT_EQ(status(), done);
        ASSERT_TRUE(h.find("salvo")->visible());
        ASSERT_FALSE(h.find("guardando")->visible());
        c.act();
        h.tick(1);
        EXPECT_EQ(status(), c.expected);
        EXPECT_EQ(h.find("salvo")->visible(), c.badgeShown);
        h.find("salvo")->setVisible(false);
        if (h.gallery().pickerOpen()) {
            h.gallery().queueCancel();
            h.tick(2);
        }
    }
}

TEST_F(SpecialEffectsScreen, FailuresShowTheScreensTexts) {
    h.gallery().refuseNextSaves = 1;
    save();
    EXPECT_EQ(status(), "Image not saved.");
    EXPECT_FALSE(h.find("guardando")->visible());
    EXPECT_FALSE(h.find("salvo")->visible());
    // A photo that does not decode leaves the screen as it was, with the error text.
    ASSERT_TRUE(h.tap("btnSearch3")) << h.error();
    h.gallery().queuePick(fixture("corrupt/sunset_sof_width0.jpg"));
    h.tick(3);
    EXPECT_EQ(status(), "Error reading gallery");
    EXPECT_EQ(screen->container3().numChildren(), 0u);
}

TEST(SpecialEffectsSupport, AGalleryThatCannotPickOrAddShowsTheMessageAndTheEffectsStillWork) {
    testing::Harness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.gallery().addSupported = false;
    ASSERT_TRUE(h.tap("b_special")) << h.error();
    auto* screen = dynamic_cast<SpecialEffects*>(h.root().screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->infoBox3().text(), "Error on Camera Roll, browsing or saving - not supported.");
    ASSERT_TRUE(h.tap("miniWPA2")) << h.error();
    EXPECT_EQ(screen->PRECONTENEDOR().currentState(), 3);
}

TEST_F(SpecialEffectsScreen, LeavingDropsThePhotoTheEffectAndThePlacement) {
    load(patternPhoto(400, 300));
    tapEffect("P5");
    ASSERT_TRUE(h.tap("ROTARCCW")) << h.error();
    const double startScale = 1;
    EXPECT_TRUE(h.key(Key::Back));
    ASSERT_EQ(h.state(), AppRoot::kMainMenu);
    ASSERT_TRUE(h.tap("b_special")) << h.error();
    screen = dynamic_cast<SpecialEffects*>(h.root().screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(screen->container3().numChildren(), 0u);
    EXPECT_EQ(screen->CENTRADO().rotation(), 0);
    EXPECT_EQ(screen->CENTRADO().scaleX(), startScale);
    ASSERT_TRUE(h.tap("b_retorno3")) << h.error();
    EXPECT_EQ(h.state(), AppRoot::kMainMenu);
}

}  // namespace
}  // namespace tinta::app
