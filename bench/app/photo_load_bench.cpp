// SPDX-License-Identifier: GPL-3.0-or-later
// A tapped photo to its first frame, on the real desktop device (its decoder on the worker
// pool, completions through the app-thread queue) and the real app, drawn as the host draws
// (only what changed), beside TurboJPEG's own decode of the same camera-like files: 12, 48 and
// 100 MP, landscape and EXIF-turned portrait. Also the worst app-thread frame while a 100 MP
// photo loads, the frames kept at 60 Hz.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/renderer/bounds.h"
#include "engine/renderer/damage.h"
#include "engine/renderer/renderer.h"
#include "engine/stage.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/desktop_device.h"
#include "screens/color_effects.h"
#include "screens/fx_screen.h"
#include "shell/app.h"
#include "tools/camera_photo.h"

namespace {

using namespace tinta;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Size {
    int mp, width, height;
};
constexpr Size kSizes[] = {{12, 4000, 3000}, {48, 8000, 6000}, {100, 11547, 8660}};

// The camera-like photo of that size, landscape or stored landscape and EXIF-turned to a
// portrait; made once per build folder.
std::string photoPath(int mp, bool turned) {
    const Size& s = *std::find_if(std::begin(kSizes), std::end(kSizes), [&](const Size& z) { return z.mp == mp; });
    fs::create_directories(TINTA_BENCH_PHOTO_DIR);
    const std::string path = std::string(TINTA_BENCH_PHOTO_DIR) + "/camera-v2-" + std::to_string(mp) + "mp" +
                             (turned ? "-portrait" : "") + ".jpg";
    auto written = tools::writeCameraJpeg(path, s.width, s.height, turned ? 6 : 1);
    return written ? written.value() : std::string();
}

std::vector<uint8_t> readAll(const std::string& path) {
    auto bytes = codecs::readImageFile(path);
    return bytes ? std::move(bytes.value()) : std::vector<uint8_t>{};
}

// TurboJPEG alone: the file's bytes in memory, tjDecompress2 into 32-bit pixels just
// allocated, default flags, one thread.
void BM_TurboJpegDecode(benchmark::State& state) {
    const std::vector<uint8_t> jpeg = readAll(photoPath(int(state.range(0)), state.range(1) != 0));
    if (jpeg.empty()) return state.SkipWithError("no photo");
    for (auto _ : state) {
        tjhandle tj = tjInitDecompress();
        int w = 0, h = 0, sub = 0, cs = 0;
        tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &w, &h, &sub, &cs);
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[size_t(w) * h * 4]);
        if (tjDecompress2(tj, jpeg.data(), jpeg.size(), pixels.get(), w, w * 4, h, TJPF_BGRA, 0) != 0)
            state.SkipWithError("TurboJPEG failed");
        benchmark::DoNotOptimize(pixels.get());
        tjDestroy(tj);
    }
    state.counters["file_MB"] = double(jpeg.size()) / 1e6;
}
BENCHMARK(BM_TurboJpegDecode)
    ->ArgNames({"mp", "turned"})
    ->ArgsProduct({{12, 48, 100}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

struct NoSystem : device::System {
    void openLink(const std::string&) override {}
    void exit(int) override {}
    void setStageAlign(device::StageAlign) override {}
};

// The app on the desktop device, with a host's loop: completions drained on this thread,
// frames drawn with only what changed.
struct RealApp {
    fs::path gallery = fs::temp_directory_path() / ("tinta-bench-gallery-" + std::to_string(::getpid()));
    desktop::AppQueue queue;
    desktop::WorkerPool pool;
    desktop::DeviceOverlay overlay{TINTA_ASSET_DIR, queue, pool, {gallery, fs::path(TINTA_ASSET_DIR) / "samples", TINTA_ASSET_DIR}};
    NoSystem system;
    desktop::DesktopDevice device{gallery, overlay, queue, pool, system};
    Stage stage;
    std::unique_ptr<app::App> app;
    Renderer renderer;
    DamageTracker damage;
    std::shared_ptr<PixelBuffer> frame = PixelBuffer::filled(720, 1280, 0xff000000);
    std::mutex mutex;
    std::condition_variable posted;
    bool wake = false;

    RealApp() {
        auto made = app::App::create(device, stage, TINTA_ASSET_DIR);
        if (made) app = std::move(made.value());
        queue.setWakeup([this] {
            std::lock_guard lock(mutex);
            wake = true;
            posted.notify_one();
        });
    }
    ~RealApp() {
        queue.setWakeup(nullptr);
        std::error_code ec;
        fs::remove_all(gallery, ec);
    }
    bool tap(const char* name) {
        Node* n = stage.root().find(name);
        if (!n) return false;
        Rect b = n->contentBounds();
        Point p = n->localToGlobal({b.x + b.w / 2, b.y + b.h / 2});
        stage.pointerDown(p);
        stage.pointerUp(p);
        return true;
    }
    void draw() {
        SurfaceView v{frame->data(), frame->width(), frame->height(), frame->stride()};
        damage.collect(stage.root(), Affine{});
        kernels::PixelRect changed = damage.take({0, 0, v.width, v.height});
        if (!pixel_rect::isEmpty(changed)) renderer.drawFrame(stage.root(), v, Affine{}, 0xff141417, changed);
        stage.markDrawn();
    }
    // One iteration of the host's loop: completions, the tick, the frame.
    void frameStep() {
        queue.drain();
        stage.tick();
        if (stage.needsRedraw()) draw();
    }
    // As the host at rest: asleep until a completion arrives.
    bool waitForCompletion() {
        std::unique_lock lock(mutex);
        if (!posted.wait_for(lock, std::chrono::seconds(30), [this] { return wake; })) return false;
        wake = false;
        return true;
    }
    template <class S>
    S* screen(const char* button, const char* name) {
        if (!app || !tap(button)) return nullptr;
        for (int i = 0; i < 3; ++i) frameStep();
        Node* n = stage.root().find(name);
        return n ? n->controllerAs<S>() : nullptr;
    }
};

template <class S>
void tapToFirstFrame(benchmark::State& state, const char* button, const char* name) {
    const std::string path = photoPath(int(state.range(0)), state.range(1) != 0);
    if (path.empty()) return state.SkipWithError("no photo");
    RealApp a;
    S* screen = a.screen<S>(button, name);
    if (!screen) return state.SkipWithError("the screen did not open");
    app::GalleryFlow& flow = screen->flow();
    for (auto _ : state) {
        state.PauseTiming();
        // The pyramid's large levels follow the first frame on a worker; a next tap comes later.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The last photo is let go outside the timing, as the first pick of a visit replaces nothing.
        flow.photoNode().removeAllChildren();
        for (int i = 0; i < 2; ++i) a.frameStep();
        PixelBufferPtr last = flow.photo();
        state.ResumeTiming();
        // The tap on the picker's thumbnail selects the item; the screen asks its decoder.
        flow.onImgSelect({path, "camera.jpg"});
        while (flow.listeningToDecoder() && flow.photo() == last) {
            if (!a.waitForCompletion()) return state.SkipWithError("no completion");
            a.queue.drain();
        }
        if (flow.photo() == last) return state.SkipWithError("the photo did not load");
        a.stage.tick();
        a.draw();
        state.PauseTiming();
        if (!flow.photo()) state.SkipWithError("the photo did not load");
        last.reset();
        state.ResumeTiming();
    }
    state.counters["decoded_MP"] = flow.photo() ? double(flow.photo()->width()) * flow.photo()->height() / 1e6 : 0;
}

void BM_TapToFirstFrame_ColorEffects(benchmark::State& state) {
    tapToFirstFrame<app::ColorEffects>(state, "b_color", "coloreffect");
}
BENCHMARK(BM_TapToFirstFrame_ColorEffects)
    ->ArgNames({"mp", "turned"})
    ->ArgsProduct({{12, 48, 100}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

void BM_TapToFirstFrame_SpecialEffects(benchmark::State& state) {
    tapToFirstFrame<app::SpecialEffects>(state, "b_special", "specialEffect");
}
BENCHMARK(BM_TapToFirstFrame_SpecialEffects)
    ->ArgNames({"mp", "turned"})
    ->ArgsProduct({{12, 48, 100}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// Frames at 60 Hz from the tap until the photo is on screen and a few frames after: the
// longest time the app thread spends in one frame (completions, tick and drawing).
void BM_FramesDuringLoad(benchmark::State& state) {
    const std::string path = photoPath(100, state.range(0) != 0);
    if (path.empty()) return state.SkipWithError("no photo");
    RealApp a;
    auto* screen = a.screen<app::ColorEffects>("b_color", "coloreffect");
    if (!screen) return state.SkipWithError("the screen did not open");
    app::GalleryFlow& flow = screen->flow();
    double worst = 0;
    int frames = 0;
    for (auto _ : state) {
        flow.photoNode().removeAllChildren();
        for (int i = 0; i < 2; ++i) a.frameStep();
        auto t0 = Clock::now();
        flow.onImgSelect({path, "camera.jpg"});
        worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        auto next = Clock::now();
        int after = 0;
        PixelBufferPtr last = flow.photo();
        const auto giveUp = Clock::now() + std::chrono::seconds(30);
        while ((flow.photo() == last && Clock::now() < giveUp) || after++ < 5) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            auto f0 = Clock::now();
            a.frameStep();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
            ++frames;
        }
    }
    if (!flow.photo()) return state.SkipWithError("the photo did not load");
    state.counters["worst_frame_ms"] = worst;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_FramesDuringLoad)->ArgNames({"turned"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
