// SPDX-License-Identifier: GPL-3.0-or-later
// The magazine (screen:0) and artistic (screen:1) screens with a 12 MP photo loaded, in the host's
// frame path (tick, damage regions, draw, upload of the damage; bench/app/frame_rig.h): the first
// frame after a load with all 21 thumbnails drawn from cold, a frame while the strip is flicked, a
// frame during a pinch, the save, and the memory that a visit takes and gives back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/renderer/renderer.h"
#include "platform/desktop/codecs/encode.h"
#include "bench/app/bench_photo.h"
#include "app/testing/harness.h"
#include "bench/app/frame_rig.h"
#include "screens/look_screens.h"
#include "tests/quality/quality_support.h"

namespace {

using namespace tinta;
using Clock = std::chrono::steady_clock;
using tinta::testing::quality::residentMB;

const std::string& photoPath() { return tinta::bench::detailedPhotoJpeg(); }

// The screens' looks that the frames are measured with: the magazine's thumbnail 9 (state 10,
// screen with blur 12) and the artistic screen's thumbnail 13 (a pencil state, blur 60, with a
// colour overlay and the pro button).
constexpr int kLook[] = {9, 13};
const char* kMenu[] = {"b_magazine", "b_artistic"};
const char* kLabel[] = {"magazine", "artistic"};

// The app on the test device in the host's frame path.
struct Screen : bench::FrameRig {
    explicit Screen(int which) : which(which) {}
    int which;
    app::LookScreen* screen = nullptr;

    bool enter() {
        if (!h.ok() || !h.tap(kMenu[which])) return false;
        Node* view = h.find(kLabel[which]);
        screen = view ? view->controllerAs<app::LookScreen>() : nullptr;
        return screen != nullptr;
    }
    bool load() {
        h.gallery().queuePick(photoPath());
        if (!h.tap("btnSearch3")) return false;
        h.tick(3);
        return screen->flow().photo() != nullptr;
    }
    bool ready() {
        if (!enter() || !load()) return false;
        screen->funcionA(kLook[which]);
        settleArt();
        return true;
    }
    void flick(double dx) { FrameRig::flick("mascara", "faja2", dx); }
};

using bench::copyOf;

struct Percentiles {
    std::vector<double> ms;
    void add(double seconds) { ms.push_back(seconds * 1e3); }
    void report(benchmark::State& state) {
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    }
};

// A new photo (a copy of the buffer, so every cache is cold), then the frame with the stage
// and the whole strip: the 21 thumbnails drawn unmasked onto a surface of the strip's size.
void BM_LookFirstFrame(benchmark::State& state) {
    Screen s(int(state.range(0)));
    if (!s.ready()) return state.SkipWithError("the screen or the photo did not load");
    Node& faja = *s.h.find("faja2");
    const int w = int(faja.displayedWidth()) + 1, hgt = int(faja.displayedHeight()) + 1;
    auto strip = PixelBuffer::filled(w, hgt, 0xff22232a);
    SurfaceView v{strip->data(), w, hgt, strip->stride()};
    const PixelBufferPtr original = s.screen->flow().photo();
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->flow().onImageLoaded(copyOf(*original));
        state.ResumeTiming();
        s.draw();
        Node* mask = faja.mask();
        faja.setMask(nullptr);
        s.renderer.draw(faja, v, Affine::translate(-faja.x(), -faja.y()));
        faja.setMask(mask);
    }
}
BENCHMARK(BM_LookFirstFrame)->ArgName("screen")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(12)->Repetitions(5);

void BM_LookFlickFrame(benchmark::State& state) {
    Screen s(int(state.range(0)));
    if (!s.ready()) return state.SkipWithError("the screen or the photo did not load");
    Percentiles p;
    double dir = -1;
    s.flick(dir * 240);
    for (auto _ : state) {
        if (std::abs(s.screen->strip()._velocity) < 0.5) {
            state.PauseTiming();
            dir = s.h.find("faja2")->x() < -1800 ? 1 : -1;
            s.flick(dir * 240);
            state.ResumeTiming();
        }
        auto t0 = Clock::now();
        s.frameStep();
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        p.add(t);
    }
    p.report(state);
}
BENCHMARK(BM_LookFlickFrame)->ArgName("screen")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(5);

// One pinch step on the stage (in and out in turn, so the scale stays near 1) and its frame.
void BM_LookPinchFrame(benchmark::State& state) {
    Screen s(int(state.range(0)));
    if (!s.ready()) return state.SkipWithError("the screen or the photo did not load");
    Percentiles p;
    int i = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.h.pinch("PRECONTENEDOR", (i++ % 2) ? 1 / 1.03 : 1.03);
        s.frameStep();
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        p.add(t);
    }
    p.report(state);
}
BENCHMARK(BM_LookPinchFrame)->ArgName("screen")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(5);

// The save as the button does it: the screen copied at the tap, then the 1024 x 1024 image
// drawn from the copy (on the gallery's worker in the app; the test gallery draws it when it
// answers, at the next tick) and handed to the gallery.
void BM_LookSave(benchmark::State& state) {
    Screen s(int(state.range(0)));
    if (!s.ready()) return state.SkipWithError("the screen or the photo did not load");
    s.h.tick(1);  // the art of the save made ahead of the first tap
    s.waitForArt();
    for (auto _ : state) {
        s.screen->flow().saveImg();
        s.h.device().completions().deliver();  // the answer alone, without a tick's frame
        state.PauseTiming();
        if (s.h.gallery().saved().size() != 1) return state.SkipWithError("the save did not complete");
        s.h.gallery().clearSaved();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LookSave)->ArgName("screen")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);

void BM_LookVisitMemory(benchmark::State& state) {
    for (auto _ : state) {
        Screen s(int(state.range(0)));
        if (!s.h.ok()) return state.SkipWithError("the app did not start");
        photoPath();
        s.draw();
        const double before = residentMB();
        if (!s.ready()) return state.SkipWithError("the screen or the photo did not load");
        const double photoMB = double(s.screen->flow().photo()->byteSize()) / (1024.0 * 1024.0);
        const double loaded = residentMB();
        if (!s.h.tap("b_retorno3")) return state.SkipWithError("no way back to the menu");
        s.draw();
        s.h.tick(2);
        s.draw();
        const double after = residentMB();
        state.counters["photo_MB"] = photoMB;
        state.counters["loaded_over_photo_MB"] = loaded - before - photoMB;
        state.counters["after_visit_MB"] = after - before;
    }
}
BENCHMARK(BM_LookVisitMemory)->ArgName("screen")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
