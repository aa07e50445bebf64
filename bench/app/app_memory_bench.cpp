// SPDX-License-Identifier: GPL-3.0-or-later
// The real app's memory as the system sees it: the SDL host on SDL's offscreen window, the
// desktop device on a gallery holding one 12 MP photo, the app. Each of the six screens is
// visited in turn, twice: entered from the menu by a touch, the photo picked in the picker and
// shown, and left by the back key. The resident memory is read on the menu before the first
// visit and after each visit, as it is: nothing here gives free memory back first.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/app/bench_photo.h"
#include "engine/node.h"
#include "platform/sdl/host.h"
#include "shell/app.h"

namespace fs = std::filesystem;
using namespace tinta;

namespace {

std::string env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

size_t countBitmaps(const Node& root) {
    size_t n = root.kind() == Node::Kind::Bitmap ? 1 : 0;
    for (const auto& c : root.children()) n += countBitmaps(*c);
    return n;
}

struct Visit {
    const char* name;        // the counter's name
    const char* menuButton;  // on the main menu
    const char* label;       // the screen's state label
    const char* search;      // what opens the picker, after `first` if any
    const char* first;       // tapped before the search (the frames screen's template)
};
const Visit kVisits[] = {
    {"adjust", "b_adjust", "ajustemanual", "btnSearch", nullptr},
    {"color", "b_color", "coloreffect", "btnSearch2B", nullptr},
    {"special", "b_special", "specialEffect", "btnSearch3", nullptr},
    {"magazine", "b_magazine", "magazine", "btnSearch3", nullptr},
    {"artistic", "b_artistic", "artistic", "btnSearch3", nullptr},
    {"frames", "b_frames", "frames", "a1/btnSearch3", "marco1"},
};

struct RealApp {
    fs::path gallery;
    std::unique_ptr<sdl::Host> host;
    std::unique_ptr<app::App> app;

    RealApp() {
        std::string t = (fs::temp_directory_path() / "tinta-memory-bench-XXXXXX").string();
        gallery = ::mkdtemp(t.data());
        fs::copy_file(bench::detailedPhotoJpeg(), gallery / "photo.jpg");
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        sdl::Host::Options o;
        o.assetDir = env("TINTA_ASSETS", TINTA_ASSET_DIR);
        o.galleryFolder = gallery;
        auto h = sdl::Host::create(o);
        if (!h) return;
        host = std::move(h.value());
        auto a = app::App::create(host->device(), host->stage(), o.assetDir);
        if (a) app = std::move(a.value());
    }
    ~RealApp() {
        app.reset();
        host.reset();
        std::error_code ec;
        fs::remove_all(gallery, ec);
    }
    bool ok() const { return app != nullptr; }

    void steps(int n) {
        for (int i = 0; i < n; ++i) host->step(1);
    }
    // Turns of the loop until `done`, within a bound (a broken build must not hang).
    template <class F>
    bool until(F done, int bound = 3000) {
        for (int i = 0; i < bound; ++i) {
            if (done()) return true;
            host->step(5);
        }
        return done();
    }
    void finger(uint32_t type, Point p) {
        Point px = host->view().toPixels(p);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = 1;
        e.tfinger.x = float(px.x / host->pixelWidth());
        e.tfinger.y = float(px.y / host->pixelHeight());
        SDL_PushEvent(&e);
    }
    void tap(const Node& n) {
        Rect b = n.contentBounds();
        Point p = n.localToGlobal({b.x + b.w / 2, b.y + b.h / 2});
        finger(SDL_FINGERDOWN, p);
        finger(SDL_FINGERUP, p);
        steps(3);
    }
    // "a1/btnSearch3": the shallowest a1, then its own btnSearch3.
    bool tapApp(std::string_view path) {
        size_t slash = path.find('/');
        Node* n = host->stage().root().find(path.substr(0, slash));
        if (n && slash != std::string_view::npos) n = n->find(path.substr(slash + 1));
        if (!n) return false;
        tap(*n);
        return true;
    }
    void backKey() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
        steps(3);
    }
    // On the menu with nothing over it, and drawn at rest.
    bool settleOnMenu() {
        if (!until([&] { return app->screen() == "menu"; })) return false;
        steps(10);
        if (host->overlay().interstitialShown()) backKey();
        return until([&] { return !host->overlay().interstitialShown() && !host->overlay().busy() && !host->hasWork(); });
    }
    bool visit(const Visit& v) {
        if (!tapApp(v.menuButton) || !until([&] { return app->screen() == v.label; })) return false;
        steps(10);
        if (v.first && !tapApp(v.first)) return false;
        if (!tapApp(v.search)) return false;
        desktop::Picker& picker = host->overlay().picker();
        if (!until([&] { return picker.isOpen() && !picker.scanning() && picker.itemCount() > 0; })) return false;
        steps(5);
        tap(*picker.cell(0));
        if (!until([&] { return !picker.isOpen() && !host->overlay().busy() && countBitmaps(host->stage().root()) > 0; }))
            return false;
        steps(30);  // the photo on screen for half a second
        backKey();
        return settleOnMenu();
    }
};

void BM_RealAppMemory(benchmark::State& state) {
    for (auto _ : state) {
        RealApp a;
        if (!a.ok()) return state.SkipWithError("the app did not start (no offscreen window?)");
        if (!a.settleOnMenu()) return state.SkipWithError("the menu did not settle");
        a.steps(60);
        const double menu = residentMB();
        double worst = 0, last = menu;
        for (int round = 1; round <= 2; ++round)
            for (const Visit& v : kVisits) {
                if (!a.visit(v)) return state.SkipWithError((std::string("the visit failed: ") + v.name).c_str());
                a.steps(60);
                last = residentMB();
                worst = std::max(worst, last - menu);
                state.counters[std::string("menu_after_") + v.name + std::to_string(round) + "_MB"] = last;
            }
        state.counters["menu_before_MB"] = menu;
        state.counters["menu_after_over_before_worst_MB"] = worst;
        state.counters["menu_after_over_before_last_MB"] = last - menu;
    }
}
BENCHMARK(BM_RealAppMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
