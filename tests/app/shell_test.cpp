// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/harness.h"
#include "shell/app_config.h"
#include "shell/app_root.h"

using tinta::Key;
using tinta::app::AppRoot;
using tinta::testing::Harness;

namespace {

// A harness that started; fails the test at once when the app could not start.
#define START(h)   \
    Harness h;     \
    ASSERT_TRUE(h.ok()) << h.error()

// The advert calls one entry to the main menu must make, in order. Readiness changes only the
// third: a ready interstitial is shown, otherwise one is requested. The tests compare the whole
// list, so an extra, missing or reordered call fails them.
std::vector<std::string> menuEntryCalls(bool ready) {
    return {"setUnitIds", "isInterstitialReady", ready ? "showInterstitial" : "loadInterstitial", "showBanner"};
}

// Starting up counts as a menu entry with no interstitial ready, hence the list for false.
TEST(Shell, StartsOnTheMainMenuAndTalksToTheAdvertsInOrder) {
    START(h);
    EXPECT_EQ(h.state(), AppRoot::kMainMenu);
    EXPECT_EQ(h.ads().calls(), menuEntryCalls(false));
    EXPECT_EQ(h.ads().bannerId, tinta::app::config::kBannerUnitId);
    EXPECT_EQ(h.ads().interstitialId, tinta::app::config::kInterstitialUnitId);
    EXPECT_NE(h.ads().bannerId, h.ads().interstitialId) << "banner first, interstitial second";
}

// Both counters run over the whole test, while the call list is cleared before each return and so
// holds a single entry's calls.
TEST(Shell, TakesTheInterstitialDecisionOnEveryMenuEntry) {
    START(h);
    // Whether an interstitial has finished loading while the user was on a screen.
    const bool readyAtEntry[] = {false, true, false, true, true, false};
    int shown = 0, loads = 1;  // the start's entry found none and asked for one
    for (bool ready : readyAtEntry) {
        ASSERT_TRUE(h.tap("b_adjust")) << h.error();
        // Readiness has to be set while the adjust screen is up, because the return to the menu is
        // what reads it.
        h.ads().setInterstitialReady(ready);
        h.ads().clearCalls();
        EXPECT_TRUE(h.key(Key::Back));
        ASSERT_EQ(h.state(), AppRoot::kMainMenu);
        EXPECT_EQ(h.ads().calls(), menuEntryCalls(ready)) << "ready=" << ready;
        // A bool adds 0 or 1, so just one of the two totals moves each round. With three ready and
        // three unready entries the run ends at shown 3 and loads 4.
        shown += ready;
        loads += !ready;
        EXPECT_EQ(h.ads().interstitialsShown(), shown);
        EXPECT_EQ(h.ads().interstitialLoads(), loads);
    }
    // Ready or not, an entry asks for one banner: the start plus six returns make 7.
    EXPECT_EQ(h.ads().bannerRequests(), 1 + int(std::size(readyAtEntry)));
}

TEST(Shell, MenuButtonsReachTheirScreensAndTheBackKeyReturnsFromEach) {
    START(h);
    struct Case {
        const char* button;
        const char* label;
        int state;  // the state's number in AppRoot's scene; 0: reached by label only
    };
    const Case cases[] = {
        {"b_adjust", "ajustemanual", 14}, {"b_color", "coloreffect", 37}, {"b_special", "specialEffect", 52},
        {"b_magazine", "magazine", 0},    {"b_artistic", "artistic", 0},  {"b_frames", "frames", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(h.tap(c.button)) << h.error();
        EXPECT_EQ(h.label(), c.label);
        if (c.state) {
            EXPECT_EQ(h.state(), c.state);
        }
        h.tick();
        // Read after the tick, so that the difference of one below covers only leaving the screen.
        const int releases = h.system().memoryReleases;
        EXPECT_TRUE(h.key(Key::Back)) << "the back key's default would leave the app";
        EXPECT_EQ(h.state(), AppRoot::kMainMenu);
        EXPECT_EQ(h.system().memoryReleases, releases + 1);
        EXPECT_FALSE(h.system().exitCode);
    }
}

TEST(Shell, EveryScreensBackButtonLeadsToTheMenu) {
    START(h);
    struct Case {
        const char* menuButton;
        const char* back;
    };
    const Case cases[] = {{"b_adjust", "b_retorno"},    {"b_color", "b_retorno2B"},  {"b_special", "b_retorno3"},
                          {"b_magazine", "b_retorno3"}, {"b_artistic", "b_retorno3"}, {"b_frames", "b_retorno3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuButton);
        ASSERT_TRUE(h.tap(c.menuButton)) << h.error();
        // Without this check a tap that never left the menu would let the state check after the
        // back button pass.
        ASSERT_NE(h.state(), AppRoot::kMainMenu);
        const int releases = h.system().memoryReleases;
        ASSERT_TRUE(h.tap(c.back)) << h.error();
        EXPECT_EQ(h.state(), AppRoot::kMainMenu);
        EXPECT_EQ(h.root().screen(), nullptr) << "the screen went with its state";
        EXPECT_EQ(h.system().memoryReleases, releases + 1) << "what the screen used goes back as it is left";
    }
}

// The start and twelve returns make 13 menu entries before the measured press. If each entry added
// its own key handler, one press would be counted many times over.
TEST(Shell, OneBackKeyPressIsOneSwitchAfterManyMenuReturns) {
    START(h);
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(h.tap(i % 2 ? "b_adjust" : "b_magazine")) << h.error();
        h.tick();
        h.key(Key::Back);
    }
    ASSERT_TRUE(h.tap("b_adjust")) << h.error();
    // Taken once the adjust screen is open, so its own state entry is not counted in the
    // differences.
    int entries = h.root().stateEntries(), handled = h.root().keyEventsHandled();
    EXPECT_TRUE(h.key(Key::Back));
    EXPECT_EQ(h.root().keyEventsHandled(), handled + 1) << "the key handler is registered once for the run";
    EXPECT_EQ(h.root().stateEntries(), entries + 1);
    EXPECT_EQ(h.state(), AppRoot::kMainMenu);
}

TEST(Shell, BackKeyOnTheMenuIsConsumedAndLeavesTheMenuAsItIs) {
    START(h);
    int entries = h.root().stateEntries();
    // Drops the calls made at startup; whatever is listed afterwards comes from the key press.
    h.ads().clearCalls();
    EXPECT_TRUE(h.key(Key::Back));
    EXPECT_EQ(h.state(), AppRoot::kMainMenu);
    EXPECT_FALSE(h.system().exitCode);
    EXPECT_EQ(h.root().stateEntries(), entries);
    EXPECT_TRUE(h.ads().calls().empty()) << "the menu is not set up again";
    EXPECT_EQ(h.system().memoryReleases, 0) << "no screen was left";
    // Still wired.
    ASSERT_TRUE(h.tap("b_adjust")) << h.error();
    EXPECT_EQ(h.label(), "ajustemanual");
}

// A false result means the app did not consume the key. The menu is tried first, since the second
// round opens the adjust screen in the same harness.
TEST(Shell, MenuAndSearchKeysAreLeftToTheSystem) {
    START(h);
    for (bool onScreen : {false, true}) {
        if (onScreen) {
            ASSERT_TRUE(h.tap("b_adjust")) << h.error();
        }
        int state = h.state();
        for (Key k : {Key::Menu, Key::Search, Key::Other}) {
            EXPECT_FALSE(h.key(k));
            EXPECT_EQ(h.state(), state);
        }
    }
}

TEST(Shell, ProButtonOpensTheStoreListingAndStaysOnTheMenu) {
    START(h);
    ASSERT_TRUE(h.tap("b_pro")) << h.error();
    // Stops the test here if there is no link, as the next line indexes the first one.
    ASSERT_EQ(h.system().links.size(), 1u);
    EXPECT_EQ(h.system().links[0], std::string("market://details?id=") + tinta::app::config::kStoreId);
    EXPECT_EQ(h.state(), AppRoot::kMainMenu);
    EXPECT_FALSE(h.system().exitCode);
}

TEST(Shell, ExitEndsWithCodeZero) {
    START(h);
    EXPECT_FALSE(h.system().exitCode);
    ASSERT_TRUE(h.tap("btnExit")) << h.error();
    // Tests that a code is present, not its value: a stored 0 still passes, and the next line may
    // then dereference it.
    ASSERT_TRUE(h.system().exitCode);
    EXPECT_EQ(*h.system().exitCode, 0);
}

TEST(Shell, EveryMenuEntryResetsTheManualAdjustValues) {
    START(h);
    ASSERT_TRUE(h.tap("b_adjust")) << h.error();
    tinta::Node* knob = h.find("mySlider2/sliderKnob");
    ASSERT_NE(knob, nullptr);
    knob->setX(700);
    h.tick();
    // The moved knob must first give a non-zero value, or the zeros found after the return would
    // prove no reset.
    EXPECT_NE(h.root().adjustValues().BRILLO, 0);
    h.key(Key::Back);
    const auto& values = h.root().adjustValues();
    EXPECT_EQ(values.SATURA, 0);
    EXPECT_EQ(values.BRILLO, 0);
    EXPECT_EQ(values.CONTRASTE, 0);
    EXPECT_EQ(values.HUE, 0);
}

}  // namespace
