// SPDX-License-Identifier: GPL-3.0-or-later
// Screens whose saves have a fixed size decode the photo reduced; zoomed in as far as their
// pinch goes (a collage slot: as far as it keeps sharp), the save from the reduced decode looks
// like the same save from the full decode placed through the same path.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/testing/harness.h"
#include "collage/collage_slot.h"
#include "collage/frame_pretop.h"
#include "collage/frames_principal.h"
#include "platform/desktop/codecs/decode.h"
#include "screens/fx_screen.h"
#include "screens/look_screens.h"
#include "tests/engine/renderer/renderer_test_support.h"
#include "tools/camera_photo.h"
#include <unistd.h>

namespace tinta::testing {
namespace {

namespace fs = std::filesystem;

// A 48 MP camera-like photo, landscape and stored landscape but EXIF-turned to a portrait,
// written once for the run.
const std::string& cameraPhoto(bool turned) {
    static const fs::path dir = fs::temp_directory_path() / ("tinta-reduced-save-" + std::to_string(::getpid()));
    static const std::array<std::string, 2> paths = [] {
        fs::create_directories(dir);
        auto photo = tools::makeCameraPhoto(8000, 6000, 7);
        std::array<std::string, 2> out;
        for (int turn = 0; turn < 2; ++turn) {
            auto jpeg = tools::cameraJpeg(*photo, 94, turn ? 6 : 1);
            out[turn] = (dir / (turn ? "portrait.jpg" : "landscape.jpg")).string();
            std::ofstream(out[turn], std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.value().data()), std::streamsize(jpeg.value().size()));
        }
        return out;
    }();
    return paths[turned ? 1 : 0];
}

struct SaveCase {
    const char* name;
    const char* button;  // on the main menu
    const char* label;   // the screen's state
    bool turned;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

// What a case needs of its screen: the flow, the gesture holder and how far it zooms.
struct Under {
    app::GalleryFlow* flow = nullptr;
    Node* centrado = nullptr;
    double zoom = 1;
    std::function<void()> save;
};

class ReducedSave : public ::testing::TestWithParam<SaveCase> {
protected:
    Harness h{""};
    Under under;

    void SetUp() override {
        ASSERT_TRUE(h.ok()) << h.error();
        ASSERT_TRUE(h.tap(GetParam().button)) << h.error();
        ASSERT_EQ(h.label(), GetParam().label);
        Node* screen = h.find(GetParam().label);
        ASSERT_NE(screen, nullptr);
        if (auto* fx = screen->controllerAs<app::SpecialEffects>()) {
            under = {&fx->flow(), &fx->CENTRADO(), app::SpecialEffects::kMaxZoom, [fx] { fx->flow().saveImg(); }};
        } else if (auto* look = screen->controllerAs<app::LookScreen>()) {
            under = {&look->flow(), &look->centrado(), app::LookScreen::kMaxZoom, [look] { look->flow().saveImg(); }};
        } else if (auto* frames = screen->controllerAs<app::framePretop>()) {
            frames->fmarco(1);  // one slot filling the board
            h.tick(1);
            app::CollageSlot* slot = frames->board().slot(frames->board().layouts()[0].first);
            ASSERT_NE(slot, nullptr);
            under = {&slot->cr3(), &slot->CENTRADO(), app::CollageSlot::kSharpUpToZoom,
                     [frames] { frames->saveImg3(); }};
        }
        ASSERT_NE(under.flow, nullptr) << "no screen under test";
    }

    // Zoomed in to the largest zoom around a point off the centre, then saved.
    PixelBufferPtr zoomedSave() {
        under.centrado->setScale(under.zoom);
        under.centrado->setPosition(under.centrado->x() + 37, under.centrado->y() - 23);
        const size_t before = h.gallery().saved().size();
        under.save();
        h.tick(2);
        under.centrado->setPosition(under.centrado->x() - 37, under.centrado->y() + 23);
        under.centrado->setScale(1);
        return h.gallery().saved().size() > before ? h.gallery().saved().back() : nullptr;
    }
};

TEST_P(ReducedSave, TheZoomedSaveMatchesTheOneFromTheFullDecode) {
    const std::string& path = cameraPhoto(GetParam().turned);
    h.gallery().queuePick(path);
    under.flow->onSearch();
    h.tick(2);
    ASSERT_NE(under.flow->photo(), nullptr);
    const PixelBufferPtr reduced = under.flow->photo();
    EXPECT_LT(int64_t(reduced->width()) * reduced->height(), int64_t(8000) * 6000)
        << "decoded at " << reduced->width() << "x" << reduced->height();
    EXPECT_EQ(reduced->orientation(), GetParam().turned ? 6 : 1);
    PixelBufferPtr fromReduced = zoomedSave();
    ASSERT_NE(fromReduced, nullptr);

    codecs::DecodeLimits asStored;
    asStored.turnUpright = false;
    auto full = codecs::decodeImageFile(path, asStored);
    ASSERT_TRUE(full.ok()) << full.error().message;
    under.flow->onImageLoaded(full.value());
    PixelBufferPtr fromFull = zoomedSave();
    ASSERT_NE(fromFull, nullptr);
    ASSERT_EQ(fromFull->width(), fromReduced->width());
    ASSERT_EQ(fromFull->height(), fromReduced->height());
    EXPECT_GE(test::psnr(*fromReduced, *fromFull), 40) << reduced->width() << "x" << reduced->height();
    RecordProperty("psnr_dB", std::to_string(test::psnr(*fromReduced, *fromFull)));
}

INSTANTIATE_TEST_SUITE_P(Screens, ReducedSave,
                         ::testing::Values(SaveCase{"special_effects", "b_special", "specialEffect", false},
                                           SaveCase{"special_effects_turned", "b_special", "specialEffect", true},
                                           SaveCase{"magazine", "b_magazine", "magazine", false},
                                           SaveCase{"artistic_turned", "b_artistic", "artistic", true},
                                           SaveCase{"collage_slot", "b_frames", "frames", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinta::testing
