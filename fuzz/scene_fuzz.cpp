// libFuzzer entry: any text as a scene file must load or give an error naming the place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/scene/library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string assets = [] {
        const char* env = std::getenv("TINTA_ASSETS");
        return std::string(env ? env : TINTA_FUZZ_ASSET_DIR);
    }();
    tinta::SceneLibrary library;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto loaded = library.loadSceneText(text, "fuzz.json", assets);
    if (loaded.ok()) {
        // Instantiate whatever symbols the input defined, to exercise the builder too.
        for (const char* name : {"a", "b", "root", "AppRoot"}) {
            if (library.symbol(name)) (void)library.instantiate(name);
        }
    }
    return 0;
}
