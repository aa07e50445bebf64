// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/gallery_flow.h"
#include "engine/bitmap_node.h"
#include "platform/desktop/codecs/decode.h"
#include "app/testing/harness.h"
#include "screens/manual_adjust.h"
#include "shell/app_root.h"
#include "tests/fixtures.h"

namespace tinta::testing {


// The photos the tests load, with their shapes.
inline const std::string kPortrait = "photos/Wine_by_Jakkub_Mede.jpg";  // higher than wide
inline const std::string kSquare = "photos/sunset.jpg";
inline const std::string kLandscape = "photos/IMG_1054.JPG";
inline const std::string kSmall = "photos/chelsea.png";  // small and odd-sized: quick to compare

inline PixelBufferPtr decodeFixture(const std::string& relative) {
    auto r = codecs::decodeImageFile(fixture(relative));
    return r ? r.value() : nullptr;
}

// The app, started and switched to the manual-adjust screen.
class ManualAdjustTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.ok()) << h.error();
        ASSERT_TRUE(h.tap("b_adjust")) << h.error();
        ASSERT_EQ(h.label(), "ajustemanual");
    }
    app::ManualAdjust& screen() { return *dynamic_cast<app::ManualAdjust*>(h.root().screen()); }
    app::GalleryFlow& flow() { return screen().flow(); }
    std::string status() { return flow().statusText()->text(); }
    Node& knob(int i) { return screen().slider(i).knob(); }
    // Search, answer the picker with the photo, and let it decode.
    void load(const std::string& relative) {
        h.gallery().queuePick(fixture(relative));
        ASSERT_TRUE(h.tap("btnSearch")) << h.error();
        h.tick(2);
        ASSERT_NE(flow().photoBitmap(), nullptr) << relative << ": " << status();
    }

    Harness h;
};

}  // namespace tinta::testing
