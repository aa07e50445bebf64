// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "common/gallery_flow.h"
#include "engine/bitmap_node.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/codecs/encode.h"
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

// A photo made by the test, written once per run as a JPEG under this process's temporary
// folder and named by `key`: the path to load it from.
inline std::string madePhotoFile(const std::string& key, int quality, const std::function<PixelBufferPtr()>& make) {
    static std::map<std::string, std::string> made;
    if (auto it = made.find(key); it != made.end()) return it->second;
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("tinta-made-photos-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto jpeg = codecs::encodeJpeg(*make(), quality);
    EXPECT_TRUE(jpeg.ok()) << key;
    if (!jpeg.ok()) return "";
    std::string path = (dir / (key + ".jpg")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()), std::streamsize(jpeg->size()));
    return made[key] = path;
}

// A w by h photo of two colour ramps under 40-pixel checks: filters, placement and fit show.
inline std::string patternPhoto(int w, int h, int quality = 90) {
    return madePhotoFile("pattern-" + std::to_string(w) + "x" + std::to_string(h) + "-q" + std::to_string(quality),
                         quality, [w, h] {
                             auto px = PixelBuffer::create(w, h);
                             for (int y = 0; y < h; ++y)
                                 for (int x = 0; x < w; ++x)
                                     px->row(y)[x] = argb(255, x * 255 / w, y * 255 / h, ((x / 40 + y / 40) % 2) ? 200 : 60);
                             return px;
                         });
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
