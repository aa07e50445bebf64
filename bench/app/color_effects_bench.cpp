// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-effects screen with a 12 MP photo loaded, in the host's frame path (tick, damage
// regions, draw, upload of the damage; bench/app/frame_rig.h): the first frame after a load, a
// frame while the strip is flicked, a frame with nothing moving, and the memory that a visit takes
// and gives back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/renderer/bounds.h"
#include "engine/renderer/damage.h"
#include "engine/renderer/mip_chain.h"
#include "engine/renderer/renderer.h"
#include "platform/desktop/codecs/encode.h"
#include "bench/app/bench_photo.h"
#include "app/testing/harness.h"
#include "bench/app/frame_rig.h"
#include "screens/color_effects.h"
#include "shell/app_root.h"
#include "tests/quality/quality_support.h"

namespace {

using namespace tinta;
using Clock = std::chrono::steady_clock;

using tinta::testing::quality::residentMB;

const std::string& photoPath() { return tinta::bench::detailedPhotoJpeg(); }

// The app on the test device in the host's frame path.
struct Screen : bench::FrameRig {
    app::ColorEffects* screen = nullptr;

    bool enter() {
        if (!h.ok() || !h.tap("b_color")) return false;
        screen = dynamic_cast<app::ColorEffects*>(h.root().screen());
        return screen != nullptr;
    }
    bool load() {
        if (!h.tap("btnSearch2B")) return false;
        h.gallery().queuePick(photoPath());
        h.tick(3);
        return screen->flow().photo() != nullptr;
    }
    void flick(double dx) { FrameRig::flick("mascara2B", "faja2B", dx); }
};

using bench::copyOf;

// A new photo as the decoder's worker hands it over: its smaller sizes are made there.
PixelBufferPtr decodedCopyOf(const PixelBuffer& src) {
    auto out = copyOf(src);
    MipChain::of(*out).buildAll();
    return out;
}

void BM_FirstFrameAfterLoad(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    s.settleArt();
    const PixelBufferPtr original = s.screen->flow().photo();
    for (auto _ : state) {
        state.PauseTiming();
        auto decoded = decodedCopyOf(*original);
        // The first load of a visit replaces nothing: the last photo is let go outside the timing.
        PixelBufferPtr last = s.screen->flow().photo();
        state.ResumeTiming();
        // On the app thread: the completion places the photo, then the frame is drawn.
        s.screen->flow().onImageLoaded(std::move(decoded));
        s.draw();
        state.PauseTiming();
        last.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFrameAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(12)->Repetitions(5);

// The whole strip, all 74 thumbnails, drawn from cold onto a surface of its own size.
void BM_AllThumbnailsFromCold(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    Node& faja = *s.h.find("faja2B");
    const int w = int(faja.displayedWidth()) + 1, hgt = int(faja.displayedHeight()) + 1;
    auto strip = PixelBuffer::filled(w, hgt, 0xff141417);
    SurfaceView v{strip->data(), w, hgt, strip->stride()};
    const PixelBufferPtr original = s.screen->flow().photo();
    Node* mask = faja.mask();
    faja.setMask(nullptr);  // draw every thumbnail, not only the viewport's
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->flow().onImageLoaded(copyOf(*original));
        state.ResumeTiming();
        s.renderer.draw(faja, v, Affine::translate(-faja.x(), -faja.y()));
    }
    faja.setMask(mask);
}
BENCHMARK(BM_AllThumbnailsFromCold)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_FlickFrame(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    // Arg 1: a preset is on the photo (its filtered layer is kept while the strip moves);
    // arg 0: the plain photo, drawn from its mip chain on every frame.
    if (state.range(0) == 1) s.screen->onThumbnail(1);  // thumbnails are numbered from 1
    s.settleArt();
    std::vector<double> ms;
    long drawn = 0;
    double dir = -1;
    s.flick(dir * 240);
    for (auto _ : state) {
        if (std::abs(s.screen->strip()._velocity2B) < 0.5) {  // nearly settled: flick again
            state.PauseTiming();
            Node& faja = *s.h.find("faja2B");
            dir = faja.x() < -6000 ? 1 : -1;
            s.flick(dir * 240);
            state.ResumeTiming();
        }
        auto t0 = Clock::now();
        drawn += s.frameStep();
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        ms.push_back(t * 1e3);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["frames_drawn"] = double(drawn);
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))];
}
BENCHMARK(BM_FlickFrame)->ArgName("preset")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(5);

void BM_IdleFrame(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    s.flick(-200);
    for (int i = 0; i < 1000; ++i) s.frameStep();  // let it settle
    s.settleArt();  // and the art asked for on the way arrive (the workers yield to the frames)
    long drawn = 0, frames = 0;
    for (auto _ : state) {
        drawn += s.frameStep();
        ++frames;
    }
    state.counters["frames_drawn"] = double(drawn);
    state.counters["frames"] = double(frames);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_VisitMemory(benchmark::State& state) {
    for (auto _ : state) {
        Screen s;
        if (!s.h.ok()) return state.SkipWithError("the app did not start");
        photoPath();
        s.draw();
        const double before = residentMB();
        if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
        s.draw();
        const double photoMB = double(s.screen->flow().photo()->byteSize()) / (1024.0 * 1024.0);
        const double loaded = residentMB();
        if (!s.h.tap("b_retorno2B")) return state.SkipWithError("no way back to the menu");
        s.draw();
        s.h.tick(2);
        s.draw();
        const double after = residentMB();
        state.counters["rss_menu_MB"] = before;
        state.counters["rss_loaded_MB"] = loaded;
        state.counters["rss_back_MB"] = after;
        state.counters["photo_MB"] = photoMB;
        state.counters["loaded_over_photo_MB"] = loaded - before - photoMB;
        state.counters["after_visit_MB"] = after - before;
    }
}
BENCHMARK(BM_VisitMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
