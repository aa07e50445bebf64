// SPDX-License-Identifier: GPL-3.0-or-later
// The layers lean one way: shell -> screens, collage -> common -> engine and the device's
// interface, and the device layer (platform/) sees only itself and the engine: the entry point
// and the harness that join a device to the app sit above them all, in app/. Every quoted
// include of each folder is read from the sources and checked against what that folder may
// see, and the app never reaches the libraries the engine and the device wrap. (The build keeps
// the same rule for calls: app/CMakeLists.txt links each layer whole with only its own.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    const char* folder;
    std::vector<std::string> mayInclude;  // prefixes of quoted includes
    bool wraps = false;                   // may use the libraries the engine and device wrap
};

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The quoted and the angled includes of one file, with their line numbers.
struct Include {
    std::string path;
    bool quoted;
    int line;
};

std::vector<Include> includesOf(const fs::path& file) {
    std::vector<Include> out;
    std::ifstream in(file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
        size_t open = line.find_first_of("\"<", at + 8);
        if (open == std::string::npos) continue;
        char close = line[open] == '"' ? '"' : '>';
        size_t end = line.find(close, open + 1);
        if (end == std::string::npos) continue;
        out.push_back({line.substr(open + 1, end - open - 1), close == '"', n});
    }
    return out;
}

const fs::path kSource = TINTA_SOURCE_DIR;

TEST(Layers, IncludesRunOneWay) {
    const std::string device = "platform/device.h";
    const Layer layers[] = {
        {"engine", {"engine/"}, true},
        {"platform", {"platform/", "engine/"}, true},
        {"common", {"common/", "engine/", device}},
        {"screens", {"screens/", "common/", "engine/", device}},
        {"collage", {"collage/", "common/", "engine/", device}},
        {"shell", {"shell/", "screens/", "collage/", "common/", "engine/", device}},
    };
    // What only the engine or the device layer may use.
    const std::vector<std::string> wrapped = {"SDL", "cairo", "pango", "librsvg", "rsvg", "turbojpeg", "jpeglib",
                                              "spng", "webp/", "libheif/", "libexif/", "nlohmann/"};
    int filesRead = 0;
    for (const Layer& layer : layers) {
        fs::path dir = kSource / layer.folder;
        if (!fs::is_directory(dir)) continue;  // a folder still to come
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const fs::path& file = entry.path();
            if (file.extension() != ".h" && file.extension() != ".cpp") continue;
            ++filesRead;
            std::string name = fs::relative(file, kSource).string();
            for (const Include& inc : includesOf(file)) {
                std::string where = name + ":" + std::to_string(inc.line) + ": " + inc.path;
                if (inc.quoted) {
                    bool allowed = false;
                    for (const std::string& prefix : layer.mayInclude) allowed |= startsWith(inc.path, prefix);
                    EXPECT_TRUE(allowed) << where << " reaches a layer that " << layer.folder << " may not see";
                } else if (!layer.wraps) {
                    for (const std::string& lib : wrapped)
                        EXPECT_FALSE(startsWith(inc.path, lib)) << where << ": the app uses the device or engine instead";
                } else if (std::string(layer.folder) == "engine") {
                    EXPECT_FALSE(startsWith(inc.path, "SDL")) << where << ": the engine knows nothing of SDL";
                }
            }
        }
    }
    EXPECT_GT(filesRead, 20) << "the sources were not found under " << kSource;
}

}  // namespace
