// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clip.h"
#include "engine/scene/library.h"
#include "engine/stage.h"

namespace tinta {
namespace {

// Loads a small scene library from inline JSON and checks how a clip swaps its children when its
// state changes. The fixture loads the scene, then registers one logging controller for the four
// symbols; the tests instantiate a symbol, drive the clip with gotoAndStop and compare child
// order, node identity, connections and the shared log. Set-up, state scripts and controller
// destruction all write to that log, so its sequence shows when each happened. States count from
// 1.
const char* kScene = R"({
  "symbols": {
    "button": { "mouseChildren": false,
                "children": [ { "name": "face", "kind": "rect", "width": 100, "height": 50 } ] },
    "panel": { "children": [ { "name": "ok", "symbol": "button", "x": 10 },
                             { "name": "cancel", "symbol": "button", "x": 200 } ] },
    "inner": { "kind": "clip",
               "pool": { "dot": { "kind": "rect", "width": 5, "height": 5 } },
               "states": [ { "children": ["dot"] }, { "children": [] } ] },
    "screen": { "kind": "clip",
      "pool": {
        "bg":   { "kind": "rect", "width": 720, "height": 1280 },
        "keep": { "symbol": "panel", "x": 5, "y": 400 },
        "a":    { "symbol": "button", "y": 100 },
        "b":    { "symbol": "button", "y": 300 },
        "sub":  { "symbol": "inner", "y": 600 }
      },
      "states": [
        { "children": ["bg", "keep", "a"] },
        { "label": "second", "children": ["b", "keep", "bg", "sub"] },
        { "label": "third", "children": ["bg", { "name": "note", "kind": "rect", "width": 10, "height": 10 }] }
      ] }
  }
})";

// Logs set-ups, destruction and state scripts; clip controllers register scripts for every state.
struct Logged : Controller {
    Logged(Node& n, std::vector<std::string>& log) : Controller(n), log_(log) {}
    // Reads the symbol and name through the node, so the controller has to go while its node still
    // exists. The tests hold nodes in locals, which end before the fixture's log.
    ~Logged() override { log_.push_back("~" + node().symbol() + ":" + node().name()); }
    void setup() override {
        // Everything inside already exists and was set up first.
        for (auto& c : node().children())
            if (!c->symbol().empty() && !c->controller()) log_.push_back("child without controller");
        log_.push_back("setup " + node().symbol() + ":" + node().name());
        // Only clips have states: "screen" gets three scripts here, "button" none. Each connection
        // is handed to keep because a script ends with its connection; state 1's script runs after
        // set-up, so it is registered in time.
        if (auto* clip = dynamic_cast<Clip*>(&node()))
            for (int s = 1; s <= clip->numStates(); ++s)
                keep(clip->setStateScript(s, [this, s] { log_.push_back("script " + node().name() + " " + std::to_string(s)); }));
    }
    std::vector<std::string>& log_;
};

struct ClipFixture : testing::Test {
    SceneLibrary lib;
    std::vector<std::string> log;
    void SetUp() override {
        auto r = lib.loadSceneText(kScene, "clip_test.json", ".");
        ASSERT_TRUE(r.ok()) << r.error().message;
        // Registration has to follow loading, since a symbol the library doesn't define is
        // refused. The controllers all share the fixture's log by reference.
        for (const char* s : {"button", "panel", "inner", "screen"})
            ASSERT_TRUE(lib.registerController(s, [this](Node& n) { return std::make_unique<Logged>(n, log); }).ok());
    }
    std::string order(const Node& n) {
        std::string s;
        for (auto& c : n.children()) s += (s.empty() ? "" : " ") + c->name();
        return s;
    }
};

TEST_F(ClipFixture, InstantiationSetsUpChildrenFirstThenRunsStateOneScripts) {
    auto n = lib.instantiate("screen");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->name(), "screen");
    // Children are set up in the order state 1 lists them, the panel's buttons before the panel.
    // "bg" is a plain rect without a symbol, so it logs nothing, and "sub" appears only in state
    // 2.
    EXPECT_EQ(log, (std::vector<std::string>{"setup button:ok", "setup button:cancel", "setup panel:keep",
                                             "setup button:a", "setup screen:screen", "script screen 1"}));
    auto* clip = dynamic_cast<Clip*>(n.get());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->currentState(), 1);
    EXPECT_EQ(order(*clip), "bg keep a");
    EXPECT_DOUBLE_EQ(clip->find("keep")->y(), 400);
    EXPECT_DOUBLE_EQ(clip->find("keep/ok")->x(), 10);
    EXPECT_FALSE(clip->find("a")->mouseChildren());
}

TEST_F(ClipFixture, StatesKeepSharedChildrenAndRebuildTheRest) {
    auto n = lib.instantiate("screen");
    auto* clip = static_cast<Clip*>(n.get());
    Node* bg = clip->child("bg");
    Node* keep = clip->child("keep");
    WeakNode a = clip->child("a")->weak();
    keep->setPosition(42, 43);  // moved by code: the move must survive the switch
    keep->setRotation(10);
    int aTaps = 0;
    Connection aTap = clip->child("a")->on(EventType::Tap, [&](Event&) { ++aTaps; });
    // Belongs to no state, so it survives the switches below and stays after the listed children.
    Node* extra = clip->addChild(std::make_unique<Node>());
    extra->setName("extra");
    log.clear();

    EXPECT_TRUE(clip->gotoAndStop("second"));
    EXPECT_EQ(clip->currentState(), 2);
    EXPECT_EQ(clip->currentLabel(), "second");
    // The order follows the new state's list: "bg" was first and is now third, though it is still
    // the same object.
    EXPECT_EQ(order(*clip), "b keep bg sub extra");
    EXPECT_EQ(clip->child("bg"), bg);
    EXPECT_EQ(clip->child("keep"), keep);
    EXPECT_DOUBLE_EQ(keep->x(), 42);
    EXPECT_DOUBLE_EQ(keep->rotation(), 10);
    EXPECT_FALSE(a);
    EXPECT_FALSE(aTap.connected());
    // The dropped child is destroyed before new ones are set up, and the nested clip runs its own
    // first script before the outer clip's script for state 2.
    EXPECT_EQ(log, (std::vector<std::string>{"~button:a", "setup button:b", "setup inner:sub", "script sub 1",
                                             "script screen 2"}));

    // The current state again: nothing at all happens.
    log.clear();
    Node* b = clip->child("b");
    EXPECT_TRUE(clip->gotoAndStop(2));
    EXPECT_EQ(clip->child("b"), b);
    EXPECT_TRUE(log.empty());

    // No such state: the clip stays.
    EXPECT_FALSE(clip->gotoAndStop(4));
    EXPECT_FALSE(clip->gotoAndStop("fourth"));
    EXPECT_EQ(clip->currentState(), 2);

    // A state that drops "keep" ends its life; the next one to list it makes it afresh.
    WeakNode oldKeep = keep->weak();
    EXPECT_TRUE(clip->gotoAndStop("third"));
    EXPECT_EQ(order(*clip), "bg note extra");
    // "note" is defined inside state 3 itself rather than in the pool, yet it is dropped on
    // leaving just as pool children are.
    WeakNode note = clip->child("note")->weak();
    EXPECT_FALSE(oldKeep);
    log.clear();
    EXPECT_TRUE(clip->gotoAndStop(1));
    EXPECT_EQ(order(*clip), "bg keep a extra");
    EXPECT_FALSE(note);
    EXPECT_EQ(clip->child("bg"), bg);
    EXPECT_DOUBLE_EQ(clip->child("keep")->x(), 5);  // from the definition, not the old object
    EXPECT_EQ(log.back(), "script screen 1");
    EXPECT_EQ(aTaps, 0);
    EXPECT_EQ(clip->stateForLabel("third"), 3);
    // Zero can mark an unknown label because states count from 1.
    EXPECT_EQ(clip->stateForLabel("nothing"), 0);
}

TEST_F(ClipFixture, SettingTheCurrentStatesScriptDoesNotRunIt) {
    auto n = lib.instantiate("inner");
    auto* clip = static_cast<Clip*>(n.get());
    int runs = 0;
    // Takes the place of the script the controller set for state 1. That state is already current,
    // so the first run needs a leave and a return.
    Connection script = clip->setStateScript(1, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    clip->gotoAndStop(2);
    clip->gotoAndStop(1);
    EXPECT_EQ(runs, 1);
}

// A script goes with its connection, as a listener does: whoever set it and is gone can no
// longer be called by a clip that outlives it.
TEST_F(ClipFixture, AStateScriptEndsWithItsConnection) {
    auto n = lib.instantiate("inner");
    auto* clip = static_cast<Clip*>(n.get());
    int first = 0, second = 0;
    {
        Connection script = clip->setStateScript(2, [&] { ++first; });
        clip->gotoAndStop(2);
        clip->gotoAndStop(1);
        EXPECT_TRUE(clip->hasStateScript(2));
    }
    // The controller's own script for state 2 was replaced above and doesn't come back when the
    // replacement ends.
    EXPECT_FALSE(clip->hasStateScript(2));
    clip->gotoAndStop(2);
    EXPECT_EQ(first, 1) << "dropped: not run again";

    Connection replaced = clip->setStateScript(1, [&] { ++first; });
    Connection latest = clip->setStateScript(1, [&] { ++second; });
    // The clip is in state 2 here, so this is a real switch; going to the current state would run
    // no script.
    clip->gotoAndStop(1);
    EXPECT_EQ(first, 1) << "a script set over another replaces it";
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(replaced.connected());
}

// A controller for a symbol that no scene defines would never be given to a node: a misspelt
// name in the controller table is an error that names it, not a screen without behaviour.
TEST_F(ClipFixture, AControllerForAnUndefinedSymbolIsRefused) {
    auto r = lib.registerController("scren", [this](Node& n) { return std::make_unique<Logged>(n, log); });
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("\"scren\""), std::string::npos) << r.error().message;
}

TEST_F(ClipFixture, ScriptMayLeaveTheStateItIsRunFor) {
    auto n = lib.instantiate("screen");
    auto* clip = static_cast<Clip*>(n.get());
    // Going to 3 runs this script, which moves on to 2 before the outer call returns. That call
    // still reports true, and no "note" from state 3 is left among the children.
    Connection script = clip->setStateScript(3, [clip] { clip->gotoAndStop(2); });
    EXPECT_TRUE(clip->gotoAndStop(3));
    EXPECT_EQ(clip->currentState(), 2);
    EXPECT_EQ(order(*clip), "b keep bg sub");
}

TEST_F(ClipFixture, TapThatSwitchesAwayFromTheTappedButtonIsSafe) {
    Stage stage;
    auto* clip = static_cast<Clip*>(stage.root().addChild(lib.instantiate("screen")));
    Node* a = clip->child("a");  // y 100..150
    std::vector<std::string> taps;
    // The switch destroys "a" while its own tap is being dispatched. Its second listener is then
    // skipped, but the event still reaches the clip, which lives on.
    Connection switcher = a->on(EventType::Tap, [&](Event&) {
        taps.push_back("a");
        clip->gotoAndStop("third");
    });
    Connection second = a->on(EventType::Tap, [&](Event&) { taps.push_back("a again"); });
    Connection okTap = clip->find("keep/ok")->on(EventType::Tap, [&](Event&) { taps.push_back("ok"); });
    Connection clipTap = clip->on(EventType::Tap, [&](Event& e) {
        taps.push_back("clip");
        EXPECT_EQ(e.currentTarget, clip);
    });
    stage.pointerDown({20, 120});
    stage.pointerUp({20, 120});
    EXPECT_EQ(taps, (std::vector<std::string>{"a", "clip"}));
    EXPECT_EQ(clip->currentState(), 3);
    EXPECT_FALSE(okTap.connected());
    EXPECT_FALSE(second.connected());
    // And the other way round: back to state 1 from a tap on the background of state 3.
    Connection back = clip->child("bg")->on(EventType::Press, [&](Event&) { clip->gotoAndStop(1); });
    // The note covers only 10 by 10 units at the origin, so this press lands on "bg", which both
    // states share. The release falls where the new "a" lies, but the switcher went with the old
    // node, so state 1 stays.
    stage.pointerDown({20, 120});
    stage.pointerUp({20, 120});
    EXPECT_EQ(clip->currentState(), 1);
}

TEST_F(ClipFixture, BuildLeavesSetUpToFinish) {
    const SymbolDef* def = lib.symbol("panel");
    ASSERT_NE(def, nullptr);
    NodeDef inst;
    inst.symbol = "panel";
    inst.name = "p";
    inst.x = 7;
    auto n = lib.build(inst);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(n->symbol(), "panel");
    EXPECT_DOUBLE_EQ(n->x(), 7);
    lib.finish(*n);
    // finish works through the tree children first, so the panel is logged after both its buttons,
    // under the instance name given above.
    EXPECT_EQ(log, (std::vector<std::string>{"setup button:ok", "setup button:cancel", "setup panel:p"}));
    // Finishing again sets nothing up twice.
    lib.finish(*n);
    EXPECT_EQ(log.size(), 3u);
}

}  // namespace
}  // namespace tinta
