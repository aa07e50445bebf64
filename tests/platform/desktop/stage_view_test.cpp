// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/stage_view.h"

#include <gtest/gtest.h>

#include "platform/sdl/keys.h"

namespace tinta::sdl {
namespace {

struct FitCase {
    int w, h;
    device::StageAlign align;
    double scale;
    int offX, offY, stageW, stageH;
};

TEST(StageView, FitsTheStageWholeAndLetterboxes) {
    using A = device::StageAlign;
    const FitCase cases[] = {
        {540, 960, A::Centre, 0.75, 0, 0, 540, 960},        // same shape: no bars
        {1080, 1920, A::Centre, 1.5, 0, 0, 1080, 1920},     // high-density window
        {1000, 960, A::Centre, 0.75, 230, 0, 540, 960},     // too wide: bars left and right
        {540, 1200, A::Centre, 0.75, 0, 120, 540, 960},     // too tall: bars top and bottom
        {1000, 960, A::TopLeft, 0.75, 0, 0, 540, 960},      // pinned: all of the spare room right
        {540, 1200, A::TopLeft, 0.75, 0, 0, 540, 960},
        {721, 1280, A::Centre, 1.0, 0, 0, 720, 1280},       // odd spare pixel: offsets stay whole
    };
    for (const auto& c : cases) {
        auto v = StageView::fit(c.w, c.h, 720, 1280, c.align);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_DOUBLE_EQ(v.scale, c.scale);
        EXPECT_EQ(v.offsetX, c.offX);
        EXPECT_EQ(v.offsetY, c.offY);
        EXPECT_EQ(v.width, c.stageW);
        EXPECT_EQ(v.height, c.stageH);
        // Corners of the stage map to the letterboxed rectangle and back.
        Point br = v.toPixels({720, 1280});
        EXPECT_NEAR(br.x, c.offX + 720 * c.scale, 1e-9);
        EXPECT_NEAR(br.y, c.offY + 1280 * c.scale, 1e-9);
        Point back = v.toStage(br);
        EXPECT_NEAR(back.x, 720, 1e-9);
        EXPECT_NEAR(back.y, 1280, 1e-9);
    }
}

TEST(StageView, ClicksInTheBarsLieOutsideTheStage) {
    auto v = StageView::fit(1000, 960, 720, 1280, device::StageAlign::Centre);
    EXPECT_LT(v.toStage({100, 480}).x, 0);
    EXPECT_GT(v.toStage({900, 480}).x, 720);
}

// The first window is the portrait at the display's scale, smaller at 9:16 where the display
// has not the room.
TEST(InitialWindow, FollowsTheDisplaysScaleWithinItsRoom) {
    struct Case {
        double scale;
        int usableW, usableH;
        int w, h;
    };
    const Case cases[] = {
        {1, 1920, 1040, 540, 960},
        {2, 3840, 2120, 1080, 1920},   // twice the density: twice the pixels
        {1.5, 2560, 1600, 810, 1440},
        {2, 3840, 1400, 720, 1280},    // not the room for 1920: 1400 less the scaled margin, in 80s
        {1, 1366, 728, 360, 640},      // 688 of room: whole 80s
        {1, 0, 0, 540, 960},           // display not known
        {0.5, 1920, 1040, 540, 960},   // never below the usual size
        {1, 1024, 300, 180, 320},      // never below the smallest window
    };
    for (const Case& c : cases) {
        WindowSize s = initialWindowSize(c.scale, c.usableW, c.usableH);
        EXPECT_EQ(s.width, c.w) << c.scale << " " << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.height, c.h) << c.scale << " " << c.usableW << "x" << c.usableH;
    }
    const std::pair<double, double> dpis[] = {{96, 1}, {0, 1}, {144, 1.5}, {192, 2}, {110, 1.25}, {72, 1}, {1000, 4}};
    for (auto [dpi, scale] : dpis) EXPECT_EQ(displayScaleForDpi(dpi), scale) << dpi;
}

TEST(Keys, MapsTheKeysTheAppKnows) {
    const std::pair<SDL_Keycode, Key> cases[] = {
        {SDLK_ESCAPE, Key::Back},      {SDLK_AC_BACK, Key::Back},  {SDLK_APPLICATION, Key::Menu},
        {SDLK_MENU, Key::Menu},        {SDLK_AC_SEARCH, Key::Search}, {SDLK_a, Key::Other},
        {SDLK_BACKSPACE, Key::Other},  {SDLK_RETURN, Key::Other},
    };
    for (auto [sdl, key] : cases) EXPECT_EQ(keyFromSdl(sdl), key) << SDL_GetKeyName(sdl);
}

}  // namespace
}  // namespace tinta::sdl
