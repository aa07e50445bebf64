// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the whole app headless on the test device through a short script given on the command
// line, then writes the stage as drawn to a PNG. For looking at screens with a real photo.
//
//   tinta_screenshot [--assets DIR] [--scale S] STEP... --out shot.png
//
// Steps, run in order:
//   --tap PATH            tap a node by instance path ("b_adjust", "mySlider1/sliderKnob")
//   --press PATH | --release PATH
//   --drag PATH DX DY     press on the node, move by DX, DY stage units, release
//   --pick FILE           the picker's next answer is FILE (cancel: --cancel, error: --fail)
//   --tick N              N frames (completions are delivered at each)
//   --key back|menu|search
//   --pinch PATH FACTOR   a two-finger pinch centred on the node, by FACTOR
//   --rotate PATH DEG     a two-finger turn centred on the node, by DEG degrees clockwise
//   --clip SYMBOL FILE    show a preset clip's test screen over the menu with FILE's photo
//   --state N             send that clip to state N
//   --out FILE            write the stage now (may be given more than once)
//   --saved DIR           write every image the gallery has received so far into DIR, as the
//                         desktop gallery stores it (JPEG with its EXIF), image-1.jpg, image-2.jpg ...
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/codecs/photo_metadata.h"
#include "app/testing/harness.h"
#include "app/testing/preset_clip_fixture.h"
#include "tools/write_png.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: tinta_screenshot [--assets DIR] [--scale S] [--tap PATH] [--press PATH] [--release PATH]\n"
                 "       [--drag PATH DX DY] [--pick FILE] [--cancel] [--fail] [--tick N] [--key back|menu|search]\n"
                 "       [--pinch PATH FACTOR] [--rotate PATH DEG] [--clip SYMBOL FILE] [--state N] [--saved DIR]\n"
                 "       --out FILE.png\n");
    return 2;
}

using tinta::tools::writePng;

// The gallery's images so far, encoded the way the desktop gallery encodes a save; an error
// names the file that could not be written.
bool writeSaved(const tinta::testing::FakeGallery& gallery, const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "tinta_screenshot: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    for (size_t i = 0; i < gallery.saved().size(); ++i) {
        const std::string path = (fs::path(dir) / ("image-" + std::to_string(i + 1) + ".jpg")).string();
        auto jpeg = tinta::codecs::encodeSavedJpeg(*gallery.saved()[i], {std::time(nullptr), 0, 0, gallery.savedSources()[i]});
        if (!jpeg) {
            std::fprintf(stderr, "tinta_screenshot: %s: %s\n", path.c_str(), jpeg.error().message.c_str());
            return false;
        }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg.value().data()), std::streamsize(jpeg.value().size()));
        if (!out.flush()) {
            std::fprintf(stderr, "tinta_screenshot: cannot write %s\n", path.c_str());
            return false;
        }
    }
    std::printf("%zu saved image(s) in %s\n", gallery.saved().size(), dir.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string assets;
    double scale = 1;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--assets") assets = args[i + 1];
        if (args[i] == "--scale") scale = std::atof(args[i + 1].c_str());
    }
    tinta::testing::Harness h(assets);
    if (!h.ok()) {
        std::fprintf(stderr, "tinta_screenshot: %s\n", h.error().c_str());
        return 1;
    }
    bool wrote = false;
    std::unique_ptr<tinta::testing::PresetClipFixture> clip;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto need = [&](size_t n) {
            if (i + n >= args.size()) {
                std::fprintf(stderr, "tinta_screenshot: %s needs %zu value(s)\n", a.c_str(), n);
                std::exit(usage());
            }
        };
        auto check = [&](bool ok) {
            if (!ok) {
                std::fprintf(stderr, "tinta_screenshot: %s: %s\n", a.c_str(), h.error().c_str());
                std::exit(1);
            }
        };
        if (a == "--assets" || a == "--scale") {
            ++i;
        } else if (a == "--tap") {
            need(1);
            check(h.tap(args[++i]));
        } else if (a == "--press") {
            need(1);
            check(h.press(args[++i]));
        } else if (a == "--release") {
            need(1);
            check(h.release(args[++i]));
        } else if (a == "--drag") {
            need(3);
            std::string path = args[i + 1];
            double dx = std::atof(args[i + 2].c_str()), dy = std::atof(args[i + 3].c_str());
            i += 3;
            check(h.drag(path, dx, dy));
        } else if (a == "--pick") {
            need(1);
            h.gallery().queuePick(args[++i]);
        } else if (a == "--cancel") {
            h.gallery().queueCancel();
        } else if (a == "--fail") {
            h.gallery().queueError();
        } else if (a == "--tick") {
            need(1);
            h.tick(std::atoi(args[++i].c_str()));
        } else if (a == "--key") {
            need(1);
            const std::string& k = args[++i];
            h.key(k == "back" ? tinta::Key::Back : k == "menu" ? tinta::Key::Menu : k == "search" ? tinta::Key::Search : tinta::Key::Other);
        } else if (a == "--pinch" || a == "--rotate") {
            need(2);
            std::string path = args[i + 1];
            double v = std::atof(args[i + 2].c_str());
            i += 2;
            check(a == "--pinch" ? h.pinch(path, v) : h.turn(path, v));
        } else if (a == "--clip") {
            need(2);
            auto photo = tinta::codecs::decodeImageFile(args[i + 2]);
            if (!photo) {
                std::fprintf(stderr, "tinta_screenshot: %s\n", photo.error().message.c_str());
                return 1;
            }
            clip.reset();
            clip = std::make_unique<tinta::testing::PresetClipFixture>(h, args[i + 1]);
            clip->load(*photo);
            i += 2;
        } else if (a == "--state") {
            need(1);
            if (!clip || !clip->gotoState(std::atoi(args[++i].c_str()))) {
                std::fprintf(stderr, "tinta_screenshot: --state needs --clip first and a state of the clip\n");
                return 1;
            }
        } else if (a == "--out") {
            need(1);
            auto shot = h.renderStage(scale);
            if (!shot || !writePng(*shot, args[++i])) {
                std::fprintf(stderr, "tinta_screenshot: cannot write %s\n", args[i].c_str());
                return 1;
            }
            wrote = true;
        } else if (a == "--saved") {
            need(1);
            if (!writeSaved(h.gallery(), args[++i])) return 1;
            wrote = true;
        } else {
            std::fprintf(stderr, "tinta_screenshot: unknown step %s\n", a.c_str());
            return usage();
        }
    }
    return wrote ? 0 : usage();
}
