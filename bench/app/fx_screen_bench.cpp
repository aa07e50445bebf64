// SPDX-License-Identifier: GPL-3.0-or-later
// The special-effects screen with a 12 MP photo loaded, in the host's frame path (tick, damage
// regions, draw, upload of the damage; bench/app/frame_rig.h): the first frame after a load (all 74
// thumbnails from cold), a frame while the strip is flicked, the frame after a tap that changes the
// effect, a pinch frame, the 1024x768 save, and the memory that a visit takes and gives back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/testing/harness.h"
#include "bench/app/bench_photo.h"
#include "bench/app/frame_rig.h"
#include "engine/art.h"
#include "engine/renderer/art_service.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/vector_raster.h"
#include "engine/snapshot.h"
#include "platform/desktop/codecs/encode.h"
#include "screens/fx_screen.h"
#include "shell/app_root.h"
#include "tests/quality/quality_support.h"

namespace {

using namespace tinta;
using Clock = std::chrono::steady_clock;

using tinta::testing::quality::residentMB;

const std::string& photoPath() { return tinta::bench::detailedPhotoJpeg(); }

// The app on the test device in the host's frame path.
struct Screen : bench::FrameRig {
    app::SpecialEffects* screen = nullptr;

    bool enter() {
        if (!h.ok() || !h.tap("b_special")) return false;
        screen = dynamic_cast<app::SpecialEffects*>(h.root().screen());
        return screen != nullptr;
    }
    bool load() {
        if (!h.tap("btnSearch3")) return false;
        h.gallery().queuePick(photoPath());
        h.tick(3);
        return screen->flow().photo() != nullptr;
    }
    void flick(double dx) { FrameRig::flick("mascara", "faja2", dx); }
};

using bench::copyOf;

void percentiles(benchmark::State& state, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))];
    state.counters["worst_ms"] = ms.back();
}

// The frame after a load: the photo inside the effect and the thumbnails in view, all cold.
void BM_FxFirstFrameAfterLoad(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    s.screen->funcion(s.screen->PRECONTENEDOR().stateForLabel("A2"));
    s.settleArt();
    const PixelBufferPtr original = s.screen->flow().photo();
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->flow().onImageLoaded(copyOf(*original));
        state.ResumeTiming();
        s.draw();
    }
}
BENCHMARK(BM_FxFirstFrameAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(12)->Repetitions(5);

// All 74 thumbnails drawn onto a surface of the strip's size, their photo copies from cold
// after a load (no pyramid built); the effects' art over them was made before the loop (it
// does not change with the photo).
void BM_FxAllThumbnailsNewPhoto(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    Node& faja = *s.h.find("faja2");
    const int w = int(faja.displayedWidth()) + 1, hgt = int(faja.displayedHeight()) + 1;
    auto strip = PixelBuffer::filled(w, hgt, 0xff141417);
    SurfaceView v{strip->data(), w, hgt, strip->stride()};
    const PixelBufferPtr original = s.screen->flow().photo();
    Node* mask = faja.mask();
    faja.setMask(nullptr);
    s.renderer.draw(faja, v, Affine::translate(-faja.x(), -faja.y()));
    s.waitForArt();  // the effects' art, made by the workers before the photo arrives
    s.renderer.draw(faja, v, Affine::translate(-faja.x(), -faja.y()));
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->flow().onImageLoaded(copyOf(*original));
        state.ResumeTiming();
        s.renderer.draw(faja, v, Affine::translate(-faja.x(), -faja.y()));
    }
    faja.setMask(mask);
}
BENCHMARK(BM_FxAllThumbnailsNewPhoto)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_FxFlickFrame(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    s.screen->funcion(s.screen->PRECONTENEDOR().stateForLabel("E1"));
    s.settleArt();
    std::vector<double> ms;
    double dir = -1;
    s.flick(dir * 240);
    for (auto _ : state) {
        if (std::abs(s.screen->strip()._velocity) < 0.5) {
            state.PauseTiming();
            Node& faja = *s.h.find("faja2");
            dir = faja.x() < -12000 ? 1 : faja.x() > -200 ? -1 : dir;
            s.flick(dir * 240);
            state.ResumeTiming();
        }
        auto t0 = Clock::now();
        s.frameStep();
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        ms.push_back(t * 1e3);
    }
    percentiles(state, ms);
}
BENCHMARK(BM_FxFlickFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1500)->Repetitions(5);

// A tap on a thumbnail and the frame that follows, over every effect in turn: the new state's
// art is built and rasterised, the old one's dropped.
void BM_FxTapFrame(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    s.settleArt();
    Clip& clip = s.screen->PRECONTENEDOR();
    std::vector<double> ms;
    int next = 2;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.screen->funcion(next);
        s.draw();
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        ms.push_back(t * 1e3);
        next = next == clip.numStates() ? 2 : next + 1;
    }
    percentiles(state, ms);
}
BENCHMARK(BM_FxTapFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(74 * 3)->Repetitions(5);

void BM_FxPinchFrame(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    s.screen->funcion(s.screen->PRECONTENEDOR().stateForLabel("G1"));
    s.settleArt();
    std::vector<double> ms;
    const Point at = s.h.centreOf(*s.h.find("ventanaPRE"));  // the middle of the photo area
    s.h.stage().zoomGesture(at, 1, 1, GesturePhase::Begin);
    int i = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const double f = (i++ / 20) % 2 ? 0.99 : 1.01;
        s.h.stage().zoomGesture(at, f, f, GesturePhase::Update);
        s.draw();
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        ms.push_back(t * 1e3);
    }
    s.h.stage().zoomGesture(at, 1, 1, GesturePhase::End);
    state.counters["scale"] = s.screen->CENTRADO().scaleX();
    percentiles(state, ms);
}
BENCHMARK(BM_FxPinchFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400)->Repetitions(5);

// The save's render: the effect clip in its own coordinates into a new 1024x768 image.
void BM_FxSave1024x768(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    s.screen->funcion(s.screen->PRECONTENEDOR().stateForLabel("E1"));
    s.settleArt();
    Renderer saver;  // the app's own renderer for saves, as the flow uses
    for (auto _ : state) {
        auto image = saver.renderToBitmap(s.screen->PRECONTENEDOR(), 1024, 768);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_FxSave1024x768)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);

// A save a moment after a tap on an effect (a third of a second, while the frames go on): what
// the gallery's worker does, the screen's copy drawn into 1024x768 with the art made ahead for
// it, over every effect in turn.
void BM_FxSaveAfterTap(benchmark::State& state) {
    Screen s;
    if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
    s.settleArt();
    Renderer& app = s.h.root().context().renderer;
    std::vector<double> ms;
    int next = 2;
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->funcion(next);
        for (auto until = Clock::now() + std::chrono::milliseconds(330); Clock::now() < until;) {
            s.frameStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        auto shown = snapshotForDrawing(s.screen->PRECONTENEDOR());
        auto ahead = app.prefetchForSave(s.screen->PRECONTENEDOR());
        std::erase_if(ahead, [](const auto& r) { return !r->ready() || !r->pixels(); });
        state.ResumeTiming();
        auto t0 = Clock::now();
        Renderer saver;
        saver.useRasters(ahead);
        auto image = saver.renderToBitmap(*shown, 1024, 768);
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(image);
        state.SetIterationTime(t);
        ms.push_back(t * 1e3);
        next = next == s.screen->PRECONTENEDOR().numStates() ? 2 : next + 1;
    }
    percentiles(state, ms);
}
BENCHMARK(BM_FxSaveAfterTap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(74)->Repetitions(2);

// Three visits from the menu, each with a load: the first only loads and leaves; the next two
// also choose every effect once and flick the strip to its end (what a curious user does). The
// first touring visit also fills what the process keeps for good (the fonts of the effects'
// lettering, the renderer's surfaces); the second shows what a visit leaves behind.
// Each effect's art rasterised alone, at the thumbnail's size and at the screen's: what a
// thumbnail scrolling into view and a tap on it cost for the art. The worst effect is named.
void BM_FxArtRaster(benchmark::State& state) {
    Screen s;
    if (!s.h.ok()) return state.SkipWithError("the app did not start");
    const Table* table = s.h.root().context().library.table("specialEffects");
    if (!table) return state.SkipWithError("no table specialEffects");
    std::vector<std::pair<std::string, ArtPtr>> arts;
    for (size_t r = 0; r < table->size(); ++r) {
        const std::string id = table->text(r, table->column("effect"));
        auto art = Art::load(std::string(TINTA_ASSET_DIR) + "/art/effects/" + id + ".svg");
        if (!art) return state.SkipWithError(art.error().message.c_str());
        arts.emplace_back(id, art.value());
    }
    const double scale = state.range(0) == 0 ? 173.0 / 1024 : 672.0 / 1024;
    std::vector<double> ms;
    double worst = 0;
    std::string worstId;
    size_t i = 0;
    for (auto _ : state) {
        const auto& [id, art] = arts[i++ % arts.size()];
        auto t0 = Clock::now();
        auto raster = rasteriseArt(*art, scale, scale, int(std::ceil(1024 * scale)), int(std::ceil(768 * scale)));
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(raster);
        state.SetIterationTime(t);
        ms.push_back(t * 1e3);
        if (i > arts.size() && t * 1e3 > worst) worst = t * 1e3, worstId = id;  // after one warm-up round
    }
    percentiles(state, ms);
    state.SetLabel("slowest " + worstId);
}
BENCHMARK(BM_FxArtRaster)->ArgName("screen")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(74 * 4);

void BM_FxVisitMemory(benchmark::State& state) {
    for (auto _ : state) {
        Screen s;
        if (!s.h.ok()) return state.SkipWithError("the app did not start");
        photoPath();
        s.draw();
        double photoMB = 0, loaded = 0, toured = 0;
        double menu[3] = {0, 0, 0}, back[3] = {0, 0, 0};
        for (int visit = 0; visit < 3; ++visit) {
            menu[visit] = residentMB();
            if (!s.enter() || !s.load()) return state.SkipWithError("the screen or the photo did not load");
            s.draw();
            if (visit == 0) loaded = residentMB();
            for (int st = 2; visit > 0 && st <= s.screen->PRECONTENEDOR().numStates(); ++st) {
                s.screen->funcion(st);
                s.draw();
            }
            for (int i = 0; visit > 0 && i < 30; ++i) {
                s.flick(-600);
                for (int k = 0; k < 10; ++k) s.frameStep();
            }
            photoMB = double(s.screen->flow().photo()->byteSize()) / (1024.0 * 1024.0);
            if (visit == 1) toured = residentMB() - menu[1] + menu[0];
            if (!s.h.tap("b_retorno3")) return state.SkipWithError("no way back to the menu");
            s.draw();
            s.h.tick(2);
            s.draw();
            back[visit] = residentMB();
        }
        state.counters["rss_menu_MB"] = menu[0];
        state.counters["rss_loaded_MB"] = loaded;
        state.counters["photo_MB"] = photoMB;
        state.counters["loaded_over_photo_MB"] = loaded - menu[0] - photoMB;
        state.counters["toured_over_photo_MB"] = toured - menu[0] - photoMB;
        state.counters["after_visit_MB"] = back[0] - menu[0];
        state.counters["first_tour_after_MB"] = back[1] - menu[1];
        state.counters["after_tour_MB"] = back[2] - menu[2];
    }
}
BENCHMARK(BM_FxVisitMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
