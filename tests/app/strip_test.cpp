// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/kinetic_strip.h"
#include "engine/shape_node.h"
#include "engine/stage.h"

namespace tinta::app {
namespace {

// A stage with one box at (0, 900) holding the strip (one item rect per `items`, laid out
// along the axis from the strip's origin) and its viewport mask at the box's origin.
struct Rig {
    Stage stage{720, 1280};
    Node* box = nullptr;
    Node* strip = nullptr;
    ShapeNode* mask = nullptr;
    std::vector<ShapeNode*> items;
    std::unique_ptr<KineticStrip> kinetic;
    int hookRuns = 0;
    bool vertical = false;

    // The strip is `length` long along its axis, drawn at `scale`, with `n` equal items.
    Rig(std::unique_ptr<KineticStrip> k, std::string dir, double length, double viewport, int n = 1,
        double scale = 1.0)
        : kinetic(std::move(k)) {
        box = stage.root().addChild(std::make_unique<Node>());
        box->setPosition(0, 100);
        auto s = std::make_unique<Node>();
        s->setName("strip");
        strip = box->addChild(std::move(s));
        auto m = std::make_unique<ShapeNode>();
        m->setName("mask");
        mask = box->add(std::move(m));
        kinetic->bind(*strip, *mask, std::move(dir), [this] { ++hookRuns; });
        vertical = kinetic->vertical();
        const double across = 100;
        const double itemLen = length / scale / n;
        for (int i = 0; i < n; ++i) {
            auto item = std::make_unique<ShapeNode>();
            item->setName("item" + std::to_string(i));
            if (vertical) {
                item->setSize(across, itemLen);
                item->setPosition(0, i * itemLen);
            } else {
                item->setSize(itemLen, across);
                item->setPosition(i * itemLen, 0);
            }
            items.push_back(strip->add(std::move(item)));
        }
        strip->setScale(scale);
        if (vertical)
            mask->setSize(across, viewport);
        else
            mask->setSize(viewport, across);
    }

    double pos() const { return vertical ? strip->y() : strip->x(); }
    void place(double p) { vertical ? strip->setY(p) : strip->setX(p); }
    // A stage point at `along` on the strip's axis and the middle of the strip across it.
    Point at(double along) const { return vertical ? Point{50, 100 + along} : Point{along, 150}; }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) stage.tick();
    }
};

struct Copy {
    const char* label;
    bool twoB;
    const char* dir;
};

void PrintTo(const Copy& c, std::ostream* os) { *os << c.label << " (" << c.dir << ")"; }

std::unique_ptr<KineticStrip> make(const Copy& c) {
    if (c.twoB) return std::make_unique<KineticStrip2B>();
    return std::make_unique<KineticStrip>();
}

class StripCopies : public ::testing::TestWithParam<Copy> {};

// L = 1000, V = 600, resting at -200; the finger presses at 100 and moves to 90, 80, 70,
// one move per tick with the tick first; then it lets go.
TEST_P(StripCopies, WorkedExampleTickByTick) {
    Rig rig(make(GetParam()), GetParam().dir, 1000, 600);
    rig.place(-200);
    rig.stage.pointerDown(rig.at(100));
    ASSERT_TRUE(rig.kinetic->_mouseDown);

    const double movedTo[] = {90, 80, 70};
    const double posAfterMove[] = {-210, -220, -230};
    const double velAfterMove[] = {-4, -6, -7};
    for (int i = 0; i < 3; ++i) {
        rig.stage.tick();
        rig.stage.pointerMove(rig.at(movedTo[i]));
        EXPECT_NEAR(rig.pos(), posAfterMove[i], 1e-9) << "move " << i;
        EXPECT_NEAR(rig.kinetic->_velocity, velAfterMove[i], 1e-9) << "move " << i;
    }
    rig.stage.pointerUp(rig.at(70));
    EXPECT_FALSE(rig.kinetic->_mouseDown);

    const double vel[] = {-6.51, -6.0543, -5.630499};
    const double pos[] = {-236.51, -242.5643, -248.194799};
    for (int i = 0; i < 3; ++i) {
        rig.stage.tick();
        EXPECT_NEAR(rig.kinetic->_velocity, vel[i], 1e-9) << "tick " << i;
        EXPECT_NEAR(rig.pos(), pos[i], 1e-9) << "tick " << i;
    }
}

struct SpringCase {
    const char* label;
    double length, viewport, start, scale;
    double expected[3];
};

TEST_P(StripCopies, SpringExamples) {
    const SpringCase cases[] = {
        {"trailing edge inside", 1000, 600, -450, 1.0, {-446, -442.32, -438.9344}},
        {"trailing edge inside, strip drawn at half size", 1000, 600, -450, 0.5, {-446, -442.32, -438.9344}},
        {"short strip pushed back", 300, 600, -50, 1.0, {-46, -42.32, -38.9344}},
        {"long strip pulled forward", 1000, 600, 40, 1.0, {36.8, 33.856, 31.14752}},
        {"short strip pulled forward", 300, 600, 40, 1.0, {36.8, 33.856, 31.14752}},
        {"exactly as long, pulled forward", 600, 600, 40, 1.0, {36.8, 33.856, 31.14752}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig(make(GetParam()), GetParam().dir, c.length, c.viewport, 4, c.scale);
        rig.place(c.start);
        for (double want : c.expected) {
            rig.stage.tick();
            EXPECT_NEAR(rig.pos(), want, 1e-9);
        }
    }
}

TEST_P(StripCopies, ExactlyAsLongHasNoSpring) {
    Rig rig(make(GetParam()), GetParam().dir, 600, 600);
    rig.place(-100);
    rig.ticks(50);
    EXPECT_DOUBLE_EQ(rig.pos(), -100);

    // Flung further back: it glides by the decaying velocity alone and stays where it stops.
    rig.kinetic->_velocity = -5;
    double p = -100, v = -5;
    for (int i = 0; i < 5; ++i) {
        v *= 0.93;
        p += v;
        rig.stage.tick();
        EXPECT_NEAR(rig.pos(), p, 1e-9);
    }
    rig.ticks(2000);
    const double stopped = rig.pos();
    EXPECT_NEAR(stopped, -100 - 5 * 0.93 / 0.07, 0.2);
    rig.ticks(100);
    EXPECT_EQ(rig.pos(), stopped);
}

struct SettleCase {
    const char* label;
    double length, start, velocity, rest;
};

TEST_P(StripCopies, SettlesAtItsRestPosition) {
    const SettleCase cases[] = {
        {"short strip from behind", 300, -80, 0, 0},
        {"short strip from ahead", 300, 80, 0, 0},
        {"short strip flung back", 300, 0, -30, 0},
        {"short strip flung forward", 300, 0, 30, 0},
        {"long strip flung too far back", 1000, -300, -40, -400},
        {"long strip flung too far forward", 1000, -100, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig(make(GetParam()), GetParam().dir, c.length, 600);
        rig.place(c.start);
        rig.kinetic->_velocity = c.velocity;
        rig.ticks(600);
        EXPECT_DOUBLE_EQ(rig.pos(), c.rest);
        EXPECT_EQ(rig.kinetic->_velocity, 0);
        // At rest the strip changes nothing any more.
        rig.stage.markDrawn();
        rig.ticks(10);
        EXPECT_FALSE(rig.stage.needsRedraw());
    }
}

TEST_P(StripCopies, FollowsTheFingerPastEitherEndWhilePressed) {
    Rig rig(make(GetParam()), GetParam().dir, 1000, 600);
    rig.stage.pointerDown(rig.at(300));
    rig.stage.pointerMove(rig.at(500));
    rig.ticks(20);
    EXPECT_DOUBLE_EQ(rig.pos(), 200);
    rig.stage.pointerMove(rig.at(-500));
    rig.ticks(20);
    EXPECT_DOUBLE_EQ(rig.pos(), -800);
    rig.stage.pointerUp(rig.at(-500));
    rig.stage.tick();
    EXPECT_GT(rig.pos(), -800);  // the spring acts from the first tick after the release
}

TEST_P(StripCopies, PressStopsTheGlideAndHalvesItsVelocity) {
    Rig rig(make(GetParam()), GetParam().dir, 2000, 600);
    rig.place(-500);
    rig.kinetic->_velocity = -20;
    rig.stage.pointerDown(rig.at(200));
    rig.ticks(3);
    EXPECT_DOUBLE_EQ(rig.pos(), -500);
    rig.stage.pointerUp(rig.at(200));
    rig.stage.tick();
    EXPECT_NEAR(rig.kinetic->_velocity, -20 * 0.125 * 0.93, 1e-12);
    EXPECT_NEAR(rig.pos(), -500 - 20 * 0.125 * 0.93, 1e-12);
}

TEST_P(StripCopies, PressWhilePressedRunsTheHookWithoutReanchoring) {
    Rig rig(make(GetParam()), GetParam().dir, 1000, 600);
    rig.place(-200);
    rig.stage.pointerDown(rig.at(100));
    rig.stage.pointerMove(rig.at(90));
    EXPECT_EQ(rig.hookRuns, 1);

    Event again;
    again.type = EventType::Press;
    again.stagePoint = rig.at(40);
    rig.kinetic->on_mouse_down(again);
    EXPECT_EQ(rig.hookRuns, 2);
    EXPECT_TRUE(rig.kinetic->_mouseDown);

    rig.stage.pointerMove(rig.at(80));
    EXPECT_DOUBLE_EQ(rig.pos(), -220);                        // still anchored at the first press
    EXPECT_NEAR(rig.kinetic->_velocity, -4 - 4, 1e-12);       // travel since the last move, not the new press
    rig.stage.pointerUp(rig.at(80));
    EXPECT_FALSE(rig.kinetic->_mouseDown);
}

TEST_P(StripCopies, ReleaseAnywhereEndsTheDrag) {
    struct Case {
        const char* label;
        Point release;
    };
    const Case cases[] = {
        {"on the strip", {-1, -1}},
        {"outside the viewport, on another node", {600, 40}},
        {"on empty stage", {700, 1250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig(make(GetParam()), GetParam().dir, 1000, 600);
        auto other = std::make_unique<ShapeNode>();
        other->setSize(120, 80);
        other->setPosition(560, 0);
        rig.stage.root().addChild(std::move(other));
        rig.place(-200);
        rig.stage.pointerDown(rig.at(100));
        rig.stage.pointerMove(rig.at(60));
        const Point up = c.release.x < 0 ? rig.at(60) : c.release;
        rig.stage.pointerMove(up);
        rig.stage.pointerUp(up);
        EXPECT_FALSE(rig.kinetic->_mouseDown);
        const double v = rig.kinetic->_velocity;
        const double p = rig.pos();
        rig.stage.pointerMove(rig.at(400));  // moves after the release do not drag
        EXPECT_EQ(rig.pos(), p);
        EXPECT_EQ(rig.kinetic->_velocity, v);
    }
}

// A press that moves more than the touch slop (16 stage units, in any direction) from where
// it began is a scroll and taps nothing, even when it is released over the item it began on;
// a tap whose finger trembles within the slop still taps.
TEST_P(StripCopies, AScrollTapsNothingAndJitterStillTaps) {
    struct Case {
        const char* label;
        std::vector<Point> moves;  // (along, across) from the press, in stage units
        bool taps;
    };
    const Case cases[] = {
        {"still", {}, true},
        {"jitter within the slop", {{6, -5}, {-9, 7}, {3, 2}}, true},
        {"up to the slop exactly", {{16, 0}, {0, 0}}, true},
        {"past the slop and back onto the item", {{17, 0}, {0, 0}}, false},
        {"past the slop across the strip", {{0, 12}, {0, 17}, {0, 0}}, false},
        {"a flick along the strip, which keeps the item under the finger",
         {{20, 0}, {60, 0}, {120, 0}, {180, 0}, {230, 0}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig(make(GetParam()), GetParam().dir, 1000, 600, 10);
        int taps[10] = {};
        std::vector<Connection> conns;
        for (int i = 0; i < 10; ++i)
            conns.push_back(rig.items[i]->on(EventType::Tap, [&taps, i](Event&) { ++taps[i]; }));
        auto point = [&](Point m) {
            Point p = rig.at(150 + m.x);  // item 1 (items are 100 long)
            (rig.vertical ? p.x : p.y) += m.y;
            return p;
        };
        Point last = point({0, 0});
        rig.stage.pointerDown(last);
        for (Point m : c.moves) {
            rig.stage.tick();
            last = point(m);
            rig.stage.pointerMove(last);
        }
        rig.stage.pointerUp(last);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(taps[i], i == 1 && c.taps ? 1 : 0) << "item " << i;
        EXPECT_FALSE(rig.kinetic->_mouseDown);
        // The next press starts afresh: a plain tap taps.
        rig.stage.pointerDown(rig.at(rig.pos() + 250));
        rig.stage.pointerUp(rig.at(rig.pos() + 250));
        EXPECT_EQ(taps[2], 1);
    }
}

// The strip follows the finger one to one on screen inside a scaled parent (the finger is
// measured in the parent's units), and its glide goes as far on screen as in an unscaled one.
TEST_P(StripCopies, InsideAScaledParentItMovesWithTheFingerOnScreen) {
    Rig plain(make(GetParam()), GetParam().dir, 1000, 600);
    Rig scaled(make(GetParam()), GetParam().dir, 2000, 1200);
    scaled.box->setScale(0.5);  // shown 1000 long over a viewport of 600, as the plain one
    plain.place(-200);
    scaled.place(-400);
    auto onScreen = [](Rig& r) {
        Point o = r.strip->localToGlobal({0, 0});
        return r.vertical ? o.y - 100 : o.x;
    };
    auto finger = [](Rig& r, double along) { return r.vertical ? Point{20, 100 + along} : Point{along, 120}; };
    for (Rig* r : {&plain, &scaled}) r->stage.pointerDown(finger(*r, 100));
    for (double a : {90.0, 80.0, 70.0, 0.0}) {
        for (Rig* r : {&plain, &scaled}) {
            r->stage.tick();
            r->stage.pointerMove(finger(*r, a));
        }
        EXPECT_NEAR(onScreen(scaled), onScreen(plain), 1e-9) << "finger at " << a;
    }
    EXPECT_NEAR(onScreen(scaled), -300, 1e-9);  // 100 units of finger, 100 units on screen
    for (Rig* r : {&plain, &scaled}) r->stage.pointerUp(finger(*r, 0));
    // Alike tick by tick, but for where each comes to rest, within a hundredth of its units.
    for (int t = 0; t < 200; ++t) {
        plain.ticks(1);
        scaled.ticks(1);
        ASSERT_NEAR(onScreen(scaled), onScreen(plain), 0.02) << "tick " << t;
    }
}

TEST_P(StripCopies, RebindingResetsTheFields) {
    Rig rig(make(GetParam()), GetParam().dir, 1000, 600);
    rig.stage.pointerDown(rig.at(100));
    rig.stage.pointerMove(rig.at(50));
    rig.kinetic->bind(*rig.strip, *rig.mask, GetParam().dir);
    EXPECT_FALSE(rig.kinetic->_mouseDown);
    EXPECT_EQ(rig.kinetic->_velocity, 0);
    EXPECT_EQ(rig.kinetic->DECAY, 0.93);
    EXPECT_EQ(rig.kinetic->MOUSE_DOWN_DECAY, 0.5);
    EXPECT_EQ(rig.kinetic->SPEED_SPRINGNESS, 0.4);
    EXPECT_EQ(rig.kinetic->BOUNCING_SPRINGESS, 0.08);
    EXPECT_EQ(rig.strip->mask(), rig.mask);
    const double p = rig.pos();
    rig.stage.pointerMove(rig.at(0));  // the old drag's stage listeners are gone
    EXPECT_EQ(rig.pos(), p);
}

INSTANTIATE_TEST_SUITE_P(Directions, StripCopies,
                         ::testing::Values(Copy{"horizontal", false, "horz"}, Copy{"vertical", false, "vert"},
                                           Copy{"colourEffectHorizontal", true, "HORZ2B"},
                                           Copy{"colourEffectVertical", true, "VERT2B"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(StripDirection, EachCopyIsVerticalOnlyForItsOwnValue) {
    struct Case {
        bool twoB;
        const char* dir;
        bool vertical;
    };
    const Case cases[] = {
        {false, "vert", true},  {false, "horz", false}, {false, "VERT2B", false}, {false, "", false},
        {true, "VERT2B", true}, {true, "HORZ2B", false}, {true, "vert", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.twoB ? "2B " : "") + c.dir);
        Rig rig(c.twoB ? std::make_unique<KineticStrip2B>() : std::make_unique<KineticStrip>(), c.dir, 1000, 600);
        // Drag diagonally: only the strip's own axis follows the finger.
        rig.stage.pointerDown({50, 150});
        rig.stage.pointerMove({80, 190});
        EXPECT_DOUBLE_EQ(rig.strip->x(), c.vertical ? 0 : 30);
        EXPECT_DOUBLE_EQ(rig.strip->y(), c.vertical ? 40 : 0);
        rig.stage.pointerUp({80, 190});
    }
}

TEST(StripDirection, TheColourEffectCopyUsesItsOwnNamesForTheSameFields) {
    KineticStrip2B k;
    Stage stage;
    Node* strip = stage.root().addChild(std::make_unique<Node>());
    Node* mask = stage.root().addChild(std::make_unique<ShapeNode>());
    k.bind(*strip, *mask, "HORZ2B");
    k.setdir2B("VERT2B");
    EXPECT_TRUE(k.vertical());
    EXPECT_EQ(k.faja2B, strip);
    EXPECT_EQ(k.mascara2B, mask);
    EXPECT_EQ(k.DECAY2B, 0.93);
    EXPECT_EQ(k.BOUNCING_SPRINGESS2B, 0.08);
}

}  // namespace
}  // namespace tinta::app
