// The SDL host on SDL's offscreen driver: real SDL events in, stage events out.
#include "platform/sdl/host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/platform/desktop/test_support.h"

namespace tinta::sdl {
namespace {

using desktop::testing::TempDir;

struct HostFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<Host> host;
    std::vector<Event> seen;
    std::vector<Connection> conns;

    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        auto h = Host::create({desktop::testing::assets(), dir.path()});
        if (!h) GTEST_SKIP() << h.error().message;
        host = std::move(h.value());
        for (EventType t : {EventType::Press, EventType::Release, EventType::Move, EventType::Zoom, EventType::Rotate,
                            EventType::KeyDown})
            conns.push_back(host->stage().root().on(t, [this](Event& e) { seen.push_back(e); }));
        host->step();  // the first frame
    }
    // A fresh event for every push: SDL rewrites pushed events in place.
    void finger(uint32_t type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void steps(int n = 3) {
        for (int i = 0; i < n && host->step(); ++i) {
        }
    }
    std::vector<Event> of(EventType t) const {
        std::vector<Event> out;
        for (auto& e : seen)
            if (e.type == t) out.push_back(e);
        return out;
    }
};

TEST_F(HostFixture, FingersBecomeThePointerAndTwoFingerGesturesInStageUnits) {
    // The window shows the whole stage: a finger at the window's centre is the stage's centre.
    const StageView& v = host->view();
    ASSERT_GT(v.width, 0);
    auto norm = [&](double sx, double sy) {
        Point p = v.toPixels({sx, sy});
        return std::pair<float, float>(float(p.x / host->pixelWidth()), float(p.y / host->pixelHeight()));
    };
    auto [ax, ay] = norm(260, 640);
    auto [bx, by] = norm(460, 640);
    auto [cx, cy] = norm(560, 640);
    finger(SDL_FINGERDOWN, 1, ax, ay);
    finger(SDL_FINGERDOWN, 2, bx, by);
    finger(SDL_FINGERMOTION, 2, cx, cy);  // distance 200 -> 300
    finger(SDL_FINGERUP, 2, cx, cy);
    finger(SDL_FINGERUP, 1, ax, ay);
    // The mouse's own copy of a touch is dropped.
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 10;
    m.button.y = 10;
    SDL_PushEvent(&m);
    steps();

    auto presses = of(EventType::Press), releases = of(EventType::Release);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_NEAR(presses[0].stagePoint.x, 260, 1.5);
    EXPECT_NEAR(presses[0].stagePoint.y, 640, 1.5);
    ASSERT_EQ(releases.size(), 1u);
    auto zooms = of(EventType::Zoom);
    ASSERT_EQ(zooms.size(), 2u);
    EXPECT_EQ(zooms[0].phase, GesturePhase::Begin);
    EXPECT_NEAR(zooms[0].scaleX, 1.5, 0.02);
    EXPECT_NEAR(zooms[0].scaleY, 1.5, 0.02);
    EXPECT_NEAR(zooms[0].stagePoint.x, 410, 1.5);
    EXPECT_EQ(zooms[1].phase, GesturePhase::End);
    EXPECT_EQ(of(EventType::Rotate).size(), 2u);
}

TEST_F(HostFixture, TheBackKeyEndsTheAppUnlessSuppressedAndMenuDoesNothing) {
    key(SDLK_APPLICATION);
    steps();
    ASSERT_EQ(of(EventType::KeyDown).size(), 1u);
    EXPECT_EQ(of(EventType::KeyDown)[0].key, Key::Menu);
    EXPECT_TRUE(host->step());  // still running

    conns.push_back(host->stage().root().on(EventType::KeyDown, [](Event& e) { e.preventDefault(); }));
    key(SDLK_ESCAPE);
    steps();
    EXPECT_TRUE(host->step());
    conns.pop_back();

    key(SDLK_AC_BACK);
    steps();
    EXPECT_FALSE(host->step());
    EXPECT_EQ(host->exitCode(), 0);
}

TEST_F(HostFixture, ExitEndsTheLoopAfterTheCurrentEventWithItsCode) {
    int pressesAfter = 0;
    conns.push_back(host->stage().root().on(EventType::Press, [&](Event&) {
        ++pressesAfter;
        host->exit(3);
    }));
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 1, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    steps(5);
    EXPECT_FALSE(host->step());
    EXPECT_EQ(host->exitCode(), 3);
    EXPECT_EQ(pressesAfter, 1);  // nothing after the event that asked to end
    EXPECT_TRUE(of(EventType::Release).empty());
}

}  // namespace
}  // namespace tinta::sdl
