// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "common/gallery_flow_rows.h"
#include "engine/bitmap_node.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"

namespace tinta::testing {
namespace {

using app::resizeMe;

// A holder with content of the given size at its origin.
std::unique_ptr<Node> holderOf(int w, int h) {
    auto holder = std::make_unique<Node>();
    // The bitmap sits one level below the holder, so the size resizeMe works from is that of the
    // content, while the scale it sets lands on the holder.
    holder->addChild(std::make_unique<BitmapNode>(PixelBuffer::filled(w, h, 0xff808080)));
    return holder;
}

// With keep-aspect the scale is the smaller of box width over content width and box height over
// content height. For 1000 by 2000 in a 525 square that is the smaller of 0.525 and 0.2625. A box
// height of 0 takes the width instead: 400/1000 is 0.4 and 400/2000 is 0.2, so 0.2 wins. Without
// keep-aspect the two ratios go to their own axes, 0.5 and 0.25 for a 500 square.
TEST(ResizeMe, FitsByTheSmallerRatio) {
    struct Case {
        int w, h;
        double boxW, boxH;
        bool keepAspect;
        double sx, sy;
    };
    const Case cases[] = {
        {1000, 2000, 525, 525, true, 0.2625, 0.2625},  // portrait into a square box
        {1000, 2000, 1024, 2000, true, 1.0, 1.0},      // 1.024 against 1.0
        {1000, 2000, 400, 0, true, 0.2, 0.2},          // height 0: a square of the width
        {1024, 1024, 437, 437, true, 437.0 / 1024, 437.0 / 1024},
        {200, 100, 700, 525, true, 3.5, 3.5},          // small photos are enlarged too
        {4000, 3000, 700, 525, true, 0.175, 0.175},    // a tie: both ratios equal
        {1000, 2000, 500, 500, false, 0.5, 0.25},      // without keep-aspect each axis fills
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " into " + std::to_string(c.boxW) + "x" +
                     std::to_string(c.boxH));
        auto holder = holderOf(c.w, c.h);
        // A position other than the origin, so that a resize which reset or rescaled it would show
        // in the last two checks.
        holder->setPosition(30, 40);
        resizeMe(*holder, c.boxW, c.boxH, c.keepAspect);
        EXPECT_DOUBLE_EQ(holder->scaleX(), c.sx);
        EXPECT_DOUBLE_EQ(holder->scaleY(), c.sy);
        EXPECT_EQ(holder->x(), 30);  // the position is left alone
        EXPECT_EQ(holder->y(), 40);
    }
}

// The scale is set outright and not multiplied onto the one already there. Measured at scale 3 the
// content would be 6000 high and the result 525/6000, or 0.0875; measured at its own size it is
// 525/2000, or 0.2625. The call also pins the default arguments: one number means a square box
// with the aspect kept.
TEST(ResizeMe, MeasuresTheContentNotTheHoldersCurrentScale) {
    auto holder = holderOf(1000, 2000);
    holder->setScale(3);
    resizeMe(*holder, 525);
    EXPECT_DOUBLE_EQ(holder->scaleX(), 0.2625);
    EXPECT_DOUBLE_EQ(holder->displayedHeight(), 525);
}

// With no content there is no size to divide by, so the scale set beforehand has to come through
// unchanged.
TEST(ResizeMe, LeavesAnEmptyHolderAlone) {
    Node empty;
    empty.setScale(2);
    resizeMe(empty, 437);
    EXPECT_EQ(empty.scaleX(), 2);
}

using GalleryFlowTexts = ManualAdjustTest;

// The check runs on entering the screen, and one missing ability is enough for the message:
// picking alone, adding alone or both give the same text. With both present the status starts
// empty.
TEST_F(GalleryFlowTexts, SupportCheckShowsItsMessageWhenPickingOrAddingIsMissing) {
    struct Case {
        bool pick, add;
        const char* text;
    };
    const Case cases[] = {
        {true, true, ""},
        {false, true, "Camera or saving not supported."},
        {true, false, "Camera or saving not supported."},
        {false, false, "Camera or saving not supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pick) + "," + std::to_string(c.add));
        // Leaves the screen the test is on, so that the tap on b_adjust below enters it afresh.
        // The two flags must be set between these steps, because the entry is what reads them.
        h.key(Key::Back);
        h.gallery().pickSupported = c.pick;
        h.gallery().addSupported = c.add;
        ASSERT_TRUE(h.tap("b_adjust")) << h.error();
        // Read without a tick in between: the message is there as soon as the screen has opened.
        EXPECT_EQ(status(), c.text);
        // The buttons stay wired whatever the check said.
        ASSERT_TRUE(h.tap("btnSearch")) << h.error();
        EXPECT_EQ(status(), "Manual Adjust");
    }
}

// A bitmap node of the stage that shows a photo of this size.
bool showsPhotoOfSize(const Node& n, int w, int h) {
    // Matches by size alone, depth first, and passes over bitmap nodes without pixels. It
    // identifies the photo only while no art on the stage has the same size, which the main menu
    // check in the test below also confirms for that screen.
    if (auto* b = dynamic_cast<const BitmapNode*>(&n); b && b->pixels() && b->pixels()->width() == w &&
                                                       b->pixels()->height() == h)
        return true;
    for (const auto& c : n.children())
        if (showsPhotoOfSize(*c, w, h)) return true;
    return false;
}

// A photo dropped on the app (from outside it) loads on every screen that has a search button
// as a pick of it would, and does nothing on the main menu.
TEST(DroppedPhoto, LoadsOnEveryScreenWithASearchButton) {
    Harness h;
    ASSERT_TRUE(h.ok()) << h.error();
    const std::string photo = fixture(kSmall);  // 451 x 300
    const Point middle{360, 560};
    ASSERT_TRUE(h.gallery().drop(photo, middle));
    // Two ticks cover the whole way of a pick: one for the gallery's answer and one for the
    // decode. Fewer would let the check for no load pass simply because the work was still
    // pending.
    h.tick(2);
    EXPECT_EQ(h.device().fakeDecoder().loads(), 0) << "the main menu takes no photo";
    EXPECT_FALSE(showsPhotoOfSize(h.stage().root(), 451, 300));

    for (const char* button : {"b_adjust", "b_color", "b_special", "b_magazine", "b_artistic"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(h.tap(button)) << h.error();
        // The decoder's count runs on across the screens, so each pass compares with the count
        // taken just before its own drop.
        const int before = h.device().fakeDecoder().loads();
        ASSERT_TRUE(h.gallery().drop(photo, middle));
        h.tick(2);
        EXPECT_EQ(h.device().fakeDecoder().loads(), before + 1);
        // The drop takes the place of the picker's answer, so no picker may be left open by it.
        EXPECT_FALSE(h.gallery().pickerOpen());
        EXPECT_TRUE(showsPhotoOfSize(h.stage().root(), 451, 300));
        // Back to the main menu, where the next screen's button is.
        h.key(Key::Back);
    }
}

// The square photo is 1024 wide and the dropped one 451, so the width tells which of them is
// shown. The cancelled search in between leaves a text in the status, without which the final
// check for an empty one would prove nothing.
TEST_F(GalleryFlowTexts, ADropReplacesThePhotoAndClearsTheStatusAsAPickDoes) {
    load(kSquare);
    h.gallery().queueCancel();
    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    h.tick();
    ASSERT_EQ(status(), "Search canceled");
    // Dropped right on the search button, to show that a drop there loads the photo like one
    // elsewhere on the screen.
    ASSERT_TRUE(h.gallery().drop(fixture(kSmall), h.centreOf(*h.find("btnSearch"))));
    h.tick(2);
    ASSERT_NE(flow().photoBitmap(), nullptr);
    EXPECT_EQ(flow().photoBitmap()->pixels()->width(), 451);
    EXPECT_EQ(status(), "");
}

// Walks through the ways a search ends without a photo. The tap sets the screen's own text at
// once, and the outcome replaces it on a later tick. Each search begins after the last one ended,
// so a listener left over from an earlier one would disturb the next.
TEST_F(GalleryFlowTexts, SearchCancelAndErrors) {
    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    EXPECT_EQ(status(), "Manual Adjust");
    EXPECT_TRUE(h.gallery().pickerOpen());
    // No answer is queued, so the ticks have nothing to deliver and the picker stays open.
    h.tick(3);
    EXPECT_EQ(status(), "Manual Adjust") << "nothing answered yet";

    h.gallery().queueCancel();
    h.tick();
    EXPECT_EQ(status(), "Search canceled");
    // The cancel ends the search, and the flow must let go of the gallery with it.
    EXPECT_FALSE(flow().listeningToGallery());

    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    // The gallery's own words do not reach the screen; the status shows a fixed text whatever the
    // message was.
    h.gallery().queueError("the gallery went away");
    h.tick();
    EXPECT_EQ(status(), "Gallery error. You can only load from Gallery.");

    // A file the decoder refuses: the same text, and no photo.
    h.gallery().queuePick(fixture("corrupt/sunset_trunc_soi_only.jpg"));
    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    // A refused file needs both ticks, since the pick itself succeeds on the first and the decode
    // fails on the second.
    h.tick(2);
    EXPECT_EQ(status(), "Gallery error. You can only load from Gallery.");
    EXPECT_EQ(flow().photoBitmap(), nullptr);
}

// Two failures follow each other, a cancel and then a file that cannot be decoded, and neither may
// touch the photo.
TEST_F(GalleryFlowTexts, AnErrorOrCancelKeepsTheShownPhoto) {
    load(kSmall);
    // Kept for comparison by address: the same node has to remain, not a new one holding an equal
    // photo. It is not dereferenced, so a replaced node would fail the check without being read.
    const BitmapNode* shown = flow().photoBitmap();
    h.gallery().queueCancel();
    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    h.tick();
    h.gallery().queuePick(fixture("corrupt/empty.jpg"));
    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    h.tick(2);
    EXPECT_EQ(status(), "Gallery error. You can only load from Gallery.");
    EXPECT_EQ(flow().photoBitmap(), shown);
}

// The save has three states to tell apart. From the tap until the completion the indicator is
// shown; after it the badge is; a tap on the badge hides that again. The indicator and the badge
// are not visible together at any point checked here.
TEST_F(GalleryFlowTexts, LoadClearsTheTextAndSaveGoesThroughIndicatorAndBadge) {
    load(kSmall);
    EXPECT_EQ(status(), "");
    Node* indicator = h.find("guardando3");
    Node* badge = h.find("salvo3");
    ASSERT_TRUE(indicator && badge);
    EXPECT_FALSE(indicator->visible());
    EXPECT_FALSE(badge->visible());

    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    // These checks come before the tick on purpose, as the completion it delivers ends the saving
    // state.
    EXPECT_EQ(status(), "Saving...");
    EXPECT_TRUE(indicator->visible());
    EXPECT_FALSE(badge->visible());
    h.tick();
    EXPECT_EQ(status(), "Image Saved!!!");
    EXPECT_FALSE(indicator->visible());
    EXPECT_TRUE(badge->visible());
    ASSERT_EQ(h.gallery().saved().size(), 1u);
    // This screen saves at the photo's own size, unlike those that draw into a fixed one.
    EXPECT_EQ(h.gallery().saved()[0]->width(), flow().photo()->width());
    EXPECT_EQ(h.gallery().saved()[0]->height(), flow().photo()->height());

    ASSERT_TRUE(h.tap("salvo3")) << h.error();
    EXPECT_FALSE(badge->visible());
    // Dismissing the badge leaves the text: the two are cleared separately.
    EXPECT_EQ(status(), "Image Saved!!!");
}

// One child after two loads means the second bitmap node took the first one's place instead of
// lying over it, and the width of 1024 shows which of them stayed. The two decodes show that each
// pick is read anew.
TEST_F(GalleryFlowTexts, ANewPickReplacesThePhotoAndTheDecoderEachTime) {
    load(kSmall);
    load(kSquare);
    EXPECT_EQ(flow().photoNode().numChildren(), 1u);
    EXPECT_EQ(flow().photoBitmap()->pixels()->width(), 1024);
    EXPECT_EQ(h.device().fakeDecoder().loads(), 2);
}

// The missing photo is found out at the tap, before the saving state begins, so the indicator does
// not appear and there is no completion to wait for.
TEST_F(GalleryFlowTexts, SavingWithNoPhotoSaysSoAndAddsNothing) {
    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    EXPECT_EQ(status(), "Load a photo first.");
    EXPECT_FALSE(h.find("guardando3")->visible());
    // Gives a request made by mistake the time to arrive before the count is read.
    h.tick();
    EXPECT_EQ(h.gallery().addsRequested(), 0);
    EXPECT_FALSE(h.find("salvo3")->visible());
}

// A refusal must undo all that the tap began: the text, the indicator and the listener. If the
// flow went on listening, it would take the next tap for one made during a running save and ignore
// it.
TEST_F(GalleryFlowTexts, ARefusedSaveEndsTheSavingState) {
    load(kSmall);
    // Counts saves, not a lasting state: the first one uses it up and the retry below is accepted.
    h.gallery().refuseNextSaves = 1;
    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    EXPECT_EQ(status(), "Saving...");
    h.tick();
    EXPECT_EQ(status(), "Image not saved.");
    EXPECT_FALSE(h.find("guardando3")->visible());
    EXPECT_FALSE(h.find("salvo3")->visible());
    EXPECT_FALSE(flow().listeningForSave());
    // The next try goes through.
    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    h.tick();
    EXPECT_EQ(status(), "Image Saved!!!");
    EXPECT_EQ(h.gallery().saved().size(), 1u);
}

// Both outcomes are tried, since either has to open the way for a new save. The second tap is
// ignored because the first save is still running, not because a save was made before.
TEST_F(GalleryFlowTexts, ATapOnSaveWhileASaveRunsDoesNothing) {
    struct Case {
        const char* name;
        int refused;  // the gallery refuses the save that runs
        const char* outcome;
        size_t files;
    };
    const Case cases[] = {{"saved", 0, "Image Saved!!!", 1}, {"refused", 1, "Image not saved.", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves and enters the screen again, so that the second case does not begin with the
        // status and badge of the first.
        h.key(Key::Back);
        ASSERT_TRUE(h.tap("b_adjust")) << h.error();
        load(kSmall);
        // The gallery's lists and counts go on growing over the cases, so the checks work from
        // these values. In the first case the files go from 0 to 1 and, with the later tap, to 2;
        // the refused case starts at 2, stays there and ends at 3.
        size_t before = h.gallery().saved().size();
        int requestedBefore = h.gallery().addsRequested();
        h.gallery().refuseNextSaves = c.refused;
        ASSERT_TRUE(h.tap("btnSave")) << h.error();
        // No tick lies between the two taps, so the first save has not yet been answered.
        ASSERT_TRUE(h.tap("btnSave")) << h.error();
        EXPECT_EQ(status(), "Saving...");
        EXPECT_EQ(h.gallery().addsRequested(), requestedBefore + 1);
        // More ticks than one save needs, so that a second save started by mistake would have time
        // to show up in the list.
        h.tick(3);
        EXPECT_EQ(h.gallery().saved().size(), before + c.files);
        EXPECT_EQ(status(), c.outcome);
        EXPECT_FALSE(h.find("guardando3")->visible());
        EXPECT_EQ(h.find("salvo3")->visible(), c.files == 1);
        EXPECT_FALSE(flow().listeningForSave());

        // Once the outcome is shown, the next tap is a save of its own.
        ASSERT_TRUE(h.tap("btnSave")) << h.error();
        h.tick();
        EXPECT_EQ(h.gallery().saved().size(), before + c.files + 1);
        EXPECT_EQ(status(), "Image Saved!!!");
    }
}

// Leaving the screen must cut off whatever is still on its way to it. The counters prove this from
// both sides: one completion more is dropped and none more is delivered. The delivered count
// matters because a late callback could reach a flow that is gone.
TEST_F(GalleryFlowTexts, CompletionsAfterLeavingAreDropped) {
    struct Case {
        const char* name;
        int ticksBeforeLeaving;  // after the search tap with a pick queued
        bool save;
    };
    // 0: the picker's answer is pending; 1: the decode is pending; a save: its completion.
    const Case cases[] = {{"pick", 0, false}, {"decode", 1, false}, {"save", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.gallery().queuePick(fixture(kSmall));
        ASSERT_TRUE(h.tap("btnSearch")) << h.error();
        // Sets how far the work gets before the screen is left. With 0 the picker has not
        // answered, with 1 it has and the decoder has not, and with 2 the photo is loaded so that
        // a save can be started.
        h.tick(c.ticksBeforeLeaving);
        if (c.save) {
            ASSERT_TRUE(h.tap("btnSave")) << h.error();
        }
        // Taken after the ticks above, as the completions these delivered belong to the time
        // before leaving.
        int dropped = h.device().completions().dropped();
        int delivered = h.device().completions().delivered();
        EXPECT_TRUE(h.key(Key::Back));
        h.tick(3);
        EXPECT_EQ(h.device().completions().dropped(), dropped + 1);
        EXPECT_EQ(h.device().completions().delivered(), delivered);
        // The new visit is also where the next case starts its search, so the loop needs no other
        // set-up.
        ASSERT_TRUE(h.tap("b_adjust")) << h.error();
        h.tick();
        EXPECT_EQ(flow().photoBitmap(), nullptr) << "a new visit starts without a photo";
        EXPECT_EQ(status(), "");
    }
}

}  // namespace
}  // namespace tinta::testing

namespace tinta::testing {
namespace {

using app::FlowRowId;
using app::GalleryFlow;
using app::GalleryFlowRow;
using app::galleryFlowRow;
using app::HolderRule;

// The navigator of a bare view: it only counts.
struct CountingNavigator : app::Navigator {
    void showMainMenu() override { ++menus; }
    void openUpgradeLink() override { ++links; }
    int menus = 0, links = 0;
};

// Whether a bitmap node under `n` shows `photo`.
bool shows(const Node& n, const PixelBufferPtr& photo) {
    // Compares the buffer by address, so an equal copy does not count. The photo passed must not
    // be null, or a bitmap node without pixels would match it.
    if (auto* b = dynamic_cast<const BitmapNode*>(&n); b && b->pixels() == photo) return true;
    for (const auto& c : n.children())
        if (shows(*c, photo)) return true;
    return false;
}

// Painted by the placeholders and read back from the saved pixels, so it has to differ from the
// white that a save leaves where nothing is drawn.
constexpr uint32_t kPlaceholder = 0xff00ff00;

// The scene each row serves: a screen's symbol, or for a slot the first instance of its class
// among the board's cells, with the search button the board gives it.
struct RowScene {
    // Where slotClass is null the symbol itself is the scene; otherwise the symbol is the board to
    // search and slotClass the kind of cell wanted.
    FlowRowId id;
    const char* symbol;
    const char* slotClass = nullptr;
};
// Each row under test needs an entry here, and make() fails with the row's name if there is none.
// Both slot rows search the same board and differ in the class alone.
constexpr RowScene kRowScenes[] = {
    {FlowRowId::ManualAdjust, "manualAdjustScreen"}, {FlowRowId::ColorEffects, "colorEffectsScreen"},
    {FlowRowId::SpecialEffects, "specialEffectsScreen"}, {FlowRowId::Magazine, "magazine"},
    {FlowRowId::Artistic, "pencilSketcfaja"}, {FlowRowId::Frames, "framePretop"},
    {FlowRowId::Slot, "framesPrincipal", "frames1"}, {FlowRowId::SlotSquare, "framesPrincipal", "frames1copy2"},
};

// The gallery flow of each screen and slot on its own scene, as the app makes it but with no
// controller: so a row naming a node its screen lacks fails here. Each holder and the save's
// source node get a 40 by 30 placeholder in place of what the scene put there, so what a load
// and a save do with them shows.
class FlowRows : public ::testing::Test {
protected:
    // ctx is built from the six members declared before it, and members are initialised in the
    // order of their declaration, so it has to stay below them.
    FlowRows() : ctx{navigator, device, stage, library, renderer, adjust} {
        // The assets folder comes from the environment, or is "assets" under the working
        // directory. A failure is reported with EXPECT because the fatal checks of GoogleTest
        // return from the function and cannot be used in a constructor.
        auto loaded = library.loadAssets(std::getenv("TINTA_ASSETS") ? std::getenv("TINTA_ASSETS") : "assets");
        EXPECT_TRUE(loaded) << loaded.error().message;
    }

    // Puts the row's scene on the stage, prepares its nodes and returns a flow that is ready for
    // use. Failures are reported without stopping, as a fatal check needs a function that returns
    // void. A new call takes the former scene away, so a flow from an earlier call must no longer
    // be used; the tests let each go out of scope first.
    std::unique_ptr<GalleryFlow> make(FlowRowId id, app::GalleryFlowHooks hooks = {}) {
        if (view) stage.root().removeChild(view);
        const RowScene* scene = nullptr;
        for (const RowScene& r : kRowScenes)
            if (r.id == id) scene = &r;
        EXPECT_NE(scene, nullptr) << app::flowRowName(id) << " has no scene here";
        const char* symbol = scene ? scene->symbol : "";
        std::unique_ptr<Node> made;
        if (scene && scene->slotClass) {
            symbol = scene->slotClass;
            // The cell is built from its entry on the board and not from the bare class, because
            // the entry carries what the board adds to it. Several cells can share the class, and
            // the check on made keeps the first.
            if (const SymbolDef* board = library.symbol(scene->symbol))
                for (const NodeDef& cell : board->pool)
                    if (cell.symbol == scene->slotClass && !made) made = library.build(cell);
        } else if (scene) {
            made = library.instantiate(symbol);
        }
        EXPECT_NE(made, nullptr) << symbol;
        // An empty node stands in for a scene that could not be made, so view is not null and the
        // lookups below report what they miss.
        view = stage.root().add(made ? std::move(made) : std::make_unique<Node>());
        const GalleryFlowRow& row = galleryFlowRow(id);
        // An empty path means that the row has no such node and gives null without a failure. A
        // path that is given but not found fails the test.
        auto named = [&](const std::string& path) -> Node* {
            Node* n = path.empty() ? nullptr : view->find(path);
            EXPECT_TRUE(path.empty() || n) << app::flowRowName(id) << " names " << path << ", which "
                                           << symbol << " does not have";
            return n;
        };
        // Sets a known start whatever the scene had: the buttons shown, the indicator and badge
        // hidden. Otherwise a check that a save showed the badge could pass on one that was
        // visible from the beginning.
        for (const std::string& name : {row.searchButton, row.saveButton, row.indicator, row.badge})
            if (Node* n = named(name)) n->setVisible(name != row.indicator && name != row.badge);
        // Looked up as a TextField and not just by name, since a node of another type could not
        // show the text. A slot has no such name in its row and takes the text from a hook.
        if (!row.statusText.empty()) {
            EXPECT_NE(view->find<TextField>(row.statusText), nullptr) << row.statusText;
        }
        auto placeholder = [](Node& n) {
            while (n.numChildren() > 0) n.removeChild(n.childAt(0));
            n.addChild(std::make_unique<BitmapNode>(PixelBuffer::filled(40, 30, kPlaceholder)));
        };
        for (const HolderRule& rule : row.holders)
            if (Node* n = named(rule.holder)) placeholder(*n);
        // The source node is emptied only for a row without holders. Holders that lie inside it
        // would be removed along with the rest of its children.
        if (Node* source = named(row.sourceNode); source && row.holders.empty()) placeholder(*source);
        // By the time these steps are done the support check has shown its message, so a test has
        // to set the gallery's flags before it calls make().
        auto flow = std::make_unique<GalleryFlow>(ctx, *view, row, std::move(hooks));
        flow->makePhotoNode();
        flow->wireButtons();
        flow->init();
        return flow;
    }
    // The path must exist in the current view, because the result of find is dereferenced without
    // a check.
    Node& node(const std::string& path) { return *view->find(path); }
    // The screens name their status text differently, so the names are tried in turn and the first
    // one found is read. The fallback text keeps a scene without any such field apart from one
    // whose status is empty.
    std::string status() {
        auto* t = view->find<TextField>("infoBox3");
        for (const char* name : {"infoBox", "infoBox2B"})
            if (!t) t = view->find<TextField>(name);
        return t ? t->text() : "(no status text)";
    }

    CountingNavigator navigator;
    FakeDevice device;
    Stage stage;
    SceneLibrary library;
    Renderer renderer;
    app::AdjustValues adjust;
    app::AppContext ctx;
    // Belongs to the stage, which owns the node through its root; null until the first call of
    // make().
    Node* view = nullptr;
};

// Three things can happen to the old text when a search starts: it is replaced, cleared or left
// alone. The text put there first makes the last two distinguishable. On the ColorEffects row the
// photo goes as the search starts, and a cancel does not bring it back.
TEST_F(FlowRows, FirstStepAndCancelOfEachScreen) {
    struct Case {
        FlowRowId id;
        const char* duringSearch;  // the old text was "Image Saved!!!"
        bool photoStays;
    };
    const Case cases[] = {
        {FlowRowId::ManualAdjust, "Manual Adjust", true}, {FlowRowId::ColorEffects, "", false},
        {FlowRowId::SpecialEffects, "Image Saved!!!", true}, {FlowRowId::Magazine, "", true},
        {FlowRowId::Artistic, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(app::flowRowName(c.id));
        auto flow = make(c.id);
        auto photo = PixelBuffer::filled(300, 200, 0xff102030);
        // Hands the photo over as a finished decode would, so the test needs neither a file nor
        // the decoder.
        flow->onImageLoaded(photo);
        ASSERT_TRUE(shows(*view, photo));
        flow->showStatus("Image Saved!!!");
        flow->onSearch();
        EXPECT_EQ(status(), c.duringSearch);
        EXPECT_EQ(shows(*view, photo), c.photoStays);
        device.fakeGallery().queueCancel();
        device.deliver();
        EXPECT_EQ(status(), "Search canceled");
        EXPECT_EQ(shows(*view, photo), c.photoStays) << "a cancel changes no photo";
        EXPECT_FALSE(flow->listeningToGallery());
    }
}

TEST_F(FlowRows, TheSupportMessageOfEachScreen) {
    struct Case {
        FlowRowId id;
        const char* message;
    };
    const Case cases[] = {
        {FlowRowId::ManualAdjust, "Camera or saving not supported."},
        {FlowRowId::ColorEffects, "Error: Camera Roll browsing or saving not supported."},
        {FlowRowId::SpecialEffects, "Error on Camera Roll, browsing or saving - not supported."},
        {FlowRowId::Magazine, "Error on Camera Roll, browsing or saving - not supported."},
        {FlowRowId::Artistic, "Error on Camera Roll, browsing or saving - not supported."},
        {FlowRowId::Frames, ""},  // no check on the frames screen
    };
    // Turned off before any flow is made. Picking is left as it is, so the message comes from the
    // missing save alone.
    device.fakeGallery().addSupported = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(app::flowRowName(c.id));
        auto flow = make(c.id);
        EXPECT_EQ(status(), c.message);
    }
}

// The box turns with the photo. For 4000 by 3000 the ratios are 2000/4000 and 1024/3000, and the
// smaller, about 0.341, wins; for 3000 by 1000 they are 2000/3000 and 1.024, so the width decides.
// One flow serves all the cases, which shows that the scale left by one photo does not affect the
// next.
TEST_F(FlowRows, TheSpecialEffectsHolderIsFittedByItsFilledShape) {
    auto flow = make(FlowRowId::SpecialEffects);
    struct Case {
        int w, h;
        double scale;
    };
    // Wider than high: 2000 by 1024; else 1024 by 2000, a square ending 1024 by 1024.
    const Case cases[] = {{4000, 3000, 1024.0 / 3000}, {3000, 4000, 1024.0 / 3000}, {1500, 1500, 1024.0 / 1500},
                          {800, 600, 1024.0 / 600},    {3000, 1000, 2000.0 / 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        flow->onImageLoaded(PixelBuffer::filled(c.w, c.h, 0xff405060));
        Node& h3 = node("CONTENEDORL3");
        EXPECT_EQ(h3.numChildren(), 1u) << "the placeholder went, the photo node came";
        EXPECT_EQ(h3.childAt(0), &flow->photoNode());
        EXPECT_DOUBLE_EQ(h3.scaleX(), c.scale);
        EXPECT_DOUBLE_EQ(h3.scaleY(), c.scale);
    }
}

// Both rows fit the width to 1024: 1024/800 is 1.28. They differ in height, which the tall photo
// brings out: 1000 by 3000 is limited by 2000 on the Magazine row and by 1400 on the Artistic row.
TEST_F(FlowRows, TwoLayersShareOneBufferAndFitTheirScreensBox) {
    struct Case {
        FlowRowId id;
        int w, h;
        double scale;
    };
    const Case cases[] = {
        {FlowRowId::Magazine, 800, 600, 1.28},  {FlowRowId::Magazine, 1000, 3000, 2000.0 / 3000},
        {FlowRowId::Artistic, 800, 600, 1.28},  {FlowRowId::Artistic, 1000, 3000, 1400.0 / 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(app::flowRowName(c.id)) + ": " + std::to_string(c.w) + "x" + std::to_string(c.h));
        auto flow = make(c.id);
        for (int pick = 0; pick < 2; ++pick) {  // a second photo replaces the first in both
            // Each pass makes a buffer of its own, so the address check below fails if a layer
            // still holds the first photo.
            auto photo = PixelBuffer::filled(c.w, c.h, 0xff808080 + uint32_t(pick));
            flow->onImageLoaded(photo);
            for (const char* name : {"CONTENEDORL3", "CONTENEDORL4"}) {
                Node& h = node(name);
                ASSERT_EQ(h.numChildren(), 1u) << name;
                auto* bitmap = dynamic_cast<BitmapNode*>(h.childAt(0));
                ASSERT_NE(bitmap, nullptr);
                EXPECT_EQ(bitmap->pixels().get(), photo.get()) << "no pixel copies";
                EXPECT_DOUBLE_EQ(h.scaleX(), c.scale);
            }
            // In these rows the bitmap nodes go straight into the two holders, which leaves the
            // flow's own photo node empty.
            EXPECT_EQ(flow->photoNode().numChildren(), 0u);
        }
    }
}

// The photo of 1000 by 2000 separates the two boxes: the plain slot leaves it at 1.0, while the
// square one has to bring 2000 down to 1024, a factor of 0.512.
TEST_F(FlowRows, SlotsSayTheirErrorsInTheScreensStatusHideTheirSearchAndFitTheirBox) {
    struct Case {
        FlowRowId id;
        double scale;  // of a 1000 by 2000 photo
    };
    const Case cases[] = {{FlowRowId::Slot, 1.0}, {FlowRowId::SlotSquare, 0.512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(app::flowRowName(c.id));
        // The slot has no status text of its own: the screen around it lends one.
        TextField screenStatus;
        // A text that the flow did not write. It must survive the set-up and the cancel, and so
        // shows that neither touches a status the slot merely borrows.
        screenStatus.setText("Saved!");
        app::GalleryFlowHooks hooks;
        hooks.statusText = [&] { return &screenStatus; };
        auto flow = make(c.id, std::move(hooks));
        EXPECT_EQ(screenStatus.text(), "Saved!") << "the set-up says nothing";

        flow->onSearch();
        device.fakeGallery().queueCancel();
        device.deliver();
        EXPECT_FALSE(flow->listeningToGallery());
        EXPECT_EQ(screenStatus.text(), "Saved!") << "a cancel says nothing";

        flow->onSearch();
        device.fakeGallery().queueError();
        device.deliver();
        EXPECT_EQ(screenStatus.text(), "Error reading gallery");
        EXPECT_TRUE(flow->listeningToGallery()) << "the listeners stay after an error";

        // A file that cannot be decoded: the same text, and the decoder is done with.
        screenStatus.setText("");
        // Enters where a picker's answer would, so the one delivery that follows is the decoder's.
        flow->onImgSelect({fixture("corrupt/empty.jpg"), "empty.jpg"});
        device.deliver();
        EXPECT_EQ(screenStatus.text(), "Error reading gallery");
        EXPECT_FALSE(flow->listeningToDecoder());

        // A load ends the error it made good, and only that.
        flow->onImageLoaded(PixelBuffer::filled(1000, 2000, 0xff000000));
        EXPECT_EQ(screenStatus.text(), "");
        EXPECT_FALSE(node("btnSearch3").visible());
        EXPECT_DOUBLE_EQ(node("CONTENEDORL3").scaleX(), c.scale);
        EXPECT_EQ(flow->photoNode().numChildren(), 0u) << "the bitmap node goes straight into the holder";
        // The same load that cleared the slot's own error must leave a text written by others,
        // since the status belongs to the screen around the slot.
        screenStatus.setText("Saved!");
        flow->onImageLoaded(PixelBuffer::filled(10, 20, 0xff000000));
        EXPECT_EQ(screenStatus.text(), "Saved!");
    }
}

// No photo is loaded in any of the cases: a save of fixed size draws whatever the source node
// holds, while a save at the photo's size would refuse.
TEST_F(FlowRows, FixedSizeSavesDrawTheSourceNodeEvenWithoutAPhoto) {
    struct Case {
        FlowRowId id;
        const char* saving;
        int w, h;
        const char* done;
    };
    const Case cases[] = {
        {FlowRowId::SpecialEffects, "Saving...", 1024, 768, "Image Saved!!!"},
        {FlowRowId::Magazine, "Saving...", 1024, 1024, "Saved"},
        {FlowRowId::Artistic, "Saving...", 1024, 1024, "Saved!"},
        {FlowRowId::Frames, "saving...", 1024, 1024, "Saved!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.done);
        // The device is shared by the cases, so the list is emptied to make its entry 0 the save
        // of this case.
        device.fakeGallery().clearSaved();
        auto flow = make(c.id);
        // Art on top of what the scene has under the source node, at its origin.
        node(galleryFlowRow(c.id).sourceNode).addChild(std::make_unique<BitmapNode>(PixelBuffer::filled(40, 30, kPlaceholder)));
        flow->saveImg();
        EXPECT_EQ(status(), c.saving);
        EXPECT_TRUE(node("guardando").visible());
        device.deliver();
        ASSERT_EQ(device.fakeGallery().saved().size(), 1u);
        const PixelBuffer& saved = *device.fakeGallery().saved()[0];
        EXPECT_EQ(saved.width(), c.w);
        EXPECT_EQ(saved.height(), c.h);
        // The art is 40 by 30, so pixel (10, 10) lies on it and (500, 500) well outside. The
        // second point also fits the lowest picture, which is 768 high.
        EXPECT_EQ(saved.pixel(10, 10), kPlaceholder) << "the source node's art at its origin";
        EXPECT_EQ(saved.pixel(500, 500), 0xffffffffu) << "uncovered stays white";
        EXPECT_EQ(status(), c.done);
        EXPECT_TRUE(node("salvo").visible());
        EXPECT_FALSE(node("guardando").visible());
    }
}

// The text of a refusal is the same for all the rows tried, although their texts for saving and
// for success differ.
TEST_F(FlowRows, ARefusedSaveSaysSoOnEveryScreen) {
    for (FlowRowId id : {FlowRowId::ManualAdjust, FlowRowId::ColorEffects, FlowRowId::SpecialEffects,
                         FlowRowId::Magazine, FlowRowId::Artistic, FlowRowId::Frames}) {
        SCOPED_TRACE(app::flowRowName(id));
        auto flow = make(id);
        // The rows that save at the photo's own size would otherwise stop for want of a photo and
        // not reach the gallery's refusal.
        flow->onImageLoaded(PixelBuffer::filled(300, 200, 0xff102030));
        const GalleryFlowRow& row = galleryFlowRow(id);
        device.fakeGallery().refuseNextSaves = 1;
        flow->saveImg();
        EXPECT_TRUE(node(row.indicator).visible());
        device.deliver();
        EXPECT_EQ(status(), "Image not saved.");
        EXPECT_FALSE(node(row.indicator).visible());
        EXPECT_FALSE(node(row.badge).visible());
        EXPECT_FALSE(flow->listeningForSave());
    }
}

// Both failures are found before the gallery is asked, so the status is already final when saveImg
// returns and the indicator is hidden.
TEST_F(FlowRows, OwnSizeSavesNeedAPhotoAndAPhotoTheDeviceCanHold) {
    for (FlowRowId id : {FlowRowId::ManualAdjust, FlowRowId::ColorEffects}) {
        SCOPED_TRACE(app::flowRowName(id));
        auto flow = make(id);
        const GalleryFlowRow& row = galleryFlowRow(id);
        flow->saveImg();
        EXPECT_EQ(status(), "Load a photo first.");
        EXPECT_FALSE(node(row.indicator).visible());

        // A photo node drawn larger than any bitmap the device can make.
        flow->onImageLoaded(PixelBuffer::filled(300, 200, 0xff102030));
        // Enlarges the drawn size to 900,000 by 600,000 pixels, from 300 by 200, without needing a
        // buffer of that size in the test.
        flow->photoBitmap()->setScale(3000, 3000);
        flow->saveImg();
        EXPECT_EQ(status(), "Image not saved.");
        EXPECT_FALSE(node(row.indicator).visible());
        device.deliver();
        // The count covers both rows, as the device is not reset between them; it stays at 0 even
        // after a delivery.
        EXPECT_EQ(device.fakeGallery().addsRequested(), 0);
    }
}

// Whether a save is the loaded photo changed is the row's to say; when it is, the gallery is
// given the photo's date taken and camera, read when it was decoded (empty for a photo without
// any), and otherwise nothing, so it never files a composed image under a photo's date.
TEST_F(FlowRows, ASaveFromOnePhotoGivesTheGalleryThatPhotosDateAndCamera) {
    const device::PhotoInfo camera{"2021:07:04 18:30:05", "Fixture Optics", "FX-100 GPS"};
    struct Case {
        FlowRowId id;
        std::string path;
        // Three answers are possible: the photo's details, an empty PhotoInfo for a photo that
        // carries none, and nullopt where the save is not one photo changed. The last two must not
        // be confused.
        std::optional<device::PhotoInfo> given;
    };
    const Case cases[] = {
        {FlowRowId::ManualAdjust, testData("camera_gps.jpg"), camera},
        {FlowRowId::ColorEffects, testData("camera_gps.jpg"), camera},
        {FlowRowId::ManualAdjust, fixture(kSmall), device::PhotoInfo{}},
        {FlowRowId::SpecialEffects, testData("camera_gps.jpg"), std::nullopt},
        {FlowRowId::Magazine, testData("camera_gps.jpg"), std::nullopt},
        {FlowRowId::Artistic, testData("camera_gps.jpg"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(app::flowRowName(c.id));
        auto flow = make(c.id);
        // Goes through the decoder because the date and camera are read there; handing over pixels
        // directly would bring none. The first delivery finishes the decode and the second, after
        // saveImg, the save.
        flow->onImgSelect({c.path, "photo"});
        device.deliver();
        ASSERT_NE(flow->photo(), nullptr) << c.path;
        flow->saveImg();
        device.deliver();
        ASSERT_EQ(device.fakeGallery().savedSources().size(), 1u) << c.path;
        EXPECT_EQ(device.fakeGallery().savedSources()[0], c.given) << c.path;
        // The next case again expects exactly one entry, so this one's must not remain.
        device.fakeGallery().clearSaved();
    }
}

// The two screens that change one photo say so: a save from either is filed beside the photo.
TEST(OnePhotoScreens, GiveTheGalleryThePhotosDateAndCamera) {
    struct Case {
        const char* menuButton;
        const char* searchButton;
        const char* saveButton;
    };
    const Case cases[] = {{"b_adjust", "btnSearch", "btnSave"}, {"b_color", "btnSearch2B", "btnSave2B"}};
    for (const Case& c : cases) {
        // A new app for each case, so the list of saved sources starts empty.
        Harness h;
        ASSERT_TRUE(h.ok()) << h.error();
        ASSERT_TRUE(h.tap(c.menuButton)) << h.error();
        h.gallery().queuePick(testData("camera_gps.jpg"));
        ASSERT_TRUE(h.tap(c.searchButton)) << h.error();
        h.tick(2);
        ASSERT_TRUE(h.tap(c.saveButton)) << h.error();
        h.tick();
        ASSERT_EQ(h.gallery().savedSources().size(), 1u) << c.menuButton;
        // Fatal, because the two checks below dereference the value.
        ASSERT_TRUE(h.gallery().savedSources()[0].has_value()) << c.menuButton;
        EXPECT_EQ(h.gallery().savedSources()[0]->dateTimeOriginal, "2021:07:04 18:30:05") << c.menuButton;
        EXPECT_EQ(h.gallery().savedSources()[0]->model, "FX-100 GPS") << c.menuButton;
    }
}

}  // namespace
}  // namespace tinta::testing
