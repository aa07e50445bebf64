// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery picker on a folder of 500 photos of 12 MP: time from opening it to the first
// screen of thumbnails shown (scan, scaled JPEG decodes on the workers, delivery on the app
// thread), as a user sees it. And the memory of the whole app, at its menu, after flinging the
// picker through 2,000 photos and back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/renderer/renderer.h"
#include "engine/stage.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/codecs/encode.h"
#include "platform/desktop/gallery_folder.h"
#include "platform/desktop/overlay.h"
#include "platform/desktop/thumbnail.h"
#include "shell/app.h"
#include "tests/fixtures.h"
#include "tests/quality/quality_support.h"

namespace fs = std::filesystem;
using namespace tinta;
using namespace tinta::desktop;

namespace {

std::string env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// A folder of `count` 4000 x 3000 JPEGs (hard links of one file, each with its own time).
struct Gallery {
    fs::path dir;
    explicit Gallery(int count) {
        std::string t = (fs::temp_directory_path() / "tinta-picker-bench-XXXXXX").string();
        dir = ::mkdtemp(t.data());
        auto src = codecs::decodeImageFile(tinta::testing::fixture("photos/after-the-rain.jpg"));
        if (!src) throw std::runtime_error(src.error().message);
        const PixelBuffer& s = *src.value();
        auto big = PixelBuffer::create(4000, 3000);
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x) big->row(y)[x] = s.pixel(x * s.width() / 4000, y * s.height() / 3000);
        auto jpeg = codecs::encodeJpeg(*big, 92);
        auto first = writeNewFile(dir, "photo", jpeg.value());
        auto now = fs::file_time_type::clock::now();
        for (int i = 1; i < count; ++i) {
            fs::path p = dir / ("photo_" + std::to_string(i) + ".jpg");
            fs::create_hard_link(first.value(), p);
        }
        // Hard links share one time; the scan's order does not matter to the measure.
        fs::last_write_time(first.value(), now);
    }
    ~Gallery() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_PickerFirstScreen(benchmark::State& state) {
    static Gallery gallery(500);
    AppQueue queue;
    WorkerPool pool;
    std::string assets = env("TINTA_ASSETS", TINTA_ASSET_DIR);
    DeviceOverlay overlay(assets, queue, pool, {gallery.dir, fs::path(assets) / "samples", assets});
    Picker& picker = overlay.picker();
    size_t shownCells = 0, photos = 0;
    for (auto _ : state) {
        picker.open(std::make_shared<RequestState>(), [](const device::PickResult&) {});
        for (;;) {
            if (queue.drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (picker.scanning() || picker.itemCount() == 0) continue;
            size_t onScreen = 0, shown = 0;
            for (size_t i = 0; i < picker.itemCount() && picker.cell(i)->visible(); ++i) {
                ++onScreen;
                shown += picker.thumbnailShown(i);
            }
            if (onScreen > 0 && shown == onScreen) {
                shownCells = shown;
                photos = picker.itemCount();
                break;
            }
        }
        state.PauseTiming();
        picker.close();
        // Thumbnails in flight for the rows below finish before the next round.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        queue.drain();
        state.ResumeTiming();
    }
    state.counters["photos"] = double(photos);
    state.counters["thumbnails_on_screen"] = double(shownCells);
    state.counters["workers"] = pool.size();
}
BENCHMARK(BM_PickerFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One thumbnail of a 12 MP JPEG on one core: the scaled decode, orientation and area average.
void BM_ThumbnailOf12MpJpeg(benchmark::State& state) {
    static Gallery gallery(1);
    std::string path = (gallery.dir / "photo.jpg").string();
    for (auto _ : state) benchmark::DoNotOptimize(makeThumbnail(path, Picker::kThumbPixels, 12));
}
BENCHMARK(BM_ThumbnailOf12MpJpeg)->Unit(benchmark::kMillisecond);

struct NoSystem : device::System {
    void openLink(const std::string&) override {}
    void exit(int) override {}
    void setStageAlign(device::StageAlign) override {}
};

// The app on the desktop device, drawn as the host draws it (stage, then the device's overlay)
// on a 720 x 1280 frame, one frame every 1/60 s.
struct DesktopApp {
    AppQueue queue;
    WorkerPool pool;
    std::string assets = env("TINTA_ASSETS", TINTA_ASSET_DIR);
    DeviceOverlay overlay;
    Stage stage;
    NoSystem system;
    DesktopDevice device;
    std::unique_ptr<app::App> app;
    Renderer renderer;
    std::shared_ptr<PixelBuffer> frame = PixelBuffer::filled(720, 1280, 0xff000000);
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();

    explicit DesktopApp(const fs::path& gallery)
        : overlay(assets, queue, pool, {gallery, fs::path(assets) / "samples", assets}),
          device(gallery, overlay, queue, pool, system) {
        auto made = app::App::create(device, stage, assets);
        if (made) app = std::move(made.value());
    }
    void step() {
        std::this_thread::sleep_until(next);
        next += std::chrono::microseconds(16'667);
        queue.drain();
        overlay.tick();
        stage.tick();
        if (stage.needsRedraw() || overlay.stage().needsRedraw()) {
            SurfaceView v{frame->data(), frame->width(), frame->height(), frame->stride()};
            renderer.drawFrame(stage.root(), v, Affine{}, 0xff141417);
            renderer.draw(overlay.stage().root(), v, Affine{});
            stage.markDrawn();
            overlay.stage().markDrawn();
        }
    }
    // A quick upward (down the list) or downward swipe over the grid, let go at speed.
    void fling(double direction) {
        Stage& s = overlay.stage();
        Point p{360, direction > 0 ? 1100.0 : 300.0};
        s.pointerDown(p);
        for (int i = 0; i < 5; ++i) {
            p.y -= direction * 160;
            s.pointerMove(p);
            step();
        }
        s.pointerUp(p);
    }
};

// Resident memory as it is, without giving free heap pages back first.
double rawResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Flings down the grid of 2,000 photos to its end and back to its top, about a third of a
// second apart, as fast as a thumb goes; the memory is read at the menu before the picker
// opens and again after the flinging, with the picker still open.
void BM_PickerFlingMemory(benchmark::State& state) {
    static Gallery gallery(2000);
    using tinta::testing::quality::residentMB;
    for (auto _ : state) {
        DesktopApp a(gallery.dir);
        if (!a.app) return state.SkipWithError("the app did not start");
        for (int i = 0; i < 30; ++i) a.step();
        const double menu = residentMB();
        Picker& picker = a.overlay.picker();
        auto request = a.device.gallery().pick([](const device::PickResult&) {});
        while (picker.scanning() || picker.itemCount() == 0) a.step();
        for (int f = 0; f < 60; ++f) a.step();
        const double opened = residentMB();
        double peak = 0;
        int flings = 0;
        for (double direction : {1.0, -1.0}) {
            for (int guard = 0; guard < 400; ++guard) {
                bool atEnd = direction > 0 ? picker.scroll() >= picker.scrollEnd() - 1 : picker.scroll() <= 0;
                if (atEnd) break;
                a.fling(direction);
                ++flings;
                for (int f = 0; f < 15; ++f) a.step();
                if (flings % 8 == 0) peak = std::max(peak, residentMB());
            }
        }
        for (int f = 0; f < 60; ++f) a.step();
        const double afterRaw = rawResidentMB();
        const double after = residentMB();
        state.counters["rss_after_fling_untrimmed_MB"] = afterRaw;
        peak = std::max(peak, after);
        state.counters["rss_menu_MB"] = menu;
        state.counters["rss_after_fling_MB"] = after;
        state.counters["rss_peak_MB"] = peak;
        state.counters["after_fling_over_menu_MB"] = after - menu;
        state.counters["peak_over_menu_MB"] = peak - menu;
        state.counters["flings"] = flings;
        state.counters["opened_over_menu_MB"] = opened - menu;
        state.counters["thumbnails_held_MB"] = double(picker.thumbnailBytes()) / (1024.0 * 1024.0);
        state.counters["photos"] = double(picker.itemCount());
        request.reset();
        for (int f = 0; f < 5; ++f) a.step();
    }
}
BENCHMARK(BM_PickerFlingMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
