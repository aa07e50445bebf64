// SPDX-License-Identifier: GPL-3.0-or-later
// Long use: every screen entered and left many times, with a photo loaded, a look chosen and
// an image saved on each visit where the screen can, and the stage drawn. Nothing may build
// up: the stage has as many nodes at every return to the menu as at start, and the process's
// resident memory at the end is close to what it was after the first visits.
// TINTA_SOAK_ROUNDS sets the number of rounds over all screens.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "collage/collage_slot.h"
#include "collage/frame_pretop.h"
#include "collage/frames_principal.h"
#include "engine/bitmap_node.h"
#include "tests/quality/quality_support.h"

namespace tinta::testing::quality {
namespace {

// AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing there;
// the visits still run, fewer of them.
constexpr long kRounds = kAddressSanitizer ? 100 : 1000;
constexpr long kBaselineVisits = 50;
constexpr double kAllowedGrowthMB = 10;

const std::string kPhotos[] = {"photos/sunset.jpg", "photos/chelsea.png", "exif/exif8_portrait_made.jpg"};

TEST(Soak, ScreensVisitedOverAndOverGiveBackWhatTheyTook) {
    const long rounds = long(envNumber("TINTA_SOAK_ROUNDS", kRounds));
    Harness h;
    ASSERT_TRUE(h.ok()) << h.error();
    const size_t menuNodes = countNodes(h.stage().root());
    long visits = 0, loads = 0, saves = 0;
    double baselineMB = 0;

    for (long round = 0; round < rounds; ++round) {
        for (const ScreenRow& row : screens()) {
            SCOPED_TRACE(std::string(row.label) + ", round " + std::to_string(round));
            ASSERT_TRUE(h.tap(row.menuButton)) << h.error();
            ASSERT_EQ(h.label(), row.label);
            ASSERT_EQ(countKind(h.root().node(), Node::Kind::Bitmap), 0u) << "a fresh visit shows no photo";

            if (Node* search = control(h, row.search)) {
                const std::string& photo = kPhotos[visits % std::size(kPhotos)];
                h.gallery().queuePick(fixture(photo));
                ASSERT_TRUE(h.tap(search->name())) << h.error();
                h.tick(2);  // the picker's answer, then the decode
                ASSERT_GT(countKind(h.root().node(), Node::Kind::Bitmap), 0u) << photo << " was not placed";
                ++loads;
                // A look where the screen offers one (the first thumbnail of its strip).
                if (control(h, "miniA1")) {
                    ASSERT_TRUE(h.tap("miniA1")) << h.error();
                }
                // The special effects: a pro effect, its pro button and a turn of the photo.
                if (control(h, "miniWPA3")) {
                    ASSERT_TRUE(h.tap("miniWPA3")) << h.error();
                    ASSERT_TRUE(h.tap("b2_pro")) << h.error();
                    ASSERT_TRUE(h.tap("ROTARCW")) << h.error();
                    h.system().links.clear();
                } else if (control(h, "miniWA1")) {
                    // The magazine and artistic screens: a look from the strip's visible part, a
                    // turn and a pinch of the photo.
                    ASSERT_TRUE(h.tap("miniWA" + std::to_string(1 + visits % 4))) << h.error();
                    ASSERT_TRUE(h.tap("ROTARCW")) << h.error();
                    ASSERT_TRUE(h.pinch("PRECONTENEDOR", 1.25)) << h.error();
                }
                if (control(h, row.save)) {
                    const int before = h.gallery().addsRequested();
                    ASSERT_TRUE(h.tap(row.save)) << h.error();
                    h.tick();
                    ASSERT_EQ(h.gallery().addsRequested(), before + 1);
                    ASSERT_EQ(h.gallery().saved().size(), 1u);
                    h.gallery().clearSaved();
                    ++saves;
                }
            }
            if (auto* frames = h.find("frames") ? h.find("frames")->controllerAs<app::framePretop>() : nullptr) {
                const long round = visits / long(std::size(screens()));
                auto fillAndSave = [&](int layout, int slots) {
                    frames->fmarco(layout);
                    const int first = frames->board().layouts()[size_t(layout - 1)].first;
                    for (int n = first; n < first + slots; ++n) {
                        h.gallery().queuePick(fixture(kPhotos[(visits + n) % std::size(kPhotos)]));
                        ASSERT_TRUE(h.tap("a" + std::to_string(n) + "/btnSearch3")) << h.error();
                        h.tick(2);
                        ASSERT_TRUE(frames->board().slot(n)->filled()) << "a" << n;
                        ++loads;
                        h.stage().zoomGesture(frames->board().slot(n)->node().localToGlobal({0, 0}), 1.3, 1.3,
                                              GesturePhase::Update);
                    }
                    frames->board().ffra(1 + int(visits % app::framesPrincipal::kBackgrounds));
                    ASSERT_TRUE(h.tap("btnSave3")) << h.error();
                    h.tick();
                    ASSERT_EQ(h.gallery().saved().size(), 1u);
                    h.gallery().clearSaved();
                    ++saves;
                };
                // The first visit fills and saves every layout once, so the renderer's pool of
                // layers holds what the layouts need before the baseline is read. Then every
                // layout in turn, filled and saved in one pass over them of four.
                for (int k = 1; round == 0 && k <= app::framesPrincipal::kLayouts; ++k) fillAndSave(k, 2);
                const int k = 1 + int(round % app::framesPrincipal::kLayouts);
                if ((round / app::framesPrincipal::kLayouts) % 4 == 0)
                    fillAndSave(k, 2);
                else
                    frames->fmarco(k);
            }
            ASSERT_NE(h.renderStage(0.5), nullptr);
            h.tick();
            // Leave by the back button and by the back key in turn.
            if (visits % 2 == 0) {
                ASSERT_TRUE(h.tap(row.back)) << h.error();
            } else {
                EXPECT_TRUE(h.key(Key::Back));
            }
            ASSERT_EQ(h.state(), app::AppRoot::kMainMenu);
            ASSERT_EQ(countNodes(h.stage().root()), menuNodes) << "nodes left behind by the visit";
            h.tick();
            if (++visits == kBaselineVisits) baselineMB = residentMB();
        }
        h.ads().clearCalls();  // the test device's record of advert calls, not the app's memory
    }
    ASSERT_FALSE(h.system().exitCode);

    const double endMB = residentMB();
    std::printf("soak: %ld visits, %ld photos loaded, %ld images saved; resident %.1f MB after %ld visits, %.1f MB "
                "at the end (%+.1f MB)\n",
                visits, loads, saves, baselineMB, kBaselineVisits, endMB, endMB - baselineMB);
    RecordProperty("resident_growth_MB", std::to_string(endMB - baselineMB));
    if (kAddressSanitizer || visits <= kBaselineVisits) return;
    EXPECT_LE(endMB - baselineMB, kAllowedGrowthMB) << "resident memory grew over " << visits << " visits";
}

}  // namespace
}  // namespace tinta::testing::quality
