// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/shape_node.h"

namespace tinta {
namespace {

// Checks the scene tree through small trees built from two helpers: a sized box that has content
// of its own and a plain group that has none. The tests go from lookup and child order to bounds
// and point conversion, then to version counters, listeners and controllers. A parent owns its
// children, so the raw pointers held by the tests stay good only while the node is in a tree or in
// a returned owner. The version tests share one pattern: read a counter after the setup, make one
// change, and compare.
std::unique_ptr<ShapeNode> box(std::string name, double w, double h, double x = 0, double y = 0) {
    auto s = std::make_unique<ShapeNode>();
    s->setName(std::move(name));
    s->setSize(w, h);
    s->setPosition(x, y);
    return s;
}

std::unique_ptr<Node> group(std::string name) {
    auto n = std::make_unique<Node>();
    n->setName(std::move(name));
    return n;
}

TEST(NodeTree, FindByPathOrShallowestName) {
    auto root = group("root");
    Node* a = root->addChild(group("a"));
    // addChild hands back the node just added, so the chain builds root/a/b/item, with this item
    // at depth 3.
    Node* deepItem = a->addChild(group("b"))->addChild(group("item"));
    Node* c = root->addChild(group("c"));
    Node* shallowItem = c->addChild(group("item"));

    EXPECT_EQ(root->find("item"), shallowItem);  // depth 2 beats depth 3, whatever the order
    EXPECT_EQ(root->find("a/b/item"), deepItem);
    EXPECT_EQ(root->find("b/item"), nullptr);  // a path names direct children only
    EXPECT_EQ(root->find("a/x"), nullptr);
    EXPECT_EQ(root->find("root"), nullptr);  // only descendants
    EXPECT_EQ(root->child("c"), c);
    // child() looks one level down only, whereas find() with the same name reaches the item under
    // c.
    EXPECT_EQ(root->child("item"), nullptr);
}

TEST(NodeTree, InsertMoveAndRemoveKeepOrder) {
    auto root = group("root");
    Node* a = root->addChild(group("a"));
    Node* b = root->addChild(group("b"));
    // Index 0 puts the new node in front of those already there, giving c, a, b.
    Node* c = root->addChildAt(group("c"), 0);
    auto names = [&] {
        std::string s;
        for (auto& ch : root->children()) s += ch->name();
        return s;
    };
    EXPECT_EQ(names(), "cab");
    // The index is the place the node has after the move: c goes from 0 to 2, the last of three,
    // and the others close up.
    root->setChildIndex(c, 2);
    EXPECT_EQ(names(), "abc");
    root->setChildIndex(b, 0);
    EXPECT_EQ(names(), "bac");
    EXPECT_EQ(root->indexOf(a), 1);
    // removeChild passes ownership to the caller; while `taken` holds the node, the raw pointer a
    // can still be used below.
    auto taken = root->removeChild(a);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(names(), "bc");
    EXPECT_TRUE(root->contains(c));
    EXPECT_FALSE(root->contains(a));
    // A removed node can be put back elsewhere.
    Node* into = c->addChild(std::move(taken));
    EXPECT_EQ(into->parent(), c);
    EXPECT_EQ(into->root(), root.get());
    // a now sits under c, so it is a grandchild of root; the call returns null and leaves it where
    // it is.
    EXPECT_EQ(root->removeChild(a), nullptr);  // not a direct child
}

// One transform put on a group holding a 100 by 50 box, with the size the group should then take
// up in its parent's axes.
struct BoundsCase {
    const char* what;
    double scaleX, scaleY, rotation;
    double width, height;
};

TEST(NodeGeometry, DisplayedSizeFollowsScaleAndRotation) {
    // Sine and cosine of 45 degrees. The turned box is 100 * r45 + 50 * r45 wide, about 106.07,
    // and just as high.
    const double r45 = std::sqrt(0.5);
    const BoundsCase cases[] = {
        {"plain", 1, 1, 0, 100, 50},
        {"scaled", 2, 3, 0, 200, 150},
        {"mirrored", -1, 1, 0, 100, 50},
        {"quarter turn", 1, 1, 90, 50, 100},
        {"eighth turn", 1, 1, 45, 150 * r45, 150 * r45},
        {"scaled then turned", 2, 1, 90, 50, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto n = group("n");
        n->addChild(box("r", 100, 50));
        // Scale acts before rotation: with 2, 1 and 90 degrees the box becomes 200 by 50, then 50
        // by 200. Turning first would give 100 by 100. A negative scale still yields a positive
        // size.
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        EXPECT_NEAR(n->displayedWidth(), c.width, 1e-9);
        EXPECT_NEAR(n->displayedHeight(), c.height, 1e-9);
    }
}

TEST(NodeGeometry, ContentBoundsTrackChangesDeepInside) {
    auto root = group("root");
    Node* holder = root->addChild(group("holder"));
    ShapeNode* a = holder->add(box("a", 10, 10, 0, 0));
    ShapeNode* b = holder->add(box("b", 10, 10, 30, 0));
    // The union runs from a's left edge at 0 to b's right edge at 40. This first call also fills
    // the remembered bounds that the later changes must make stale.
    EXPECT_EQ(root->contentBounds(), (Rect{0, 0, 40, 10}));
    // Each change below must reach the root's bounds, which are remembered between calls.
    b->setX(90);
    EXPECT_EQ(root->contentBounds(), (Rect{0, 0, 100, 10}));
    a->setSize(10, 60);
    EXPECT_EQ(root->contentBounds(), (Rect{0, 0, 100, 60}));
    b->setVisible(false);
    // With b hidden only a counts, so the width falls back from 100 to 10.
    EXPECT_EQ(root->contentBounds(), (Rect{0, 0, 10, 60}));
    holder->setScale(0.5);
    // The holder scales about its own origin: 10 by 60 becomes 5 by 30 with the corner still at
    // 0,0.
    EXPECT_EQ(root->contentBounds(), (Rect{0, 0, 5, 30}));
    holder->addChild(box("c", 10, 10, -20, -20));
    // In root's axes c covers -10 to -5 both ways and a reaches 5 across and 30 down, hence a
    // width of 15 and a height of 40.
    EXPECT_EQ(root->contentBounds(), (Rect{-10, -10, 15, 40}));
    // A mask is not drawn, so it takes no room.
    ShapeNode* m = holder->add(box("m", 500, 500));
    a->setMask(m);
    // Counted as content, m would cover 250 by 250 after the holder's scale, so unchanged bounds
    // show that it is left out.
    EXPECT_EQ(root->contentBounds(), (Rect{-10, -10, 15, 40}));
}

TEST(NodeGeometry, LocalAndGlobalPointsRoundTrip) {
    auto root = group("root");
    Node* p = root->addChild(group("p"));
    p->setPosition(100, 50);
    p->setRotation(90);
    Node* c = p->addChild(group("c"));
    c->setPosition(10, 0);
    c->setScale(2);
    Point g = c->localToGlobal({5, 0});
    // (5,0) scaled to (10,0), moved to (20,0), turned a quarter clockwise to (0,20), moved by p.
    EXPECT_NEAR(g.x, 100, 1e-9);
    EXPECT_NEAR(g.y, 70, 1e-9);
    // The way back undoes the outer node first: (100,70) is (20,0) inside p, then (10,0) once c's
    // position is taken off, then (5,0) after halving.
    Point back = c->globalToLocal(g);
    EXPECT_NEAR(back.x, 5, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

// Which versions a change bumps: the renderer's layer cache and the stage's redraw rely on it.
struct VersionCase {
    const char* what;
    // Makes a single change, given the three generations of a tree built afresh for the case.
    std::function<void(Node& parent, ShapeNode& child, ShapeNode& grandchild)> change;
    // Whether each counter must differ afterwards; false demands that it stays put. Position,
    // scale, visibility, alpha and blend mode count as the child's transform, so they leave its
    // own subtree version alone yet bump the parent's. Filters and content do the reverse on the
    // child.
    bool childSubtree, childTransform, parentSubtree;
};

TEST(NodeVersions, ChangesBumpExactlyWhatTheyAffect) {
    const VersionCase cases[] = {
        {"move the child", [](Node&, ShapeNode& c, ShapeNode&) { c.setX(5); }, false, true, true},
        {"scale the child", [](Node&, ShapeNode& c, ShapeNode&) { c.setScale(2); }, false, true, true},
        {"hide the child", [](Node&, ShapeNode& c, ShapeNode&) { c.setVisible(false); }, false, true, true},
        {"child alpha", [](Node&, ShapeNode& c, ShapeNode&) { c.setAlpha(30); }, false, true, true},
        {"child blend", [](Node&, ShapeNode& c, ShapeNode&) { c.setBlendMode(BlendMode::Screen); }, false, true, true},
        {"same position again", [](Node&, ShapeNode& c, ShapeNode&) { c.setPosition(1, 2); }, false, false, false},
        {"equal filter list", [](Node&, ShapeNode& c, ShapeNode&) { c.setFilters({BlurFilter{3, 3, 1}}); }, false, false, false},
        {"other filter list", [](Node&, ShapeNode& c, ShapeNode&) { c.setFilters({BlurFilter{3, 4, 1}}); }, true, false, true},
        {"clear filters", [](Node&, ShapeNode& c, ShapeNode&) { c.clearFilters(); }, true, false, true},
        {"child's own content", [](Node&, ShapeNode& c, ShapeNode&) { c.setSize(7, 7); }, true, false, true},
        {"equal shape style", [](Node&, ShapeNode& c, ShapeNode&) { c.setStyle(c.style()); }, false, false, false},
        {"move the grandchild", [](Node&, ShapeNode&, ShapeNode& g) { g.setY(9); }, true, false, true},
        {"grandchild content", [](Node&, ShapeNode&, ShapeNode& g) { g.setSize(1, 1); }, true, false, true},
        {"add to the child", [](Node&, ShapeNode& c, ShapeNode&) { c.addChild(group("x")); }, true, false, true},
        {"reorder the parent", [](Node& p, ShapeNode& c, ShapeNode&) { p.setChildIndex(&c, 1); }, false, false, true},
        {"move the parent", [](Node& p, ShapeNode&, ShapeNode&) { p.setX(3); }, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = group("parent");
        // The position 1, 2 is the one the "same position again" case sets, so that case must
        // change nothing.
        ShapeNode* child = parent->add(box("child", 10, 10, 1, 2));
        // Gives the reorder case a second place to move the child to; with one child, index 1
        // would not exist.
        parent->addChild(box("sibling", 5, 5));
        ShapeNode* grand = child->add(box("grand", 3, 3));
        // Matches the "equal filter list" case value for value, which shows that lists are
        // compared by content.
        child->setFilters({BlurFilter{3, 3, 1}});
        // Read after the setup, since adding the children and setting the filter bump the counters
        // too.
        uint64_t cs = child->subtreeVersion(), ct = child->transformVersion(), ps = parent->subtreeVersion();
        c.change(*parent, *child, *grand);
        // Only a difference is tested, not its size, so a change may bump a counter more than
        // once.
        EXPECT_EQ(child->subtreeVersion() != cs, c.childSubtree);
        EXPECT_EQ(child->transformVersion() != ct, c.childTransform);
        EXPECT_EQ(parent->subtreeVersion() != ps, c.parentSubtree);
    }
}

TEST(NodeVersions, MaskChangesReachTheMaskeesParentWhereverTheMaskIs) {
    auto root = group("root");
    Node* left = root->addChild(group("left"));
    Node* layer = left->addChild(group("layer"));  // e.g. a cached, filtered holder
    ShapeNode* maskee = layer->add(box("maskee", 10, 10));
    Node* right = root->addChild(group("right"));
    ShapeNode* mask = right->add(box("mask", 5, 5));
    maskee->setMask(mask);
    EXPECT_TRUE(mask->isMask());
    EXPECT_EQ(maskee->mask(), mask);

    // layer is not an ancestor of the mask, so a bump that only climbed from the mask through
    // right to root would miss it. It has to cross over to the maskee and climb from there.
    uint64_t layerVersion = layer->subtreeVersion();
    mask->setX(3);
    EXPECT_NE(layer->subtreeVersion(), layerVersion);
    // Read again so that the next check is not satisfied by the bump from the move.
    layerVersion = layer->subtreeVersion();
    mask->setSize(8, 8);
    EXPECT_NE(layer->subtreeVersion(), layerVersion);

    // Unmasking frees the mask; destroying a mask clears the maskee's pointer.
    maskee->setMask(nullptr);
    EXPECT_FALSE(mask->isMask());
    maskee->setMask(mask);
    // This destroys the mask, so the `mask` pointer must not be used from here on; only the maskee
    // is asked.
    right->removeAllChildren();
    EXPECT_EQ(maskee->mask(), nullptr);
}

// A mask that is masked itself: a change of the outer mask reaches what the inner one masks.
TEST(NodeVersions, AChangeOfAMasksMaskReachesWhatItMasks) {
    auto root = group("root");
    Node* layer = root->addChild(group("layer"));
    ShapeNode* photo = layer->add(box("photo", 10, 10));
    ShapeNode* inner = root->add(box("inner", 8, 8));
    ShapeNode* outer = root->add(box("outer", 6, 6));
    photo->setMask(inner);
    inner->setMask(outer);
    // Both counters are needed: layer shows that the change went through two mask links, inner
    // that it stopped at the first one on the way.
    uint64_t layerVersion = layer->subtreeVersion(), innerVersion = inner->subtreeVersion();
    outer->setX(2);
    EXPECT_NE(layer->subtreeVersion(), layerVersion);
    EXPECT_NE(inner->subtreeVersion(), innerVersion) << "what the inner mask clips with changed";
}

// What a mask clips changes when the mask moves with any of its ancestors, and when the mask
// lies inside a node that is itself a mask.
TEST(NodeVersions, MovingAMasksAncestorOrMaskingAMasksChildReachesWhatIsClipped) {
    auto root = group("root");
    Node* layer = root->addChild(group("layer"));
    ShapeNode* photo = layer->add(box("photo", 10, 10));
    Node* far = root->addChild(group("far"));
    Node* holder = far->addChild(group("holder"));
    ShapeNode* mask = holder->add(box("mask", 5, 5));
    photo->setMask(mask);
    uint64_t before = layer->subtreeVersion();
    // Neither the mask nor its holder is touched, so the change has to travel down from far to
    // find the mask inside it.
    far->setX(3);
    EXPECT_NE(layer->subtreeVersion(), before) << "the mask moved with its grandparent";

    // `outer` is a mask made of a group; one of its children is masked by `inner`.
    Node* other = root->addChild(group("other"));
    ShapeNode* clipped = other->add(box("clipped", 10, 10));
    Node* outer = root->addChild(group("outer"));
    ShapeNode* part = outer->add(box("part", 6, 6));
    ShapeNode* inner = root->add(box("inner", 4, 4));
    clipped->setMask(outer);
    part->setMask(inner);
    before = other->subtreeVersion();
    // The change goes from inner to part, up to outer, across to clipped and up to other, so mask
    // links and parent links alternate.
    inner->setX(2);
    EXPECT_NE(other->subtreeVersion(), before) << "the outer mask's shape changed with its part";

    // Taking the masks away leaves nothing counted: a later move reaches no former maskee.
    photo->setMask(nullptr);
    before = layer->subtreeVersion();
    // The value differs from the earlier 3; setting an equal position bumps nothing and would
    // prove nothing here.
    far->setX(5);
    EXPECT_EQ(layer->subtreeVersion(), before);
}

TEST(NodeListeners, KeyedHandlerIsAddedOnce) {
    // Counts its calls, so a handler registered twice would show as two calls for one event.
    struct Handler {
        int calls = 0;
        void onTap(Event&) { ++calls; }
    } h;
    Node n;
    Connection first = n.on(EventType::Tap, &h, &Handler::onTap);
    // Same type, object and method as the first, so nothing is added and the returned connection
    // is not connected. The type is part of the key, as the Press registration below shows.
    Connection second = n.on(EventType::Tap, &h, &Handler::onTap);
    EXPECT_TRUE(first.connected());
    EXPECT_FALSE(second.connected());
    Connection otherType = n.on(EventType::Press, &h, &Handler::onTap);
    EXPECT_TRUE(otherType.connected());
    Event e;
    e.type = EventType::Tap;
    n.dispatchHere(e);
    EXPECT_EQ(h.calls, 1);
    // Once the first is dropped, registering again works.
    first.disconnect();
    Connection third = n.on(EventType::Tap, &h, &Handler::onTap);
    EXPECT_TRUE(third.connected());
    n.dispatchHere(e);
    EXPECT_EQ(h.calls, 2);
    // Unkeyed listeners are all kept.
    int plain = 0;
    // The connections are kept in variables because a listener goes when its connection is
    // destroyed.
    Connection p1 = n.on(EventType::Tap, [&](Event&) { ++plain; });
    Connection p2 = n.on(EventType::Tap, [&](Event&) { ++plain; });
    n.dispatchHere(e);
    EXPECT_EQ(plain, 2);
}

TEST(NodeListeners, DroppedConnectionsAndListenersRemovedMidDispatchDoNotRun) {
    Node n;
    std::vector<std::string> log;
    // Declared ahead of a's handler, which captures it by reference and is registered before b has
    // a listener.
    Connection b;
    Connection a = n.on(EventType::Press, [&](Event&) {
        log.push_back("a");
        b.disconnect();
    });
    b = n.on(EventType::Press, [&](Event&) { log.push_back("b"); });
    // Lives outside the handler that fills it; a connection local to the handler would drop the
    // new listener on return.
    Connection later;
    Connection adder = n.on(EventType::Press, [&](Event&) {
        log.push_back("adder");
        // Added during the dispatch: runs from the next event on.
        if (!later.connected()) later = n.on(EventType::Press, [&](Event&) { log.push_back("later"); });
    });
    {
        // Goes out of scope before any event is sent, so its listener must not show up in the log.
        Connection scoped = n.on(EventType::Press, [&](Event&) { log.push_back("scoped"); });
    }
    Event e;
    e.type = EventType::Press;
    n.dispatchHere(e);
    // Listeners run in the order they were added: a drops b before its turn comes, and the one
    // added by adder waits.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "adder"}));
    log.clear();
    n.dispatchHere(e);
    // `later` appears once, at the end: the connected() check stops adder from registering it
    // again.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "adder", "later"}));
    EXPECT_TRUE(n.hasListeners(EventType::Press));
    EXPECT_FALSE(n.hasListeners(EventType::Release));
}

TEST(NodeListeners, NodeDestroyedByItsOwnHandlerStopsItsDispatch) {
    auto parent = group("parent");
    Node* victim = parent->addChild(group("victim"));
    int after = 0;
    // The owner returned by removeChild is discarded, so the node is destroyed while its own
    // handler is still running.
    Connection kill = victim->on(EventType::Tap, [&](Event&) { parent->removeChild(victim); });
    Connection next = victim->on(EventType::Tap, [&](Event&) { ++after; });
    Event e;
    e.type = EventType::Tap;
    // Once this returns, victim points to a destroyed node, so the checks below ask only the
    // parent and the connection.
    victim->dispatchHere(e);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(parent->numChildren(), 0u);
    // Listeners went with their node.
    EXPECT_FALSE(next.connected());
}

// Logs its setup and its end, with the number of children the node still has at that moment.
struct Recorder : Controller {
    Recorder(Node& n, std::vector<std::string>& log) : Controller(n), log_(log) {}
    // Reads the name and children from the node, so the controller must be destroyed while the
    // node is still intact.
    ~Recorder() override { log_.push_back("~" + node().name() + " children=" + std::to_string(node().numChildren())); }
    void setup() override { log_.push_back("setup " + node().name()); }
    // Held by reference: the log has to outlive the controller, which is why the tests declare it
    // before the node.
    std::vector<std::string>& log_;
};

TEST(NodeController, GoesBeforeTheChildren) {
    std::vector<std::string> log;
    auto n = group("owner");
    n->addChild(group("kid"));
    n->setController(std::make_unique<Recorder>(*n, log));
    EXPECT_NE(n->controllerAs<Recorder>(), nullptr);
    n.reset();
    // The kid is still there when the controller goes. No setup entry appears either, so
    // setController alone does not call setup().
    EXPECT_EQ(log, (std::vector<std::string>{"~owner children=1"}));
}

TEST(NodeController, NeedFindsDescendants) {
    std::vector<std::string> log;
    auto n = group("owner");
    n->addChild(group("panel"))->addChild(box("knob", 4, 4));
    // Not given to the node, just bound to it. Being declared after n, it is destroyed first, as
    // its destructor reads the node.
    Recorder r(*n, log);
    // need() searches as find() does, by name at any depth or by path, but returns a reference and
    // so has no null to report a miss with.
    EXPECT_EQ(&r.need("knob"), n->find("knob"));
    EXPECT_EQ(&r.need<ShapeNode>("panel/knob"), n->find("knob"));
}

TEST(NodeControllerDeathTest, MissingChildNamesSymbolAndPath) {
    std::vector<std::string> log;
    auto n = group("owner");
    // The death message must name this symbol rather than the node's name "owner", followed by the
    // path asked for.
    n->setSymbol("sliderBar");
    n->addChild(group("panel"));
    Recorder r(*n, log);
    // A death test runs its statement in a separate process, so the test itself goes on to the
    // next check.
    EXPECT_DEATH(r.need("knob"), "sliderBar.*knob");
    // The panel exists but is a plain Node, so asking for a ShapeNode ends the program just as a
    // missing child does.
    EXPECT_DEATH(r.need<ShapeNode>("panel"), "sliderBar.*panel");
}

}  // namespace
}  // namespace tinta
