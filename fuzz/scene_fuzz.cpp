// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: any text as a scene file must load or give an error naming the place; what
// loads is built and drawn (fuzz/scene_draw.h), so the renderer is fuzzed too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scene_draw.h"

// Text is drawn now, and fontconfig keeps its configuration for the life of the process by
// design (as tests/lsan.supp says for the test suite): not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string assets = [] {
        const char* env = std::getenv("TINTA_ASSETS");
        return std::string(env ? env : TINTA_FUZZ_ASSET_DIR);
    }();
    static tinta::Renderer renderer;
    static const auto frame = tinta::fuzzing::newFrame();
    tinta::SceneLibrary library;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto loaded = library.loadSceneText(text, "fuzz.json", assets);
    if (loaded.ok()) tinta::fuzzing::drawLoaded(library, renderer, *frame);
    return 0;
}
