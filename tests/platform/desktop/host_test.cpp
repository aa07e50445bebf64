// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL host on SDL's offscreen driver: real SDL events in, stage events out.
#include "platform/sdl/host.h"
#include "platform/sdl/state_report.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/bitmap_node.h"
#include "engine/picture_node.h"
#include "engine/renderer/mip_chain.h"
#include "engine/shape_node.h"
#include "tests/fixtures.h"
#include "tests/platform/desktop/test_support.h"

namespace tinta::sdl {
namespace {

using desktop::testing::TempDir;

// A turn of the loop at rest waits for an event; the tests bound that wait.
constexpr int kTurnMs = 20;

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
        host->step(kTurnMs);  // the first frame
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
        for (int i = 0; i < n && host->step(kTurnMs); ++i) {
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

ArtPtr circleArt(int size) {
    std::string n = std::to_string(size);
    auto art = Art::fromSvg("<svg xmlns='http://www.w3.org/2000/svg' width='" + n + "' height='" + n +
                                "'><circle cx='" + std::to_string(size / 2) + "' cy='" + std::to_string(size / 2) +
                                "' r='" + std::to_string(size / 3) + "' fill='#c04020'/></svg>",
                            "circle.svg");
    return art.ok() ? art.value() : nullptr;
}

// A frame that draws the whole stage anew waits, unshown, for the art it shows while the loop
// runs on; a frame that changes a part of the stage is shown at once, its art following.
TEST_F(HostFixture, ANewViewIsShownOnceItsArtIsReadyAPartialChangeAtOnce) {
    Node& root = host->stage().root();
    // A screen's worth of change: a full-stage backing and a picture over it.
    auto* backing = root.add(std::make_unique<ShapeNode>());
    backing->setSize(720, 1280);
    backing->setStyle(ShapeStyle{.fill = 0xff2040a0u});
    auto* pic = root.add(std::make_unique<PictureNode>(circleArt(300)));
    pic->setPosition(200, 400);
    const uint64_t presented = host->framesPresented(), drawn = host->framesDrawn();
    ASSERT_TRUE(host->step(kTurnMs));
    EXPECT_GT(host->framesDrawn(), drawn);
    EXPECT_EQ(host->framesPresented(), presented) << "not shown while its art is on its way";
    EXPECT_TRUE(host->hasWork()) << "the loop keeps running while a view waits";
    for (int i = 0; i < 200 && host->framesPresented() == presented; ++i) ASSERT_TRUE(host->step(kTurnMs));
    EXPECT_EQ(host->framesPresented(), presented + 1);
    EXPECT_NE(pic->heldRaster, nullptr);
    EXPECT_EQ(host->art().outstanding(), 0u);

    // A small picture added to the shown view: its frame goes out before its art is ready.
    auto* small = root.add(std::make_unique<PictureNode>(circleArt(40)));
    small->setPosition(20, 20);
    ASSERT_TRUE(host->step(kTurnMs));
    EXPECT_EQ(host->framesPresented(), presented + 2);
}

// A screen left: once the view that follows is shown with its art, the parsed documents of the
// art it no longer shows are gone from every thread, and one of each piece it shows stays.
TEST_F(HostFixture, LeavingAScreenDropsTheParsedArtOfWhatIsNoLongerShown) {
    Node& root = host->stage().root();
    ArtPtr left = circleArt(300), menu = circleArt(200);
    Node* screen = root.add(std::make_unique<ShapeNode>());
    for (int i = 0; i < 6; ++i) {  // enough pictures that several workers parse the art
        Node* pic = screen->add(std::make_unique<PictureNode>(left));
        pic->setScale(1 + i * 0.1);
    }
    root.add(std::make_unique<PictureNode>(menu))->setPosition(50, 50);
    auto settled = [&] { return host->art().outstanding() == 0 && !host->hasWork(); };
    for (int i = 0; i < 300 && !settled(); ++i) ASSERT_TRUE(host->step(kTurnMs));
    ASSERT_GE(Art::handlesKept(left.get()), 1u);

    root.removeChild(screen);
    host->releaseMemory();
    auto released = [&] { return Art::handlesKept(left.get()) == 0; };
    for (int i = 0; i < 300 && !(settled() && released()); ++i) ASSERT_TRUE(host->step(kTurnMs));
    EXPECT_EQ(Art::handlesKept(left.get()), 0u);
    EXPECT_EQ(Art::handlesKept(menu.get()), 1u);
}

TEST_F(HostFixture, TheBackKeyEndsTheAppUnlessSuppressedAndMenuDoesNothing) {
    key(SDLK_APPLICATION);
    steps();
    ASSERT_EQ(of(EventType::KeyDown).size(), 1u);
    EXPECT_EQ(of(EventType::KeyDown)[0].key, Key::Menu);
    EXPECT_TRUE(host->step(kTurnMs));  // still running

    conns.push_back(host->stage().root().on(EventType::KeyDown, [](Event& e) { e.preventDefault(); }));
    key(SDLK_ESCAPE);
    steps();
    EXPECT_TRUE(host->step(kTurnMs));
    conns.pop_back();

    key(SDLK_AC_BACK);
    steps();
    EXPECT_FALSE(host->step(kTurnMs));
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
    EXPECT_FALSE(host->step(kTurnMs));
    EXPECT_EQ(host->exitCode(), 3);
    EXPECT_EQ(pressesAfter, 1);  // nothing after the event that asked to end
    EXPECT_TRUE(of(EventType::Release).empty());
}

// Turns until nothing is moving (a bounded number: the menu settles within a second).
bool settle(Host& host) {
    for (int i = 0; i < 120 && host.hasWork(); ++i) host.step(kTurnMs);
    return !host.hasWork();
}

TEST_F(HostFixture, RestsWhenNothingMovesAndTicksWhileAFingerIsDownOrSomethingMoves) {
    ASSERT_TRUE(settle(*host));
    // A finger held still: the tick keeps running (a strip measures the finger's speed by it).
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.9f);
    steps(2);
    EXPECT_TRUE(host->hasWork());
    finger(SDL_FINGERUP, 1, 0.5f, 0.9f);
    ASSERT_TRUE(settle(*host));

    // A tick listener that moves a node for ten ticks keeps the loop ticking until it stops.
    Node* n = host->stage().root().add(std::make_unique<Node>());
    int ticks = 0;
    conns.push_back(n->on(EventType::Tick, [&](Event&) {
        if (++ticks <= 10) n->setX(ticks);
    }));
    for (int i = 0; i < 200 && ticks < 10; ++i) {
        host->step(kTurnMs);
        if (ticks < 10) {
            ASSERT_TRUE(host->hasWork()) << "rested after " << ticks << " ticks";
        }
    }
    EXPECT_EQ(n->x(), 10);
    EXPECT_TRUE(settle(*host));
}

TEST_F(HostFixture, AtRestAnEventOrACompletionEndsTheWait) {
    ASSERT_TRUE(settle(*host));
    key(SDLK_APPLICATION);
    ASSERT_TRUE(host->step());  // no limit: returns because the key is there
    EXPECT_EQ(of(EventType::KeyDown).size(), 1u);

    ASSERT_TRUE(settle(*host));
    PixelBufferPtr image;
    bool completed = false;
    auto request = host->device().decoder().load({testing::fixture("photos/chelsea.png"), "chelsea.png"},
                                                 [&](const device::DecodeResult& r) {
                                                     completed = true;
                                                     image = r.image;
                                                     EXPECT_TRUE(r.ok()) << r.error;
                                                 });
    // The worker's completion wakes the sleeping loop (a generous limit only guards the test).
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50 && !completed; ++i) host->step(10000);
    ASSERT_TRUE(image);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    // The decoder's worker made the smaller sizes before handing the photo over.
    EXPECT_EQ(MipChain::of(*image).levelsBuilt(), MipChain::of(*image).maxLevel());
}

// What an outside test reads: the state written whole after the turns that changed it.
TEST_F(HostFixture, TheStateReportSaysWhatIsShownOnceItIsDrawn) {
    std::string screen = "menu";
    StateReport report(*host, [&] { return screen; });
    namespace fs = std::filesystem;
    const fs::path file = dir.path() / "state";
    auto read = [&] {
        std::map<std::string, std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            size_t space = line.find(' ');
            lines[line.substr(0, space)] = line.substr(space + 1);
        }
        return lines;
    };
    report.update();
    EXPECT_FALSE(fs::exists(file)) << "off unless a file is named";

    report.setPath(file);
    ASSERT_TRUE(settle(*host));
    report.update();
    auto at = read();
    EXPECT_GE(std::stoi(at["frame"]), 1) << "the first frame is drawn";
    EXPECT_EQ(at["screen"], "menu");
    EXPECT_EQ(at["photos"], "0");
    EXPECT_EQ(at["picker"], "closed");
    EXPECT_EQ(at["advert"], "none");
    EXPECT_EQ(at["busy"], "0");
    EXPECT_EQ(at["rest"], "1");

    // The picker over an empty gallery lists the sample photos; a photo shown is counted.
    screen = "ajustemanual";
    auto pick = host->device().gallery().pick([](const device::PickResult&) {});
    host->stage().root().addChild(std::make_unique<BitmapNode>(PixelBuffer::filled(8, 8, 0xff000000)));
    desktop::Picker& picker = host->overlay().picker();
    for (int i = 0; i < 500 && (picker.scanning() || !settle(*host)); ++i) host->step(kTurnMs);
    report.update();
    at = read();
    EXPECT_EQ(at["screen"], "ajustemanual");
    EXPECT_EQ(at["photos"], "1");
    EXPECT_EQ(at["picker"], "open " + std::to_string(picker.itemCount()));
    EXPECT_GT(picker.itemCount(), 0u);
}

}  // namespace
}  // namespace tinta::sdl
