// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "app_test_support.h"

namespace tinta::testing {
namespace {

using app::ManualAdjust;

// Checks the four-slider photo adjustment screen from the knob mapping through to the pixels of
// the saved picture. Knob positions become adjustment values on a stage tick, the values are built
// into one colour matrix, and that matrix sits as a filter on the photo node. The tests therefore
// move a knob, tick, and then read the values or the filter; the reset tests pin down which
// effects do not wait for that tick. ManualAdjustTest drives the whole app through a harness,
// while ManualAdjustAlone mounts the screen on a bare stage to inspect its state at the moment the
// menu is requested.
TEST(SliderMapping, KnobPositionsToValues) {
    struct Case {
        double pos;
        int value;
    };
    // The rows agree with (pos - 425) / 4.25 rounded up, not to nearest. Position 426 gives 0.24
    // and becomes 1, while 421 gives -0.94 and becomes 0. So 0 covers the positions just left of
    // centre, and a single unit to the right already counts as 1.
    const Case cases[] = {{0, -100},   {1, -99}, {212.5, -50}, {420.75, -1}, {421, 0}, {424, 0},
                          {425, 0},    {426, 1}, {429.25, 1},  {430, 2},     {637.5, 50}, {849, 100},
                          {850, 100}};
    for (const Case& c : cases) EXPECT_EQ(ManualAdjust::sliderValue(c.pos), c.value) << c.pos;
}

TEST_F(ManualAdjustTest, SlidersAreMeasuredForTheFullRange) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        app::barraNueva& s = screen().slider(i);
        EXPECT_EQ(s.boundWidth, ManualAdjust::kSpan) << "the knob's travel is the mapping's span";
        EXPECT_EQ(s.knob().x(), ManualAdjust::kCentre) << "each slider starts at 0";
        // At either end of its travel the knob lies over that end of the drawn track, as drawn.
        const Rect track = s.track().transformTo(&s.node()).mapRect(s.track().contentBounds());
        // Moves the real knob and returns its drawn box in the slider's own coordinates, the same
        // space as the track box, so the two can be compared directly. Left edges are compared at
        // the minimum and right edges at the maximum, because the knob's own width has to stay
        // inside the track at both ends.
        auto knobAt = [&](double x) {
            s.knob().setX(x);
            return s.knob().transformTo(&s.node()).mapRect(s.knob().contentBounds());
        };
        EXPECT_NEAR(knobAt(s.boundsRect.x).x, track.x, 1e-9);
        EXPECT_NEAR(knobAt(s.boundsRect.right()).right(), track.right(), 1e-9);
        EXPECT_EQ(s.boundsRect.h, 0) << "the knob moves along one line";
        s.knob().setX(ManualAdjust::kCentre);
    }
}

// Setting a knob's x writes no value by itself; the tick reads all four knobs together.
TEST_F(ManualAdjustTest, ValuesFollowTheKnobsEveryTick) {
    struct Case {
        int slider;
        double pos;
        double app::AdjustValues::*field;
    };
    // Each slider is tied to its field through a member pointer, so swapped sliders would fail.
    // The positions map to -100, 50, 1 and 100, all different and none of them 0, the value a
    // field has before the tick.
    const Case cases[] = {{0, 0, &app::AdjustValues::SATURA},
                          {1, 637.5, &app::AdjustValues::BRILLO},
                          {2, 426, &app::AdjustValues::CONTRASTE},
                          {3, 850, &app::AdjustValues::HUE}};
    for (const Case& c : cases) {
        knob(c.slider).setX(c.pos);
        EXPECT_EQ(h.root().adjustValues().*c.field, 0) << "not before the tick";
    }
    h.tick();
    for (const Case& c : cases) EXPECT_EQ(h.root().adjustValues().*c.field, ManualAdjust::sliderValue(c.pos));
    // The argument order is saturation, brightness, contrast, hue, the same as slider order 0 to
    // 3.
    auto expected = app::ColorAdjustment::build(-100, 50, 1, 100);
    EXPECT_EQ(screen().matrix(), expected);
}

TEST_F(ManualAdjustTest, DraggingMovesTheKnobWithinItsTrackOnly) {
    // The drag distance is given in stage units but the knob's x is in the slider's scaled space,
    // so 62 on the stage moves the knob by 62 / scale.
    double scale = h.find("mySlider1")->scaleX();
    ASSERT_TRUE(h.drag("mySlider1/sliderKnob", 62, 0)) << h.error();
    EXPECT_NEAR(knob(0).x(), 425 + 62 / scale, 1e-6) << "the knob keeps the finger's offset";
    EXPECT_EQ(knob(0).y(), 0);
    h.tick();
    EXPECT_EQ(h.root().adjustValues().SATURA, ManualAdjust::sliderValue(knob(0).x()));

    // Far past the right end: held at the end of the travel, the drag ends when the finger
    // leaves the knob.
    ASSERT_TRUE(h.drag("mySlider2/sliderKnob", 600, 0)) << h.error();
    EXPECT_EQ(knob(1).x(), 850);
    h.tick();
    EXPECT_EQ(h.root().adjustValues().BRILLO, 100);
    EXPECT_EQ(h.stage().dragged(), nullptr);
}

// The first move stays on the knob and shifts it; the second leaves it upwards, which ends the
// drag. The 200 units travelled after that must not reach the knob, so its x is still the one
// recorded after the first move.
TEST_F(ManualAdjustTest, MovingOffTheKnobEndsTheDrag) {
    Point p = h.centreOf(knob(2));
    h.pressAt(p);
    h.moveTo({p.x + 10, p.y});
    double x = knob(2).x();
    EXPECT_GT(x, 425);
    h.moveTo({p.x + 10, p.y - 60});  // up, off the knob
    h.moveTo({p.x + 200, p.y - 60});
    h.releaseAt({p.x + 200, p.y - 60});
    EXPECT_EQ(knob(2).x(), x);
    h.tick();
    EXPECT_EQ(h.root().adjustValues().CONTRASTE, ManualAdjust::sliderValue(x));
}

TEST_F(ManualAdjustTest, NeutralKnobsSaveThePhotoUnchanged) {
    load(kSmall);
    h.tick();
    // These two checks show that a filter is present and does nothing, so the save below goes
    // through the identity matrix rather than through no filter at all.
    ASSERT_EQ(flow().photoNode().filters().size(), 1u);
    ASSERT_TRUE(std::get<ColorMatrixFilter>(flow().photoNode().filters()[0]).isIdentity());
    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    h.tick();
    ASSERT_EQ(h.gallery().saved().size(), 1u);
    const PixelBuffer& saved = *h.gallery().saved()[0];
    PixelBufferPtr original = decodeFixture(kSmall);
    ASSERT_TRUE(original);
    ASSERT_EQ(saved.width(), original->width());
    ASSERT_EQ(saved.height(), original->height());
    // Counts mismatching pixels and asserts once, so a broken save gives one number instead of a
    // failure for every pixel.
    int differing = 0;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x) differing += saved.pixel(x, y) != original->pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(ManualAdjustTest, TheSavedPhotoCarriesTheAdjustmentAtItsOwnSize) {
    load(kLandscape);
    knob(0).setX(0);  // saturation -100: grey
    h.tick();
    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    h.tick();
    ASSERT_EQ(h.gallery().saved().size(), 1u);
    const PixelBuffer& saved = *h.gallery().saved()[0];
    EXPECT_EQ(saved.width(), flow().photo()->width()) << "not the 437 box";
    EXPECT_EQ(saved.height(), flow().photo()->height());
    int coloured = 0;
    // Every seventh pixel in both directions is enough to find leftover colour and keeps the loop
    // short on a large photo.
    for (int y = 0; y < saved.height(); y += 7)
        for (int x = 0; x < saved.width(); x += 7) {
            uint32_t p = saved.pixel(x, y);
            int spread = std::max({redOf(p), greenOf(p), blueOf(p)}) - std::min({redOf(p), greenOf(p), blueOf(p)});
            // A grey pixel has equal channels; a spread of up to 2 is accepted as rounding in the
            // matrix arithmetic.
            coloured += spread > 2;
        }
    EXPECT_EQ(coloured, 0);
}

TEST_F(ManualAdjustTest, AResetCentresItsKnobAndKeepsTheOthers) {
    // No position is the centre, so a reset of the wrong knob is visible. They map to 42, -41, 65
    // and -76, so the four values also differ from one another.
    const double positions[4] = {600, 250, 700, 100};
    struct Case {
        const char* button;
        int slider;
    };
    const Case cases[] = {{"b_reset1", 0}, {"b_reset2", 1}, {"b_reset3", 2}, {"b_reset4", 3}};
    load(kSmall);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // All four knobs are placed again for each button, since the previous round left one of
        // them centred.
        for (int i = 0; i < 4; ++i) knob(i).setX(positions[i]);
        h.tick();
        ASSERT_TRUE(h.tap(c.button)) << h.error();
        double values[4];
        for (int i = 0; i < 4; ++i) {
            // The tapped slider must read 0 while the others keep the values of the last tick,
            // which shows that a reset does not clear its neighbours.
            values[i] = i == c.slider ? 0 : ManualAdjust::sliderValue(positions[i]);
            EXPECT_EQ(knob(i).x(), i == c.slider ? 425 : positions[i]);
        }
        EXPECT_EQ(h.root().adjustValues().SATURA, values[0]);
        EXPECT_EQ(h.root().adjustValues().BRILLO, values[1]);
        EXPECT_EQ(h.root().adjustValues().CONTRASTE, values[2]);
        EXPECT_EQ(h.root().adjustValues().HUE, values[3]);
        // Applied at once, before the next tick.
        auto expected = app::ColorAdjustment::build(values[0], values[1], values[2], values[3]);
        ASSERT_EQ(flow().photoNode().filters().size(), 1u);
        EXPECT_EQ(std::get<ColorMatrixFilter>(flow().photoNode().filters()[0]).m, expected);
    }
}

// Press and release are sent separately to tell the two behaviours apart. Between them the hue
// knob is already at 425 while the other three are still at 700, and after the release each one is
// centred.
TEST_F(ManualAdjustTest, TheHueResetActsAtTheTouchTheOthersOnTheTap) {
    struct Case {
        const char* button;
        int slider;
        bool atPress;
    };
    const Case cases[] = {{"b_reset1", 0, false}, {"b_reset2", 1, false}, {"b_reset3", 2, false}, {"b_reset4", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        knob(c.slider).setX(700);
        h.tick();
        ASSERT_TRUE(h.press(c.button)) << h.error();
        EXPECT_EQ(knob(c.slider).x(), c.atPress ? 425 : 700);
        ASSERT_TRUE(h.release(c.button)) << h.error();
        EXPECT_EQ(knob(c.slider).x(), 425);
    }
}

TEST_F(ManualAdjustTest, ResetAllCentresAtOnceAndTheNextTickGoesNeutral) {
    load(kSmall);
    // Gives 100, 300, 500 and 700, so no knob starts at the centre.
    for (int i = 0; i < 4; ++i) knob(i).setX(100 + 200 * i);
    h.tick();
    // Copied before the reset, to show that knobs and values go to 0 while the photo keeps its old
    // matrix until the next tick. The single resets differ here: they replace the matrix at once.
    FilterList adjusted = flow().photoNode().filters();
    ASSERT_TRUE(h.tap("b8")) << h.error();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(knob(i).x(), 425);
    EXPECT_EQ(h.root().adjustValues().SATURA, 0);
    EXPECT_EQ(h.root().adjustValues().HUE, 0);
    EXPECT_EQ(flow().photoNode().filters(), adjusted) << "no apply of its own";
    h.tick();
    ASSERT_EQ(flow().photoNode().filters().size(), 1u);
    EXPECT_TRUE(std::get<ColorMatrixFilter>(flow().photoNode().filters()[0]).isIdentity());
}

TEST_F(ManualAdjustTest, EachPhotoGoesToTheHolderOfItsShape) {
    struct Case {
        const std::string* photo;
        const char* shown;
        const char* hidden;
        double box;
    };
    // A square photo counts as landscape. Portrait comes first and again last, so the photo node
    // is also seen moving back to a holder it has left.
    const Case cases[] = {{&kPortrait, "CONTENEDORP", "CONTENEDORL", 525},
                          {&kSquare, "CONTENEDORL", "CONTENEDORP", 437},
                          {&kLandscape, "CONTENEDORL", "CONTENEDORP", 437},
                          {&kPortrait, "CONTENEDORP", "CONTENEDORL", 525}};
    // The adjustment is made before any photo is loaded by this test, so the filter already sits
    // on the photo node and must survive each change of holder.
    knob(1).setX(700);
    h.tick();
    FilterList adjusted = flow().photoNode().filters();
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.photo);
        load(*c.photo);
        Node* shown = h.find(c.shown);
        Node* hidden = h.find(c.hidden);
        ASSERT_TRUE(shown && hidden);
        EXPECT_TRUE(shown->visible());
        EXPECT_FALSE(hidden->visible());
        EXPECT_EQ(flow().photoNode().parent(), shown);
        // Exactly one child means that the photo has replaced what the holder showed before and is
        // not stacked on top of it.
        EXPECT_EQ(shown->numChildren(), 1u);
        const PixelBuffer& photo = *flow().photo();
        // The longer side fills the box. A photo 1000 wide and 800 high in the 437 box would be
        // scaled by 0.437 on both axes.
        double fit = c.box / std::max(photo.width(), photo.height());
        EXPECT_DOUBLE_EQ(shown->scaleX(), fit);
        EXPECT_DOUBLE_EQ(shown->scaleY(), fit);
        EXPECT_EQ(flow().photoNode().filters(), adjusted) << "the filter moves with the photo node";
    }
    EXPECT_EQ(h.find("VERT1/CONTENEDORP"), &*flow().photoNode().parent());
}

TEST_F(ManualAdjustTest, ANewVisitStartsWithoutAPhotoAndWithOneTickUpdate) {
    load(kLandscape);
    // A weak handle can be tested after the node is destroyed, where a plain pointer would dangle.
    WeakNode oldView = h.find("ajustemanual")->weak();
    EXPECT_TRUE(h.key(Key::Back));
    EXPECT_FALSE(oldView) << "the screen's artwork goes with the state";
    ASSERT_TRUE(h.tap("b_adjust")) << h.error();
    EXPECT_EQ(flow().photoBitmap(), nullptr);
    EXPECT_EQ(flow().photoNode().parent(), nullptr) << "no photo node in a holder";
    EXPECT_EQ(h.find("CONTENEDORL")->numChildren(), 1u) << "the placeholder again";
    EXPECT_FALSE(h.stage().root().hasListeners(EventType::Tick)) << "the update lives on the screen's own node";
    // One tick still updates the values on the second visit: position 200 gives -52.9, rounded up
    // to -52.
    knob(0).setX(200);
    h.tick();
    EXPECT_EQ(h.root().adjustValues().SATURA, ManualAdjust::sliderValue(200));

    ASSERT_TRUE(h.tap("b_retorno")) << h.error();
    EXPECT_EQ(h.state(), app::AppRoot::kMainMenu);
}

// The screen on a bare stage, with a navigator that looks at the screen when it is called.
class ManualAdjustAlone : public ::testing::Test {
protected:
    struct Recorder : app::Navigator {
        void showMainMenu() override { onMenu(); }
        void openUpgradeLink() override {}
        // Must be set before the screen asks for the menu, because calling an empty std::function
        // throws.
        std::function<void()> onMenu;
    };
    void SetUp() override {
        // TINTA_ASSETS overrides the asset folder; without it the path is relative to the working
        // directory.
        auto loaded = library.loadAssets(std::getenv("TINTA_ASSETS") ? std::getenv("TINTA_ASSETS") : "assets");
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        ASSERT_TRUE(library.registerController("barraNueva", [](Node& n) { return std::make_unique<app::barraNueva>(n); }).ok());
        auto made = library.instantiate("manualAdjustScreen");
        ASSERT_NE(made, nullptr);
        view = stage.root().add(std::move(made));
        screen = std::make_unique<ManualAdjust>(*view, ctx);
        screen->setup();
    }
    Recorder navigator;
    FakeDevice device;
    Stage stage;
    SceneLibrary library;
    Renderer renderer;
    app::AdjustValues adjust;
    // Members are initialised in declaration order, so the context comes after everything it is
    // built from.
    app::AppContext ctx{navigator, device, stage, library, renderer, adjust};
    Node* view = nullptr;
    // Declared last and so destroyed first, while the stage that owns the view is still alive.
    std::unique_ptr<ManualAdjust> screen;
};

// The back button puts every value and knob to 0 and the photo's matrix back to neutral before
// it asks for the menu, whatever the menu's own set-up does afterwards.
TEST_F(ManualAdjustAlone, TheBackButtonResetsEverythingBeforeLeaving) {
    screen->flow().onImageLoaded(PixelBuffer::filled(40, 30, 0xff336699));
    for (int i = 0; i < 4; ++i) screen->slider(i).knob().setX(100 + 200 * i);
    stage.tick();
    // Guards the test: if the values were 0 already, the checks in the callback would prove
    // nothing.
    ASSERT_NE(adjust.HUE, 0);
    ASSERT_FALSE(screen->flow().photoNode().filters().empty());

    // Counted because the checks live inside the callback; if it never ran, they would be skipped
    // without a failure.
    int calls = 0;
    navigator.onMenu = [&] {
        ++calls;
        EXPECT_EQ(adjust.SATURA, 0);
        EXPECT_EQ(adjust.BRILLO, 0);
        EXPECT_EQ(adjust.CONTRASTE, 0);
        EXPECT_EQ(adjust.HUE, 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(screen->slider(i).knob().x(), ManualAdjust::kCentre) << i;
        const FilterList& filters = screen->flow().photoNode().filters();
        // A failed ASSERT here returns from the lambda only, which is enough to keep the access to
        // filters[0] from running on an empty list.
        ASSERT_EQ(filters.size(), 1u);
        auto* m = std::get_if<ColorMatrixFilter>(&filters[0]);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->isIdentity()) << "the neutral matrix";
    };
    Event tap;
    tap.type = EventType::Tap;
    // The handler is called directly with a hand-made tap, so the test needs no hit testing on the
    // button.
    screen->fretorno1(tap);
    EXPECT_EQ(calls, 1);
}

// Leaving the screen does not restore the alignment, and visits to other screens do not change it
// either.
TEST_F(ManualAdjustTest, TheStageStaysAlignedTopLeftAfterAVisit) {
    EXPECT_EQ(h.system().align, device::StageAlign::TopLeft);
    h.key(Key::Back);
    for (const char* other : {"b_magazine", "b_color", "b_frames"}) {
        ASSERT_TRUE(h.tap(other)) << h.error();
        EXPECT_EQ(h.system().align, device::StageAlign::TopLeft) << other;
        h.key(Key::Back);
    }
    EXPECT_EQ(h.system().align, device::StageAlign::TopLeft);
}

// Uses a fresh harness instead of the fixture, which has already opened the screen. The call count
// of 0 shows that Centre is the starting state and not the result of a call.
TEST(ManualAdjustAlign, TheStageIsCentredUntilTheFirstVisit) {
    Harness h;
    ASSERT_TRUE(h.ok()) << h.error();
    EXPECT_EQ(h.system().align, device::StageAlign::Centre);
    EXPECT_EQ(h.system().alignCalls, 0);
}

}  // namespace
}  // namespace tinta::testing
