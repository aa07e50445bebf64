/*
 * Starts the desktop program: it picks an asset directory, creates the SDL host, builds the app on
 * the host's device and stage, then runs the host's loop and returns its code. If the host or the
 * app can't be created, the error's message goes to stderr and the exit code is 1.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/desktop/gallery_folder.h"
#include "platform/sdl/host.h"
#include "shell/app.h"
#include "shell/app_root.h"

namespace {

// $TINTA_ASSETS, else the source tree's assets the build was made from, else assets/ beside
// the executable.
std::string findAssets() {
    namespace fs = std::filesystem;
    // A variable set to the empty string counts as unset.
    if (const char* env = std::getenv("TINTA_ASSETS"); env && *env) return env;
    std::error_code ec;
#ifdef TINTA_ASSET_DIR
    if (fs::is_directory(TINTA_ASSET_DIR, ec)) return TINTA_ASSET_DIR;
#endif
    // When the link can't be read, exe stays empty and the result is the relative path "assets".
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path() / "assets").string();
}

}  // namespace

int main(int, char**) {
    tinta::sdl::Host::Options options;
    options.assetDir = findAssets();
    options.galleryFolder = tinta::desktop::galleryFolderFromEnvironment();
    options.advertLink = tinta::app::AppRoot::upgradeLink();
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
    int code = host.value()->run();
    app.value().reset();  // the app goes before the device it uses
    return code;
}
