// SPDX-License-Identifier: GPL-3.0-or-later
// The scene fuzz target's seeds through the target's own steps: each loads and is drawn in
// every state, or is refused with one line naming the file and the place. Under the
// sanitizers this runs the renderer on every bound's edge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/scene_draw.h"

namespace tinta {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A seed named "..._beyond_the_limits.json" holds values past the loader's bounds and must be
// refused; every other seed must load and be drawn.
TEST(SceneSeeds, LoadAndDrawOrAreRefusedNamingThePlace) {
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(TINTA_SCENE_SEEDS)) {
        if (entry.path().extension() != ".json") continue;
        ++seeds;
        const std::string file = entry.path().filename().string();
        SCOPED_TRACE(file);
        SceneLibrary library;
        auto loaded = library.loadSceneText(readText(entry.path()), "fuzz.json", TINTA_SEED_ASSETS);
        if (file.find("_beyond_the_limits") != std::string::npos) {
            ASSERT_FALSE(loaded.ok());
            const std::string& message = loaded.error().message;
            EXPECT_EQ(message.rfind("fuzz.json: symbols.", 0), 0u) << message;
            EXPECT_NE(message.find(": expected a number from "), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            continue;
        }
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        Renderer renderer;
        auto frame = fuzzing::newFrame();
        EXPECT_EQ(fuzzing::drawLoaded(library, renderer, *frame), 1);
    }
    EXPECT_GT(seeds, 0) << "no seeds in " << TINTA_SCENE_SEEDS;
}

}  // namespace
}  // namespace tinta
