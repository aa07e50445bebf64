// SPDX-License-Identifier: GPL-3.0-or-later
// The two preset clips on their test screen with a 12 MP photo, in the host's frame path (damage
// regions, draw, upload of the damage; bench/app/frame_rig.h): a frame while the holder is pinched
// (the magazine clip in state 10, the pencil clip in a pencil state), a 1024x1024 save of either
// clip, and a state change with its frame (the time, and the photo-sized buffers it allocates:
// none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/renderer/renderer.h"
#include "bench/app/bench_photo.h"
#include "app/testing/harness.h"
#include "app/testing/preset_clip_fixture.h"
#include "bench/app/frame_rig.h"

namespace {

// Large allocations while counting is on: every pixel buffer and pooled surface goes through
// the aligned operator new.
std::atomic<bool> counting{false};
std::atomic<size_t> countFrom{0};
std::atomic<long> largeAllocations{0};

void note(size_t bytes) {
    if (counting.load(std::memory_order_relaxed) && bytes >= countFrom.load(std::memory_order_relaxed)) ++largeAllocations;
}

}  // namespace

void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    note(n);
    size_t al = size_t(a);
    return std::aligned_alloc(al, (n + al - 1) / al * al);
}
void* operator new(size_t n, std::align_val_t a) {
    void* p = operator new(n, a, std::nothrow);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace tinta;
using Clock = std::chrono::steady_clock;

PixelBufferPtr photo12MP() { return tinta::bench::detailedPhoto12MP(); }

const char* const kClips[] = {"NUEVOFM", "MC_CENTRADO_PENCILSKETCH2"};
const int kLookState[] = {10, 2};  // screen with blur 12; darken with blur 60 and two matrices

// The test screen over the app in the host's frame path.
struct Screen : bench::FrameRig {
    std::unique_ptr<testing::PresetClipFixture> clip;

    explicit Screen(int which) {
        if (!h.ok()) return;
        clip = std::make_unique<testing::PresetClipFixture>(h, kClips[which]);
        clip->load(photo12MP());
        clip->gotoState(kLookState[which]);
        settleArt();
    }
    bool ok() const { return clip != nullptr; }
};

void percentiles(benchmark::State& state, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))];
}

// One display frame while two fingers pinch the holder: the gesture's event, then the draw.
void BM_PresetPinchFrame(benchmark::State& state) {
    Screen s(int(state.range(0)));
    if (!s.ok()) return state.SkipWithError("the app did not start");
    Point centre = s.h.centreOf(s.clip->CENTRADO());
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        // In and out between about 1 and 1.3 times, a little each frame, as fingers move.
        double f = (i++ / 30) % 2 == 0 ? 1.01 : 1 / 1.01;
        auto t0 = Clock::now();
        s.h.stage().zoomGesture(centre, f, f, GesturePhase::Update);
        s.draw();
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        ms.push_back(t * 1e3);
    }
    percentiles(state, ms);
}
BENCHMARK(BM_PresetPinchFrame)->ArgName("clip")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(5);

// PRECONTENEDOR into a new 1024x1024 image, as the screens save: the photo as loaded (fitted
// to the panel), or zoomed in and turned so that it covers the whole image.
void BM_PresetRender1024(benchmark::State& state) {
    Screen s(int(state.range(0)));
    if (!s.ok()) return state.SkipWithError("the app did not start");
    if (state.range(1) == 1) {
        s.clip->CENTRADO().setScale(1.3);
        s.clip->CENTRADO().setRotation(20);
    }
    for (auto _ : state) benchmark::DoNotOptimize(s.clip->save());
}
BENCHMARK(BM_PresetRender1024)
    ->ArgNames({"clip", "turned"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A tap on a look: the state change and the frame that shows it, and the photo-sized buffers
// allocated on the way (a state change makes no pixel copy, and the frame reuses pooled layers).
void BM_PresetStateChangeFrame(benchmark::State& state) {
    Screen s(0);
    if (!s.ok()) return state.SkipWithError("the app did not start");
    const int looks[] = {10, 14, 2, 7};
    int i = 0;
    for (int warm = 0; warm < 4; ++warm) {  // every look drawn once: the pool holds its layers
        s.clip->gotoState(looks[warm]);
        s.draw();
    }
    countFrom = photo12MP()->byteSize();
    largeAllocations = 0;
    std::vector<double> ms, change;
    for (auto _ : state) {
        counting = true;
        auto t0 = Clock::now();
        s.clip->gotoState(looks[i++ % 4]);
        auto t1 = Clock::now();
        s.draw();
        auto t2 = Clock::now();
        counting = false;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        ms.push_back(std::chrono::duration<double>(t2 - t0).count() * 1e3);
        change.push_back(std::chrono::duration<double>(t1 - t0).count() * 1e6);
    }
    percentiles(state, ms);
    std::sort(change.begin(), change.end());
    state.counters["change_us"] = change[change.size() / 2];
    state.counters["photo_sized_allocations"] = double(largeAllocations.load());
}
BENCHMARK(BM_PresetStateChangeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
