// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/gallery_folder.h"
#include "platform/sdl/host.h"
#include "platform/sdl/state_report.h"
#include "shell/app.h"
#include "shell/app_root.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;
// Frames drawn by --self-test: enough for the menu's set-up and its first ticks.
constexpr int kSelfTestSteps = 12;
// At rest the host sleeps until an event; a self-test's turns wait no longer than a frame.
constexpr int kSelfTestRestMs = 16;

bool holdsAssets(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "scenes", ec);
}

// Where the assets may be, in order: $TINTA_ASSETS (a developer's override); the data folder
// of the prefix the executable is installed in (bin/../share/tinta, whatever the prefix); the
// source tree's assets when the executable sits at the top of a build tree (beside its
// CMakeCache.txt), reached by their path relative to that tree, so that no folder of the
// machine it was built on is written into the executable; an assets/ folder beside it.
std::vector<fs::path> assetCandidates() {
    std::vector<fs::path> out;
    if (const char* env = std::getenv("TINTA_ASSETS"); env && *env) {
        out.emplace_back(env);
        return out;  // asked for by name: no other folder stands in for it
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path exeDir = ec ? fs::path() : exe.parent_path();
    if (!exeDir.empty()) out.push_back((exeDir / TINTA_ASSETS_FROM_BINDIR).lexically_normal());
#ifdef TINTA_SOURCE_ASSETS_FROM_BUILD_DIR
    if (!exeDir.empty() && fs::is_regular_file(exeDir / "CMakeCache.txt", ec))
        out.push_back((exeDir / TINTA_SOURCE_ASSETS_FROM_BUILD_DIR).lexically_normal());
#endif
    if (!exeDir.empty()) out.push_back(exeDir / "assets");
    return out;
}

std::string findAssets(std::string& looked) {
    for (const fs::path& dir : assetCandidates()) {
        if (holdsAssets(dir)) return dir.string();
        looked += (looked.empty() ? "" : ", ") + dir.string();
    }
    return {};
}

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: tinta [--self-test] [FILE...]\n"
                 "       tinta --help | --version\n"
                 "Photo effects: pick a photo from the gallery, change it on one of six screens and save\n"
                 "the result back to the gallery as a new image. The photos named as FILE, and those\n"
                 "dropped on the window, come first in the gallery's picker, marked as just opened; one\n"
                 "dropped on a screen with a search button loads there.\n"
                 "\n"
                 "Options:\n"
                 "  -h, --help       show this help and exit\n"
                 "  -V, --version    show the version and exit\n"
                 "      --self-test  start, draw the main menu for a moment and exit; says where the\n"
                 "                   app's files were found (a check of an installation)\n"
                 "\n"
                 "Gallery:\n"
                 "  The gallery is your pictures folder (XDG_PICTURES_DIR, else ~/Pictures); saved\n"
                 "  images go to its Tinta/ folder as JPEG. Now: %s\n"
                 "  TINTA_GALLERY=/path/to/photos  use another folder as the gallery\n"
                 "\n"
                 "Keys and mouse:\n"
                 "  click               tap\n"
                 "  drag                move\n"
                 "  Ctrl+wheel          pinch (zoom)\n"
                 "  Shift+wheel         turn the photo under the pointer\n"
                 "  Escape              back\n"
                 "  Menu                the device's menu key\n",
                 tinta::desktop::galleryFolderFromEnvironment().c_str());
}

enum class Mode { Run, Help, Version, SelfTest, Error };

// The options, and the photos named after them (after "--", anything is a photo).
Mode parse(int argc, char** argv, std::string& bad, std::vector<std::string>& photos) {
    Mode mode = Mode::Run;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
            continue;
        }
        if (optionsEnd || !a.starts_with('-') || a == "-") {
            photos.emplace_back(a);
            continue;
        }
        Mode m = a == "-h" || a == "--help"      ? Mode::Help
                 : a == "-V" || a == "--version" ? Mode::Version
                 : a == "--self-test"            ? Mode::SelfTest
                                                 : Mode::Error;
        if (m == Mode::Error || (mode != Mode::Run && mode != m)) {
            bad = a;
            return Mode::Error;
        }
        mode = m;
    }
    if ((mode == Mode::Help || mode == Mode::Version) && !photos.empty()) {
        bad = photos.front();
        return Mode::Error;
    }
    return mode;
}

// The named photos as absolute paths; one that is not a readable file is said and left out.
std::vector<std::string> openedPhotos(const std::vector<std::string>& named) {
    std::vector<std::string> out;
    for (const std::string& name : named) {
        std::error_code ec;
        const fs::path full = fs::absolute(name, ec).lexically_normal();
        if (ec || !fs::is_regular_file(full, ec) || ::access(full.c_str(), R_OK) != 0) {
            std::fprintf(stderr, "tinta: cannot open %s: not a readable file\n", name.c_str());
            continue;
        }
        out.push_back(full.string());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bad;
    std::vector<std::string> named;
    const Mode mode = parse(argc, argv, bad, named);
    switch (mode) {
        case Mode::Help: printUsage(stdout); return 0;
        case Mode::Version: std::printf("tinta %s\n", TINTA_VERSION); return 0;
        case Mode::Error:
            std::fprintf(stderr, "tinta: %s '%s'\n", bad.rfind('-', 0) == 0 ? "unknown option" : "unexpected argument",
                         bad.c_str());
            printUsage(stderr);
            return kUsageError;
        case Mode::Run: case Mode::SelfTest: break;
    }
    const bool selfTest = mode == Mode::SelfTest;

    tinta::sdl::Host::Options options;
    std::string looked;
    options.assetDir = findAssets(looked);
    if (options.assetDir.empty()) {
        std::fprintf(stderr, "tinta: cannot find the app's files (looked in %s)\n", looked.c_str());
        return 1;
    }
    options.galleryFolder = tinta::desktop::galleryFolderFromEnvironment();
    options.openedPhotos = openedPhotos(named);
    options.advertLink = tinta::app::AppRoot::upgradeLink();
    // For the benchmarks of the real frame path (bench/host/).
    if (const char* env = std::getenv("TINTA_FRAME_TIMES"); env && *env) options.frameTimesFile = env;
    auto host = tinta::sdl::Host::create(options);
    if (!host) {
        std::fprintf(stderr, "tinta: %s\n", host.error().message.c_str());
        return 1;
    }
    auto app = tinta::app::App::create(host.value()->device(), host.value()->stage(), options.assetDir);
    if (!app) {
        std::fprintf(stderr, "tinta: %s\n", app.error().message.c_str());
        return 1;
    }
    // The app's own renderer asks the host's art service for the art its saves will draw.
    app.value()->context().renderer.setArtService(&host.value()->art());
    int code = 0;
    if (selfTest) {
        for (int i = 0; i < kSelfTestSteps; ++i) {
            if (!host.value()->step(kSelfTestRestMs)) {
                std::fprintf(stderr, "tinta: the app ended during its self-test\n");
                code = 1;
                break;
            }
        }
        if (code == 0) std::printf("tinta %s: started with its files from %s\n", TINTA_VERSION, options.assetDir.c_str());
    } else {
        tinta::sdl::StateReport report(*host.value(), [&app] { return app.value()->screen(); });
        report.setPath(tinta::sdl::StateReport::pathFromEnvironment());
        report.update();
        while (host.value()->step()) report.update();
        code = host.value()->exitCode();
    }
    app.value().reset();  // the app goes before the device it uses
    return code;
}
