// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/picture_node.h"
#include "engine/shape_node.h"
#include "engine/stage.h"
#include "tests/engine/alloc_counter.h"

namespace tinta {
namespace {

// The parent takes ownership; the returned pointer is only borrowed and is valid until the node is
// removed and destroyed. It keeps the ShapeNode type, so callers can go on to set its size.
ShapeNode* addBox(Node& parent, std::string name, double x, double y, double w, double h) {
    auto s = std::make_unique<ShapeNode>();
    s->setName(std::move(name));
    s->setSize(w, h);
    s->setPosition(x, y);
    return parent.add(std::move(s));
}

// A plain node without a shape of its own, owned by the parent in the same way. In these tests it
// is hit through the boxes placed inside it.
Node* addGroup(Node& parent, std::string name, double x = 0, double y = 0) {
    auto n = std::make_unique<Node>();
    n->setName(std::move(name));
    n->setPosition(x, y);
    return parent.addChild(std::move(n));
}

// Accepts null, so a miss can be compared and printed like any other name.
std::string nameOf(const Node* n) { return n ? n->name() : "(none)"; }

// Keeps a log of "type:currentTarget<target" lines.
struct EventLog {
    std::vector<std::string> lines;
    // Holds the connections for as long as the log lives.
    std::vector<Connection> keep;
    // The handler keeps the address of this log and the bare tag pointer, so the log must stay
    // where it is while events are sent and the tag should be a literal.
    void listen(Node& n, EventType t, const char* tag) {
        keep.push_back(n.on(t, [this, tag](Event& e) {
            lines.push_back(std::string(tag) + ":" + nameOf(e.currentTarget) + "<" + nameOf(e.target));
        }));
    }
};

TEST(StageDispatch, BubblesFromTargetToRootWithCurrentTarget) {
    Stage stage;
    Node* panel = addGroup(stage.root(), "panel", 100, 100);
    ShapeNode* button = addBox(*panel, "button", 10, 10, 50, 20);
    EventLog log;
    // The cast gives all entries of the list one type, which the loop needs to deduce it.
    for (Node* n : {static_cast<Node*>(button), panel, &stage.root()}) log.listen(*n, EventType::Press, "press");

    // The panel's offset adds to the button's, so the button covers 110 to 160 across and 110 to
    // 130 down.
    stage.pointerDown({115, 115});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"press:button<button", "press:panel<button", "press:stage<button"}));

    // Nothing hit: the root is the target and hears it alone.
    log.lines.clear();
    stage.pointerDown({5, 5});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"press:stage<stage"}));

    // Stopping propagation keeps it from the ancestors above.
    log.lines.clear();
    // The panel's logging handler was registered before this one and still runs. Only the
    // ancestors beyond the panel lose the event, which is why the stage line is gone below.
    Connection stop = panel->on(EventType::Press, [](Event& e) { e.stopPropagation(); });
    stage.pointerDown({115, 115});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"press:button<button", "press:panel<button"}));
}

struct TapCase {
    const char* what;
    Point press, release;
    std::vector<std::string> expected;
};

TEST(StageDispatch, TapNeedsPressAndReleaseOnTheSameNode) {
    // A release over nothing goes to the root, which has no listener here, so those lists are
    // empty. In the first case both release lines come before the first tap line: the release
    // finishes bubbling before the tap starts.
    const TapCase cases[] = {
        {"same node", {10, 10}, {20, 15}, {"release:a<a", "release:row<a", "tap:a<a", "tap:row<a"}},
        {"press a, release b", {10, 10}, {110, 10}, {"release:b<b", "release:row<b"}},
        {"press a, release on nothing", {10, 10}, {500, 500}, {}},
        {"press on nothing, release on nothing", {500, 500}, {600, 600}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        Node* row = addGroup(stage.root(), "row");
        ShapeNode* a = addBox(*row, "a", 0, 0, 50, 50);
        ShapeNode* b = addBox(*row, "b", 100, 0, 50, 50);
        EventLog log;
        for (Node* n : {static_cast<Node*>(a), static_cast<Node*>(b), row}) {
            log.listen(*n, EventType::Release, "release");
            log.listen(*n, EventType::Tap, "tap");
        }
        stage.pointerDown(c.press);
        stage.pointerUp(c.release);
        EXPECT_EQ(log.lines, c.expected);
        // The pointer counts as up even when the release landed on nothing.
        EXPECT_FALSE(stage.pointerIsDown());
    }
}

TEST(StageDispatch, TapNeedsTheSameLivingNode) {
    Stage stage;
    ShapeNode* a = addBox(stage.root(), "a", 0, 0, 50, 50);
    int taps = 0;
    Connection c = stage.root().on(EventType::Tap, [&](Event&) { ++taps; });
    stage.pointerDown({10, 10});
    // Replaced by a new node in the same place between press and release.
    stage.root().removeChild(a);
    addBox(stage.root(), "a", 0, 0, 50, 50);
    stage.pointerUp({10, 10});
    EXPECT_EQ(taps, 0);
}

// A picture whose left half is transparent.
ArtPtr halfClearArt() {
    auto px = PixelBuffer::create(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) px->row(y)[x] = x < 10 ? 0 : argb(255, 200, 10, 10);
    // The art takes over the pixel buffer; pixels of 0 have no alpha and must not be hit.
    return Art::fromPixels(std::move(px));
}

struct HitCase {
    Point p;
    const char* expected;
};

TEST(StageHitTest, FindsTheTopMostNodeWhoseShapeIsHit) {
    Stage stage;
    Node& root = stage.root();
    // The floor lies under nearly every other node, so a point that passes through them shows up
    // as "floor" and not as a miss.
    addBox(root, "floor", 0, 0, 720, 300);
    addBox(root, "over", 50, 0, 50, 50);  // above floor
    ShapeNode* hidden = addBox(root, "hidden", 0, 0, 40, 40);
    hidden->setVisible(false);
    addBox(*hidden, "insideHidden", 0, 0, 40, 40);
    ShapeNode* deaf = addBox(root, "deaf", 200, 0, 40, 40);
    deaf->setMouseEnabled(false);
    Node* button = addGroup(root, "button", 300, 0);
    button->setMouseChildren(false);
    // The extra level makes the target climb from the label past its parent to the button, not
    // just one step.
    Node* face = addGroup(*button, "face");
    addBox(*face, "label", 0, 0, 40, 40);
    Node* turned = addGroup(root, "turnedHolder", 400, 0);
    turned->setRotation(90);  // its 60x20 box now covers x 380..400, y 0..60
    addBox(*turned, "turned", 0, 0, 60, 20);
    auto pic = std::make_unique<PictureNode>(halfClearArt());
    pic->setName("pic");
    pic->setPosition(500, 0);
    // The 20x10 art now covers 500 to 540 across. Its clear half ends at 520, so 505 misses and
    // 535 hits.
    pic->setScale(2);
    root.addChild(std::move(pic));
    // A strip masked by a viewport that shows x 600..650 only.
    ShapeNode* viewport = addBox(root, "viewport", 600, 0, 50, 50);
    // The item spans 560 to 720, but the viewport leaves only 600 to 650 of it to be hit.
    Node* strip = addGroup(root, "strip", 560, 0);
    addBox(*strip, "item", 0, 0, 160, 50);
    strip->setMask(viewport);
    // Lies at negative coordinates, to show that the hit test follows the nodes and is not cut off
    // at the stage's origin.
    addBox(root, "offStage", -100, -100, 10, 10);

    // The point (700, 400) is below the floor, which ends at 300. hitTest answers null there,
    // while a press at such a point is sent to the root.
    const HitCase cases[] = {
        {{10, 100}, "floor"},
        {{60, 10}, "over"},         // the later sibling is on top
        {{10, 10}, "floor"},        // hidden subtrees are skipped with their children
        {{210, 10}, "floor"},       // a node that ignores the mouse lets the one below be hit
        {{310, 10}, "button"},      // mouseChildren = false makes the button the target
        {{390, 50}, "turned"},      // rotation
        {{410, 10}, "floor"},       // where the box was before turning
        {{505, 5}, "floor"},        // transparent half of the picture
        {{535, 5}, "pic"},          // opaque half, scaled by 2
        {{570, 10}, "floor"},       // strip outside its mask
        {{620, 10}, "item"},        // strip inside its mask; the mask is not hit itself
        {{680, 10}, "floor"},
        {{700, 400}, "(none)"},
        {{-95, -95}, "offStage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(nameOf(stage.hitTest(c.p)), c.expected);
    }
}

// With two nested nodes that both claim their children's hits, the one nearer the root becomes the
// target.
TEST(StageHitTest, OutermostNodeWithoutMouseChildrenWins) {
    Stage stage;
    Node* outer = addGroup(stage.root(), "outer");
    outer->setMouseChildren(false);
    Node* inner = addGroup(*outer, "inner");
    inner->setMouseChildren(false);
    addBox(*inner, "leaf", 0, 0, 10, 10);
    EXPECT_EQ(nameOf(stage.hitTest({5, 5})), "outer");
    // A button that ignores the mouse altogether is passed through.
    outer->setMouseEnabled(false);
    // The inner node and the leaf are still enabled, but the outer one no longer takes hits on
    // their behalf, so nothing is found.
    EXPECT_EQ(stage.hitTest({5, 5}), nullptr);
}

TEST(StageDrag, KeepsThePressOffsetInTheParentsCoordinates) {
    Stage stage;
    Node* parent = addGroup(stage.root(), "parent", 100, 0);
    parent->setScale(2);
    ShapeNode* knob = addBox(*parent, "knob", 10, 10, 20, 20);  // on stage at 120..160
    stage.pointerDown({130, 30});                               // 5 units right of its origin
    // The press is remembered as an offset in the parent's units: (130 - 120) / 2 = 5 across and
    // (30 - 20) / 2 = 5 down.
    stage.startDrag(knob);
    EXPECT_EQ(stage.dragged(), knob);
    // In the parent's units the pointer is at ((150 - 100) / 2, 60 / 2) = (25, 30). Less the
    // offset of 5 on both axes, that gives 20 and 25.
    stage.pointerMove({150, 60});
    EXPECT_DOUBLE_EQ(knob->x(), 20);  // moved 20 stage units = 10 parent units
    EXPECT_DOUBLE_EQ(knob->y(), 25);
    stage.stopDrag();
    // The pointer is still down, so only the stopped drag keeps the knob in place.
    stage.pointerMove({300, 300});
    EXPECT_DOUBLE_EQ(knob->x(), 20);
}

TEST(StageDrag, FollowsOnlyWhileThePointerIsDown) {
    Stage stage;
    ShapeNode* knob = addBox(stage.root(), "knob", 100, 100, 40, 40);
    stage.pointerDown({110, 110});
    stage.startDrag(knob);
    // Lifting the pointer pauses the drag but does not end it; stopDrag is never called in this
    // test.
    stage.pointerUp({110, 110});
    // A hovering mouse is no touch: the node waits for the next press.
    stage.pointerMove({300, 400});
    EXPECT_DOUBLE_EQ(knob->x(), 100);
    EXPECT_DOUBLE_EQ(knob->y(), 100);
    // This press is far from the knob and still resumes the drag. The offset stays (10, 10), so a
    // pointer at (310, 405) puts the knob at (300, 395).
    stage.pointerDown({300, 400});
    stage.pointerMove({310, 405});
    EXPECT_DOUBLE_EQ(knob->x(), 300);  // the first press's offset, from the new touch
    EXPECT_DOUBLE_EQ(knob->y(), 395);
}

TEST(StageDrag, StaysInsideItsBounds) {
    Stage stage;
    ShapeNode* knob = addBox(stage.root(), "knob", 100, 0, 40, 56);
    stage.pointerDown({110, 10});
    // The rectangle is x, y, width and height, and it limits the knob's position, not its edges: x
    // may run from 20 to 870, while a height of 0 pins y to 0.
    stage.startDrag(knob, Rect{20, 0, 850, 0});
    struct Step {
        Point to;
        double x;
    } steps[] = {{{200, 10}, 190}, {{2000, 50}, 870}, {{-50, -30}, 20}, {{500, 10}, 490}};
    // The press offset is 10, so 200 gives 190, while 2000 and -50 are held at 870 and 20. The
    // last step gives 490, which shows that hitting a limit does not change the offset.
    for (auto& s : steps) {
        stage.pointerMove(s.to);
        EXPECT_DOUBLE_EQ(knob->x(), s.x);
        EXPECT_DOUBLE_EQ(knob->y(), 0);
    }
}

TEST(StageDrag, PointerOutReachesADraggedKnobWhenTheFingerLeavesIt) {
    Stage stage;
    Node* slider = addGroup(stage.root(), "slider", 0, 200);
    addBox(*slider, "track", 0, 0, 890, 56);
    ShapeNode* knob = addBox(*slider, "knob", 425, 0, 40, 56);
    std::vector<std::string> outs;
    // The drag starts from inside the press's own handler, so the stage must already know this
    // press's position: 430 - 425 leaves an offset of 5.
    Connection press = knob->on(EventType::Press, [&](Event&) { stage.startDrag(knob, Rect{0, 0, 850, 0}); });
    Connection out = knob->on(EventType::PointerOut, [&](Event& e) {
        outs.push_back(nameOf(e.target));
        // Ends the drag while the stage is still handling the move that caused this event.
        stage.stopDrag();
    });
    // If the event bubbled, the knob's event would also arrive here and "slider" would be logged
    // twice.
    Connection sliderOut = slider->on(EventType::PointerOut, [&](Event&) { outs.push_back("slider"); });

    stage.pointerDown({430, 220});
    stage.pointerMove({500, 225});  // along the track: the knob follows and stays under the finger
    EXPECT_DOUBLE_EQ(knob->x(), 495);
    EXPECT_TRUE(outs.empty());
    // The slider starts at y 200 and is 56 high, so 240 is still on it and the finger has not
    // left.
    stage.pointerMove({510, 240});
    EXPECT_DOUBLE_EQ(knob->x(), 505);
    EXPECT_TRUE(outs.empty());
    stage.pointerMove({520, 300});  // below the slider: the knob hears it (not bubbled), then slider
    EXPECT_EQ(outs, (std::vector<std::string>{"knob", "slider"}));
    EXPECT_EQ(stage.dragged(), nullptr);
    EXPECT_DOUBLE_EQ(knob->x(), 515);  // the drag applied first, then the knob let go
    stage.pointerMove({600, 320});
    EXPECT_DOUBLE_EQ(knob->x(), 515);
    // The finger has already left both nodes, so moving on outside them sends nothing more.
    EXPECT_EQ(outs.size(), 2u);
}

TEST(StageGestures, GoToTheNodeUnderTheCentreAndBubble) {
    Stage stage;
    Node* holder = addGroup(stage.root(), "holder");
    addBox(*holder, "photo", 0, 0, 100, 100);
    std::vector<std::string> seen;
    // Listens on the holder, so the gesture aimed at the photo has to bubble one level up to be
    // seen.
    Connection z = holder->on(EventType::Zoom, [&](Event& e) {
        seen.push_back("zoom " + nameOf(e.target) + " " + std::to_string(e.scaleX) + " " + std::to_string(e.scaleY) +
                       (e.phase == GesturePhase::Begin ? " begin" : ""));
    });
    Connection r = stage.root().on(EventType::Rotate, [&](Event& e) {
        seen.push_back("rotate " + nameOf(e.target) + " " + std::to_string(e.rotation) +
                       (e.phase == GesturePhase::End ? " end" : ""));
    });
    // Both scales travel in one event. std::to_string prints six decimals, which is why 1.5 is
    // expected as 1.500000.
    stage.zoomGesture({50, 50}, 1.5, 1.25, GesturePhase::Begin);
    stage.rotateGesture({50, 50}, -12.5, GesturePhase::End);
    // Nothing lies at this point, so the root itself becomes the target.
    stage.rotateGesture({500, 500}, 3, GesturePhase::Update);
    EXPECT_EQ(seen, (std::vector<std::string>{"zoom photo 1.500000 1.250000 begin", "rotate photo -12.500000 end",
                                              "rotate stage 3.000000"}));
}

TEST(StageKeys, GoToTheRootOnlyAndRunAKeyedHandlerOnce) {
    struct Shell {
        int backs = 0;
        void checkKeypress(Event& e) {
            if (e.key == Key::Back) {
                ++backs;
                e.preventDefault();
            }
        }
    } shell;
    Stage stage;
    // The child covers the place where a touch would land, yet keys are not sent by position and
    // it must hear none.
    ShapeNode* child = addBox(stage.root(), "child", 0, 0, 720, 1280);
    int childHeard = 0;
    Connection c = child->on(EventType::KeyDown, [&](Event&) { ++childHeard; });
    // All three registrations name the same object and the same method, so they count as one
    // handler: a single Back raises the counter to 1 and not to 3.
    std::vector<Connection> entries;
    for (int visit = 0; visit < 3; ++visit)  // the menu registers on every entry
        entries.push_back(stage.root().on(EventType::KeyDown, &shell, &Shell::checkKeypress));
    // The result tells whether a handler called preventDefault. The shell does so for Back alone,
    // hence false for Menu.
    EXPECT_TRUE(stage.keyDown(Key::Back));
    EXPECT_EQ(shell.backs, 1);
    EXPECT_FALSE(stage.keyDown(Key::Menu));
    EXPECT_EQ(shell.backs, 1);
    EXPECT_EQ(childHeard, 0);
}

TEST(StageTick, ReachesEveryListeningNodeVisibleOrNot) {
    Stage stage;
    Node* screen = addGroup(stage.root(), "screen");
    Node* hidden = addGroup(*screen, "hidden");
    hidden->setVisible(false);
    Node* deep = addGroup(*addGroup(*hidden, "a"), "deep");
    Node* quiet = addGroup(*screen, "quiet");
    // Fifty nodes without a listener stand beside the listening ones and must not disturb the
    // order or the count.
    for (int i = 0; i < 50; ++i) addBox(*quiet, "q" + std::to_string(i), i, 0, 1, 1);
    std::vector<std::string> ticks;
    Connection t1 = deep->on(EventType::Tick, [&](Event&) { ticks.push_back("deep"); });
    Connection t2 = screen->on(EventType::Tick, [&](Event&) { ticks.push_back("screen"); });
    stage.tick();
    // A node ticks before its descendants, although the deeper one was registered first.
    EXPECT_EQ(ticks, (std::vector<std::string>{"screen", "deep"}));

    // The listening branch moves elsewhere in the tree and keeps ticking; a branch taken off
    // the stage does not.
    ticks.clear();
    // The branch is off the stage but still alive in this variable, and the connection to its deep
    // node stays in place. That lets it tick again once it is added elsewhere.
    auto branch = hidden->removeChild(hidden->child("a"));
    stage.tick();
    EXPECT_EQ(ticks, (std::vector<std::string>{"screen"}));
    quiet->addChild(std::move(branch));
    ticks.clear();
    stage.tick();
    EXPECT_EQ(ticks, (std::vector<std::string>{"screen", "deep"}));

    ticks.clear();
    t2.disconnect();
    stage.tick();
    EXPECT_EQ(ticks, (std::vector<std::string>{"deep"}));
    ticks.clear();
    t1.disconnect();
    stage.tick();
    EXPECT_TRUE(ticks.empty());
    // Registering again after pruning still reaches the node.
    Connection t3 = deep->on(EventType::Tick, [&](Event&) { ticks.push_back("deep again"); });
    stage.tick();
    EXPECT_EQ(ticks, (std::vector<std::string>{"deep again"}));
}

TEST(StageTick, HandlersMayDestroyOtherTickingNodes) {
    Stage stage;
    Node* a = addGroup(stage.root(), "a");
    Node* b = addGroup(stage.root(), "b");
    int bTicks = 0, added = 0;
    Connection bc = b->on(EventType::Tick, [&](Event&) { ++bTicks; });
    std::vector<Connection> extra;
    Connection ac = a->on(EventType::Tick, [&](Event&) {
        // Node a comes first in the tree, so b is destroyed before its turn in the same tick and
        // its handler must not run. On the second tick b is already gone, hence the check for
        // null.
        if (Node* victim = stage.root().child("b")) stage.root().removeChild(victim);
        // A node added during the tick waits for the next one.
        Node* n = addGroup(stage.root(), "new");
        extra.push_back(n->on(EventType::Tick, [&](Event&) { ++added; }));
    });
    stage.tick();
    EXPECT_EQ(bTicks, 0);
    EXPECT_EQ(added, 0);
    stage.tick();
    // The node from the first tick now runs. The handler of a adds another one during this tick,
    // which waits in turn, so the count is 1 and not 2.
    EXPECT_EQ(added, 1);
}

TEST(StageTick, AnIdleFrameAllocatesNothing) {
    Stage stage;
    Node* screen = addGroup(stage.root(), "screen");
    for (int i = 0; i < 20; ++i) addBox(*addGroup(*screen, "g" + std::to_string(i)), "b", 0, 0, 5, 5);
    int sum = 0;
    Connection t1 = screen->on(EventType::Tick, [&](Event&) { ++sum; });
    Connection t2 = screen->childAt(7)->on(EventType::Tick, [&](Event&) { ++sum; });
    Connection t3 = stage.root().on(EventType::Tick, [&](Event&) { ++sum; });
    // The first tick may allocate working space that later ones use again, so it is kept out of
    // the counted stretch.
    stage.tick();  // warms the scratch space
    stage.markDrawn();
    using namespace testing_support;
    allocations = 0;
    // Counting is on only around the ticks and the redraw query; building the tree and the checks
    // themselves may allocate.
    countAllocations = true;
    for (int i = 0; i < 10; ++i) stage.tick();
    bool redraw = stage.needsRedraw();
    countAllocations = false;
    EXPECT_EQ(allocations.load(), 0);
    // Three listeners over eleven ticks, the warm-up included, make 33. This proves that the
    // counted ticks did real work.
    EXPECT_EQ(sum, 33);
    EXPECT_FALSE(redraw);
}

TEST(StageRedraw, FollowsChangesAnywhereInTheTree) {
    Stage stage;
    Node* holder = addGroup(stage.root(), "holder");
    ShapeNode* photo = addBox(*holder, "photo", 0, 0, 10, 10);
    photo->setFilters({BlurFilter{4, 4, 2}});
    EXPECT_TRUE(stage.needsRedraw());
    stage.markDrawn();
    EXPECT_FALSE(stage.needsRedraw());
    // An equal list must not count as a change, or code that sets its filters on every frame would
    // cause a redraw each time.
    photo->setFilters({BlurFilter{4, 4, 2}});  // replaced by an equal list every frame
    EXPECT_FALSE(stage.needsRedraw());
    photo->setX(1);
    EXPECT_TRUE(stage.needsRedraw());
    stage.markDrawn();
    stage.root().setX(5);
    EXPECT_TRUE(stage.needsRedraw());
    stage.markDrawn();
    ShapeNode* mask = addBox(*holder, "mask", 0, 0, 5, 5);
    photo->setMask(mask);
    // Adding the box and setting it as a mask are changes too. Marking them drawn leaves the new
    // size as the only possible cause of the next redraw.
    stage.markDrawn();
    mask->setSize(6, 6);
    EXPECT_TRUE(stage.needsRedraw());
}

TEST(StageReentry, HandlersMayTearDownWhatIsBeingDispatched) {
    Stage stage;
    Node* screen = addGroup(stage.root(), "screen");
    Node* panel = addGroup(*screen, "panel");
    ShapeNode* button = addBox(*panel, "button", 0, 0, 50, 50);
    ShapeNode* other = addBox(*panel, "other", 60, 0, 50, 50);
    std::vector<std::string> log;
    Connection otherTap = other->on(EventType::Tap, [&](Event&) { log.push_back("other"); });
    Connection tap = button->on(EventType::Tap, [&](Event&) {
        log.push_back("button");
        // The returned owner is dropped, so the panel and both boxes are destroyed while the
        // button's tap is still being sent.
        screen->removeChild(panel);  // the button, its parent and its sibling all go
    });
    // Registered on the button after the handler that destroys it, so it must be skipped: its node
    // is gone by then.
    Connection after = button->on(EventType::Tap, [&](Event&) { log.push_back("after"); });
    // The screen survives and is still on the tap's path, so it must hear the event with the dead
    // nodes below it left out.
    Connection screenTap = screen->on(EventType::Tap, [&](Event& e) {
        log.push_back("screen");
        EXPECT_EQ(e.currentTarget, screen);
    });
    stage.pointerDown({10, 10});
    stage.pointerMove({12, 12});
    stage.pointerUp({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"button", "screen"}));
    // Destroying a node disconnects its listeners, and a connection held outside can tell.
    EXPECT_FALSE(otherTap.connected());
    // The stage kept no pointer to the dead nodes.
    stage.pointerMove({20, 20});
    stage.pointerDown({10, 10});
    stage.pointerUp({10, 10});
    EXPECT_EQ(log.size(), 2u);  // nothing is left there but the stage itself
}

TEST(StageReentry, DraggedNodeMayBeDestroyed) {
    Stage stage;
    ShapeNode* n = addBox(stage.root(), "n", 0, 0, 10, 10);
    stage.pointerDown({5, 5});
    stage.startDrag(n);
    // Destroys the node in mid-drag, without a call to stopDrag. The next move must not touch it,
    // and dragged then gives null.
    stage.root().removeAllChildren();
    stage.pointerMove({50, 50});
    EXPECT_EQ(stage.dragged(), nullptr);
}

}  // namespace
}  // namespace tinta
