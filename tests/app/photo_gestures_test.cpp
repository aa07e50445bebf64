// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/photo_gestures.h"
#include "engine/shape_node.h"
#include "engine/stage.h"

namespace tinta::app {
namespace {

// Checks how pinches, turns, drags and rotate buttons move a photo holder on a small hand-built
// stage. Rig builds the node tree, attaches PhotoGestures to it and counts the drag hooks; each
// test then feeds pointer or gesture events to the stage and reads the holder's position, scale
// and rotation. A press inside the listener starts a drag and runs the hook, and the release runs
// the undo, even when a finished turn has stopped the movement in between. The add helpers hand
// ownership to the parent and return a plain pointer that stays valid while the node is in the
// tree.
ShapeNode* addBox(Node& parent, std::string name, double x, double y, double w, double h) {
    auto s = std::make_unique<ShapeNode>();
    s->setName(std::move(name));
    s->setSize(w, h);
    s->setPosition(x, y);
    return parent.add(std::move(s));
}

Node* addGroup(Node& parent, std::string name, double x, double y) {
    auto n = std::make_unique<Node>();
    n->setName(std::move(name));
    n->setPosition(x, y);
    return parent.addChild(std::move(n));
}

// Takes the middle of the node's local bounds and only then converts it to stage coordinates, so
// the point stays right when a parent is moved, scaled or turned.
Point centre(const Node& n) {
    Rect b = n.contentBounds();
    return n.localToGlobal({b.x + b.w / 2, b.y + b.h / 2});
}

// The nesting every user has: PRE > PRECONTENEDOR > CENTRADO > the two photo layers, a pro
// button lying inside PRECONTENEDOR above the holder, a strip below it and a bar of rotate
// buttons above it, outside PRECONTENEDOR.
struct Rig {
    Stage stage{720, 1280};
    Node* PRECONTENEDOR = nullptr;
    Node* CENTRADO = nullptr;
    ShapeNode* L3 = nullptr;
    ShapeNode* L4 = nullptr;
    ShapeNode* pro = nullptr;
    ShapeNode* strip = nullptr;
    Node* bar = nullptr;
    int hooks = 0, undos = 0;
    // Held in an optional because the gestures can only be built once the nodes exist. Being the
    // last member, it is destroyed before the stage it was built on.
    std::optional<PhotoGestures> gestures;

    explicit Rig(double maxScale = 5, bool buttons = true) {
        // In stage coordinates the listener covers x 60 to 660 and y 200 to 800, and the holder's
        // origin lies at (360, 500). The fixed points used in the tests depend on these numbers.
        Node* pre = addGroup(stage.root(), "PRE", 0, 200);
        PRECONTENEDOR = addBox(*pre, "PRECONTENEDOR", 60, 0, 600, 600);
        CENTRADO = addGroup(*PRECONTENEDOR, "CENTRADO", 300, 300);
        // The layers run from -100 to 100 around the holder's origin, so their centre stays put
        // when the holder is scaled or turned.
        L3 = addBox(*CENTRADO, "CONTENEDORL3", -100, -100, 200, 200);
        L4 = addBox(*CENTRADO, "CONTENEDORL4", -100, -100, 200, 200);
        pro = addBox(*PRECONTENEDOR, "pro", 500, 500, 80, 80);
        strip = addBox(stage.root(), "strip", 0, 1000, 720, 120);
        bar = addGroup(stage.root(), "bar", 0, 0);
        double x = 20;
        // The names come from the table in PhotoGestures, so the bar holds a node for each row.
        // Boxes 100 wide at steps of 120 leave gaps of 20, and a tap at one centre cannot hit its
        // neighbour.
        for (const auto& b : PhotoGestures::kRotateButtons) {
            addBox(*bar, std::string(b.node), x, 40, 100, 100);
            x += 120;
        }
        PhotoGesturesConfig c;
        c.listener = PRECONTENEDOR;
        c.holder = CENTRADO;
        c.maxScale = maxScale;
        // The hooks capture this, so a Rig has to stay where it was constructed. Hiding L4 makes
        // the hook's effect visible as well as counted.
        c.dragHook = [this] {
            ++hooks;
            L4->setVisible(false);
        };
        c.dragUndo = [this] {
            ++undos;
            L4->setVisible(true);
        };
        // A null bar stands for a user without rotate buttons; the buttons are still on the stage
        // but are not handed to the gestures.
        c.rotateButtonsIn = buttons ? bar : nullptr;
        gestures.emplace(stage, std::move(c));
    }

    Point at(const char* name) { return centre(*stage.root().find(name)); }
    void tap(const char* name) {
        stage.pointerDown(at(name));
        stage.pointerUp(at(name));
    }
    // Only the Update carries an angle, so the holder turns by exactly that many degrees, while
    // the End is still delivered and can stop a drag.
    void turn(Point p, double degrees) {
        stage.rotateGesture(p, 0, GesturePhase::Begin);
        stage.rotateGesture(p, degrees, GesturePhase::Update);
        stage.rotateGesture(p, 0, GesturePhase::End);
    }
};

struct PinchCase {
    const char* what;
    double maxScale, start, fx, fy, expected;
};

TEST(PhotoGesturesPinch, ScalesBothAxesByTheMeanAndClampsAfterMultiplying) {
    // Each row is start times the mean of fx and fy, then limited to 0.5 up to maxScale. Factors
    // 1.5 and 0.7 have a mean of 1.1, so 2.0 becomes 2.2; 4.8 times 1.1 is 5.28 and is held at 5.
    // The last row shows that a holder at the limit can shrink again at once.
    const PinchCase cases[] = {
        {"inside the bounds", 5, 1.0, 1.5, 1.5, 1.5},
        {"unequal factors: their mean on both axes", 5, 2.0, 1.5, 0.7, 2.2},
        {"unequal factors that cancel out", 5, 1.0, 1.6, 0.4, 1.0},
        {"4.8 to 5.28 stays at 5", 5, 4.8, 1.1, 1.1, 5.0},
        {"the special-effect bound is 4", 4, 3.8, 1.1, 1.1, 4.0},
        {"4.8 is allowed under a bound of 5", 5, 4.0, 1.2, 1.2, 4.8},
        {"0.55 to 0.44 stays at 0.5", 5, 0.55, 0.8, 0.8, 0.5},
        {"back from the maximum", 5, 5.0, 0.5, 0.5, 2.5},
    };
    for (const PinchCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.maxScale);
        rig.CENTRADO->setScale(c.start);
        rig.stage.zoomGesture(rig.at("CONTENEDORL3"), c.fx, c.fy, GesturePhase::Update);
        EXPECT_NEAR(rig.CENTRADO->scaleX(), c.expected, 1e-9);
        EXPECT_EQ(rig.CENTRADO->scaleY(), rig.CENTRADO->scaleX());
        // About the holder's own origin: it does not move.
        EXPECT_EQ(rig.CENTRADO->x(), 300);
        EXPECT_EQ(rig.CENTRADO->y(), 300);
    }
}

TEST(PhotoGesturesPinch, EveryPhaseOfTheGestureCountsAndOnlyInsideTheListener) {
    Rig rig;
    Point p = rig.at("CONTENEDORL3");
    rig.stage.zoomGesture(p, 1.2, 1.2, GesturePhase::Begin);
    rig.stage.zoomGesture(p, 1.5, 1.5, GesturePhase::Update);
    rig.stage.zoomGesture(p, 2.0, 2.0, GesturePhase::End);
    // The factors of all three phases multiply: 1.2 * 1.5 * 2.0 = 3.6.
    EXPECT_NEAR(rig.CENTRADO->scaleX(), 3.6, 1e-9);
    // Landing on the pro button inside the listener counts; on the strip it does not.
    rig.stage.zoomGesture(rig.at("pro"), 0.5, 0.5, GesturePhase::Update);
    EXPECT_NEAR(rig.CENTRADO->scaleX(), 1.8, 1e-9);
    rig.stage.zoomGesture(rig.at("strip"), 2.0, 2.0, GesturePhase::Update);
    rig.stage.rotateGesture(rig.at("strip"), 30, GesturePhase::Update);
    EXPECT_NEAR(rig.CENTRADO->scaleX(), 1.8, 1e-9);
    EXPECT_EQ(rig.CENTRADO->rotation(), 0);
}

// Brings a rotation into 0 to 360. fmod keeps the sign of its first argument, so -45 stays -45 and
// needs 360 added to become 315, while 405 becomes 45.
double turnOf(const Node& n) {
    double r = std::fmod(n.rotation(), 360);
    return r < 0 ? r + 360 : r;
}

TEST(PhotoGesturesButtons, EachTapTurnsTheHolderBy45AsItsRowSays) {
    // ROTARCW and ROTARCCW2 add 45 degrees, ROTARCCW and ROTARCW2 take 45 away, so the pair ending
    // in 2 turns against its names. In the last row 45 + 45 - 45 leaves 45, and eight taps of
    // ROTARCW make a full circle.
    struct Case {
        std::vector<const char*> taps;
        double expected;  // modulo 360
    } cases[] = {
        {{"ROTARCW"}, 45},
        {{"ROTARCCW"}, 315},
        {{"ROTARCW2"}, 315},
        {{"ROTARCCW2"}, 45},
        {{"ROTARCW", "ROTARCW", "ROTARCW", "ROTARCW", "ROTARCW", "ROTARCW", "ROTARCW", "ROTARCW"}, 0},
        {{"ROTARCW", "ROTARCW2"}, 0},
        {{"ROTARCCW", "ROTARCCW2"}, 0},
        {{"ROTARCW", "ROTARCCW2", "ROTARCCW"}, 45},
    };
    for (const Case& c : cases) {
        Rig rig;
        // A scale other than 1 would show a button that resets the scale along with the turn.
        rig.CENTRADO->setScale(1.5);
        for (const char* b : c.taps) rig.tap(b);
        std::string seq;
        for (const char* b : c.taps) seq += std::string(b) + " ";
        SCOPED_TRACE(seq);
        EXPECT_NEAR(turnOf(*rig.CENTRADO), c.expected, 1e-9);
        // Nothing else changes: no snapping, no move, no scale, no drag.
        EXPECT_EQ(rig.CENTRADO->scaleX(), 1.5);
        EXPECT_EQ(rig.CENTRADO->x(), 300);
        EXPECT_FALSE(rig.gestures->dragging());
    }
}

TEST(PhotoGesturesButtons, AUserWithoutButtonsIgnoresThem) {
    Rig rig(5, false);
    rig.tap("ROTARCW");
    EXPECT_EQ(rig.CENTRADO->rotation(), 0);
}

TEST(PhotoGesturesButtons, AMissingButtonIsAnAssetFault) {
    // The block runs in a child process and passes only if that process dies with ROTARCW2 in its
    // error output. The rig's own gestures are built while the button is still there, so the death
    // comes from building them again with the same config after its removal.
    EXPECT_DEATH(
        {
            Rig rig;
            Node* cw = rig.bar->find("ROTARCW2");
            rig.bar->removeChild(cw);
            PhotoGesturesConfig c = rig.gestures->config();
            PhotoGestures again(rig.stage, c);
        },
        "ROTARCW2");
}

TEST(PhotoGesturesDrag, KeepsTheFingersOffsetAndEndsAtTheReleaseWhereverItLands) {
    struct Case {
        const char* where;
        Point lift;
    };
    // The points are stage coordinates worked out from the rig: (360, 1060) is the strip's centre,
    // (70, 90) the first rotate button's, (600, 740) the pro button's, and (700, 700) lies to the
    // right of the listener's edge at 660.
    const Case cases[] = {
        {"over the strip", {360, 1060}},
        {"over a rotate button", {70, 90}},
        {"over the margin, on nothing", {700, 700}},
        {"over the listener's own pro button", {600, 740}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Rig rig;
        Point p = rig.at("CONTENEDORL3");
        p.x += 40;  // off the holder's origin: the origin must not jump to the finger
        rig.stage.pointerDown(p);
        EXPECT_TRUE(rig.gestures->dragging());
        EXPECT_EQ(rig.hooks, 1);
        EXPECT_FALSE(rig.L4->visible());
        // The holder moves by the finger's change, not to the finger: 300 + 30 and 300 - 20.
        rig.stage.pointerMove({p.x + 30, p.y - 20});
        EXPECT_DOUBLE_EQ(rig.CENTRADO->x(), 330);
        EXPECT_DOUBLE_EQ(rig.CENTRADO->y(), 280);

        rig.stage.pointerMove(c.lift);
        rig.stage.pointerUp(c.lift);
        EXPECT_FALSE(rig.gestures->dragging());
        EXPECT_EQ(rig.undos, 1);
        EXPECT_TRUE(rig.L4->visible());
        // Recorded after the release, so the later touches are compared with wherever this lift
        // left the photo.
        const double x = rig.CENTRADO->x(), y = rig.CENTRADO->y();

        // Later touches elsewhere never move the photo: a drag along the strip, a tap on a
        // rotate button (which turns it in place).
        rig.stage.pointerDown({10, 1100});
        rig.stage.pointerMove({200, 1050});
        rig.stage.pointerUp({200, 1050});
        rig.tap("ROTARCW");
        EXPECT_EQ(rig.CENTRADO->x(), x);
        EXPECT_EQ(rig.CENTRADO->y(), y);
        EXPECT_DOUBLE_EQ(rig.CENTRADO->rotation(), 45);
        EXPECT_EQ(rig.undos, 1) << "a release after no press on the photo undoes nothing more";
    }
}

// Ending the turn and releasing the finger are separate steps: the first stops the movement
// without running the undo, and the second runs it.
TEST(PhotoGesturesDrag, TheEndOfATurnStopsItAndLeavesTheOverlaysHidden) {
    Rig rig;
    Point p = rig.at("CONTENEDORL3");
    rig.stage.pointerDown(p);
    rig.turn(p, 20);
    EXPECT_FALSE(rig.gestures->dragging());
    EXPECT_DOUBLE_EQ(rig.CENTRADO->rotation(), 20);
    EXPECT_EQ(rig.undos, 0);
    EXPECT_FALSE(rig.L4->visible());
    rig.stage.pointerMove({p.x + 50, p.y + 50});
    // The finger is still down and moves by 50, yet the holder stays at its starting x because the
    // drag is over.
    EXPECT_EQ(rig.CENTRADO->x(), 300);
    // Hidden until the press's release, here over the strip.
    rig.stage.pointerUp(rig.at("strip"));
    EXPECT_EQ(rig.undos, 1);
    EXPECT_TRUE(rig.L4->visible());
}

TEST(PhotoGesturesDrag, ATurnThatHasNotEndedLeavesTheDragRunning) {
    Rig rig;
    Point p = rig.at("CONTENEDORL3");
    rig.stage.pointerDown(p);
    // Begin and Update both count, 10 + 5 = 15, and no End is sent, so the move below still shifts
    // the holder by 10.
    rig.stage.rotateGesture(p, 10, GesturePhase::Begin);
    rig.stage.rotateGesture(p, 5, GesturePhase::Update);
    rig.stage.zoomGesture(p, 2, 2, GesturePhase::Update);
    EXPECT_TRUE(rig.gestures->dragging());
    EXPECT_DOUBLE_EQ(rig.CENTRADO->rotation(), 15);
    EXPECT_DOUBLE_EQ(rig.CENTRADO->scaleX(), 2);
    rig.stage.pointerMove({p.x + 10, p.y});
    EXPECT_DOUBLE_EQ(rig.CENTRADO->x(), 310);
}

// The button gets its tap and the listener around it still sees the press, so both react to one
// touch.
TEST(PhotoGesturesDrag, APressOnAButtonInsideTheListenerStartsOneToo) {
    Rig rig;
    int proTaps = 0;
    Connection c = rig.pro->on(EventType::Tap, [&](Event&) { ++proTaps; });
    rig.tap("pro");
    EXPECT_EQ(proTaps, 1);
    EXPECT_EQ(rig.hooks, 1);
    EXPECT_EQ(rig.undos, 1);  // released over it: the drag ended at once
    // Pressed again without a release, to see the drag while it is running.
    rig.stage.pointerDown(rig.at("pro"));
    EXPECT_TRUE(rig.gestures->dragging());
}

// The turn acts on the holder alone, once, about its origin, whatever node it lands on.
TEST(PhotoGesturesTurn, TurnsTheHolderAloneWhereverItLands) {
    // The second point is inside the listener but outside the layers, which cover x 260 to 460 and
    // y 400 to 600.
    struct Case {
        const char* what;
        Point at;
    } cases[] = {
        {"on the photo", {360, 500}},
        {"on the listener beside the photo", {100, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.turn(c.at, 30);
        // Turns add up, 30 - 10 = 20. The zero rotations below show that neither the layers nor
        // the listener received the turn as well.
        rig.turn(c.at, -10);
        EXPECT_DOUBLE_EQ(rig.CENTRADO->rotation(), 20);
        EXPECT_DOUBLE_EQ(rig.L3->rotation(), 0);
        EXPECT_DOUBLE_EQ(rig.L4->rotation(), 0);
        EXPECT_DOUBLE_EQ(rig.PRECONTENEDOR->rotation(), 0);
        EXPECT_DOUBLE_EQ(rig.CENTRADO->x(), 300);
        EXPECT_DOUBLE_EQ(rig.CENTRADO->y(), 300);
    }
}

}  // namespace
}  // namespace tinta::app
