// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/gestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tinta::sdl {
namespace {

using K = InputAction::Kind;

std::vector<InputAction> only(const std::vector<InputAction>& all, K kind) {
    std::vector<InputAction> out;
    for (auto& a : all)
        if (a.kind == kind) out.push_back(a);
    return out;
}

TEST(GestureRecognizer, OneFingerIsThePointer) {
    GestureRecognizer g;
    g.fingerDown(7, {100, 200});
    g.fingerMove(7, {110, 205});
    g.fingerUp(7, {120, 210});
    auto a = g.take();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].kind, K::PointerDown);
    EXPECT_EQ(a[0].point, (Point{100, 200}));
    EXPECT_EQ(a[1].kind, K::PointerMove);
    EXPECT_EQ(a[1].point, (Point{110, 205}));
    EXPECT_EQ(a[2].kind, K::PointerUp);
    EXPECT_EQ(a[2].point, (Point{120, 210}));
}

TEST(GestureRecognizer, MouseEventsMadeFromTouchesAreDropped) {
    GestureRecognizer g;
    g.fingerDown(1, {50, 60});
    g.mouseDown({50, 60}, /*fromTouch=*/true);
    g.mouseMove({55, 60}, true);
    g.fingerMove(1, {55, 60});
    g.mouseUp({55, 60}, true);
    g.fingerUp(1, {55, 60});
    auto a = g.take();
    ASSERT_EQ(a.size(), 3u);  // one down, one move, one up: no duplicates
    EXPECT_EQ(a[0].kind, K::PointerDown);
    EXPECT_EQ(a[1].kind, K::PointerMove);
    EXPECT_EQ(a[2].kind, K::PointerUp);
}

TEST(GestureRecognizer, RealMouseIsThePointer) {
    GestureRecognizer g;
    g.mouseMove({1, 2}, false);
    g.mouseDown({3, 4}, false);
    g.mouseUp({5, 6}, false);
    g.mouseUp({5, 6}, false);  // a release without a press (e.g. pressed outside the window)
    auto a = g.take();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].kind, K::PointerMove);
    EXPECT_EQ(a[1].kind, K::PointerDown);
    EXPECT_EQ(a[2].kind, K::PointerUp);
}

struct PinchCase {
    const char* what;
    Point a0, b0;  // fingers at the start
    Point a1, b1;  // after the second finger moved
    double scaleX, scaleY, degrees;
};

class PinchTest : public ::testing::TestWithParam<PinchCase> {};

TEST_P(PinchTest, FactorsAndDegreesOfOneMove) {
    const PinchCase& c = GetParam();
    GestureRecognizer g;
    g.fingerDown(1, c.a0);
    g.fingerDown(2, c.b0);
    g.take();
    // Move the first finger, then the second, as separate events.
    g.fingerMove(1, c.a1);
    g.fingerMove(2, c.b1);
    auto a = g.take();
    auto zooms = only(a, K::Zoom), turns = only(a, K::Rotate);
    ASSERT_FALSE(zooms.empty()) << c.what;
    ASSERT_EQ(zooms.size(), turns.size()) << c.what;
    // Per-event factors multiply up to the whole change; per-event degrees add up to it.
    double sx = 1, sy = 1, deg = 0;
    for (auto& z : zooms) {
        sx *= z.scaleX;
        sy *= z.scaleY;
    }
    for (auto& r : turns) deg += r.degrees;
    EXPECT_NEAR(sx, c.scaleX, 1e-9) << c.what;
    EXPECT_NEAR(sy, c.scaleY, 1e-9) << c.what;
    EXPECT_NEAR(deg, c.degrees, 1e-9) << c.what;
    EXPECT_EQ(zooms.front().phase, GesturePhase::Begin) << c.what;
    for (size_t i = 1; i < zooms.size(); ++i) EXPECT_EQ(zooms[i].phase, GesturePhase::Update) << c.what;
    // The centre is the fingers' midpoint at the last event.
    EXPECT_EQ(zooms.back().point, (Point{(c.a1.x + c.b1.x) / 2, (c.a1.y + c.b1.y) / 2})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinchTest,
    ::testing::Values(
        // Diagonal spread: both spans double.
        PinchCase{"spread", {300, 500}, {400, 600}, {250, 450}, {450, 650}, 2, 2, 0},
        // Wider only: the distance grows from 100*sqrt(2) to 100*sqrt(10), and the pair turns.
        PinchCase{"wider", {300, 500}, {400, 600}, {200, 500}, {500, 600}, std::sqrt(5.0), std::sqrt(5.0),
                  std::atan2(100, 300) * 180 / M_PI - 45},
        // Fingers level (no vertical span at all): still one factor for both axes.
        PinchCase{"level", {300, 600}, {400, 600}, {250, 600}, {450, 600}, 2, 2, 0},
        // A quarter turn clockwise on screen (y down) about the centre, no change of distance.
        PinchCase{"turn", {300, 600}, {400, 600}, {350, 550}, {350, 650}, 1, 1, 90},
        // Across the +-180 seam: -170 to 170 degrees is a turn of -20, not +340.
        PinchCase{"seam", {400, 600}, {400 - 100 * std::cos(10 * M_PI / 180), 600 - 100 * std::sin(10 * M_PI / 180)},
                  {400, 600}, {400 - 100 * std::cos(10 * M_PI / 180), 600 + 100 * std::sin(10 * M_PI / 180)},
                  1, 1, -20}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(GestureRecognizer, PinchEndsWhenAFingerLifts) {
    GestureRecognizer g;
    g.fingerDown(1, {300, 600});
    g.fingerDown(2, {400, 600});
    g.fingerMove(2, {500, 600});
    g.take();
    g.fingerUp(2, {500, 600});
    auto a = g.take();
    auto zooms = only(a, K::Zoom), turns = only(a, K::Rotate);
    ASSERT_EQ(zooms.size(), 1u);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(zooms[0].phase, GesturePhase::End);
    EXPECT_EQ(zooms[0].scaleX, 1);
    EXPECT_EQ(zooms[0].scaleY, 1);
    EXPECT_EQ(turns[0].phase, GesturePhase::End);
    EXPECT_EQ(turns[0].degrees, 0);
    // The first finger is still the pointer.
    g.fingerMove(1, {310, 600});
    a = g.take();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].kind, K::PointerMove);
}

TEST(GestureRecognizer, TwoFingersThatDoNotMoveMakeNoGesture) {
    GestureRecognizer g;
    g.fingerDown(1, {300, 600});
    g.fingerDown(2, {400, 600});
    g.fingerUp(2, {400, 600});
    g.fingerUp(1, {300, 600});
    auto a = g.take();
    EXPECT_TRUE(only(a, K::Zoom).empty());
    EXPECT_TRUE(only(a, K::Rotate).empty());
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].kind, K::PointerDown);
    EXPECT_EQ(a[1].kind, K::PointerUp);
}

TEST(GestureRecognizer, LiftingThePointerFingerEndsThePointerButNotThePinchUntilItsPairBreaks) {
    GestureRecognizer g;
    g.fingerDown(1, {300, 600});
    g.fingerDown(2, {400, 600});
    g.fingerMove(2, {450, 600});
    g.take();
    g.fingerUp(1, {300, 600});
    auto a = g.take();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].kind, K::Zoom);
    EXPECT_EQ(a[0].phase, GesturePhase::End);
    EXPECT_EQ(a[1].kind, K::Rotate);
    EXPECT_EQ(a[2].kind, K::PointerUp);
    // The finger left behind does not become a new pointer.
    g.fingerMove(2, {460, 600});
    EXPECT_TRUE(g.take().empty());
}

TEST(GestureRecognizer, WheelGesturesBeginUpdateAndEndAfterAPause) {
    GestureRecognizer g;
    using M = GestureRecognizer::WheelMode;
    g.wheel({200, 300}, 1, M::Zoom, 1000);
    g.wheel({200, 300}, 2, M::Zoom, 1050);
    g.poll(1100);  // not yet
    auto a = g.take();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].phase, GesturePhase::Begin);
    EXPECT_NEAR(a[0].scaleX, GestureRecognizer::kWheelZoomStep, 1e-12);
    EXPECT_EQ(a[0].scaleX, a[0].scaleY);
    EXPECT_EQ(a[1].phase, GesturePhase::Update);
    EXPECT_NEAR(a[1].scaleY, std::pow(GestureRecognizer::kWheelZoomStep, 2), 1e-12);
    EXPECT_EQ(a[1].point, (Point{200, 300}));
    EXPECT_TRUE(g.wheelPending());
    g.poll(1050 + GestureRecognizer::kWheelEndMs);
    a = g.take();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].kind, K::Zoom);
    EXPECT_EQ(a[0].phase, GesturePhase::End);
    EXPECT_EQ(a[0].scaleX, 1);
    EXPECT_FALSE(g.wheelPending());

    // Turning down the wheel turns anticlockwise; switching to zoom ends the turn first.
    g.wheel({10, 20}, -1, M::Rotate, 2000);
    g.wheel({10, 20}, 1, M::Zoom, 2010);
    a = g.take();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].kind, K::Rotate);
    EXPECT_EQ(a[0].phase, GesturePhase::Begin);
    EXPECT_EQ(a[0].degrees, -GestureRecognizer::kWheelRotateStep);
    EXPECT_EQ(a[1].kind, K::Rotate);
    EXPECT_EQ(a[1].phase, GesturePhase::End);
    EXPECT_EQ(a[2].kind, K::Zoom);
    EXPECT_EQ(a[2].phase, GesturePhase::Begin);
}

// A touchpad's fingers lie on the pad, not on the window: one resting finger presses nothing
// (the pad moves the mouse itself), and two pinch and turn at the mouse pointer.
TEST(GestureRecognizer, TouchpadFingersPinchAndTurnAtTheMousePointerAndNeverPress) {
    GestureRecognizer g;
    g.mouseMove({360, 700}, false);
    g.take();
    g.padDown(1, {0.2, 0.5});
    g.padMove(1, {0.25, 0.5});
    EXPECT_TRUE(g.take().empty());
    g.padDown(2, {0.4, 0.5});
    g.padMove(2, {0.65, 0.5});  // the pair's distance from 0.15 to 0.4 of the pad
    g.padMove(2, {0.25, 0.9});  // a quarter turn clockwise about the first finger, same distance
    g.padUp(1, {0.25, 0.5});
    g.padUp(2, {0.25, 0.9});
    auto a = g.take();
    EXPECT_TRUE(only(a, K::PointerDown).empty());
    EXPECT_TRUE(only(a, K::PointerMove).empty());
    EXPECT_TRUE(only(a, K::PointerUp).empty());
    auto zooms = only(a, K::Zoom), turns = only(a, K::Rotate);
    ASSERT_EQ(zooms.size(), 3u);
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(zooms[0].phase, GesturePhase::Begin);
    EXPECT_NEAR(zooms[0].scaleX, 0.4 / 0.15, 1e-9);
    EXPECT_EQ(zooms[0].scaleY, zooms[0].scaleX);
    EXPECT_NEAR(zooms[1].scaleX, 1, 1e-9);
    EXPECT_NEAR(turns[1].degrees, 90, 1e-9);
    EXPECT_EQ(zooms[2].phase, GesturePhase::End);
    EXPECT_EQ(turns[2].phase, GesturePhase::End);
    for (const InputAction& z : a) EXPECT_EQ(z.point, (Point{360, 700}));
}

}  // namespace
}  // namespace tinta::sdl
