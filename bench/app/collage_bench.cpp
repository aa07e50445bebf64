// SPDX-License-Identifier: GPL-3.0-or-later
// The frames screen in the host's frame path (tick, damage regions, draw, upload of the damage;
// bench/app/frame_rig.h): opening a 9-slot layout to its first frame, a frame while one of nine
// filled 12 MP slots is pinched, the collage save, a frame of the flicked template strip, and the
// memory nine 12 MP photos take and give back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "collage/collage_slot.h"
#include "collage/frame_pretop.h"
#include "collage/frames_principal.h"
#include "engine/renderer/renderer.h"
#include "platform/desktop/codecs/encode.h"
#include "bench/app/bench_photo.h"
#include "app/testing/harness.h"
#include "bench/app/frame_rig.h"
#include "tests/quality/quality_support.h"
#include "tools/camera_photo.h"
#include "tools/write_png.h"

#include <libheif/heif.h>

namespace {

using namespace tinta;
using Clock = std::chrono::steady_clock;
using tinta::testing::quality::residentMB;

constexpr int kNineSlots = 17;  // the 3 x 3 layout

const std::string& photoPath() { return tinta::bench::detailedPhotoJpeg(); }

// The app on the test device in the host's frame path.
struct Frames : bench::FrameRig {
    app::framePretop* screen = nullptr;

    bool enter() {
        if (!h.ok() || !h.tap("b_frames")) return false;
        Node* n = h.find("frames");
        screen = n ? n->controllerAs<app::framePretop>() : nullptr;
        return screen != nullptr;
    }
    app::framesPrincipal& board() { return screen->board(); }
    bool fillAll() {
        const app::LayoutRun run = board().layouts()[size_t(board().currentLayout() - 1)];
        for (int n = run.first; n < run.first + run.count; ++n) {
            h.gallery().queuePick(photoPath());
            board().slot(n)->onSearch3();
            h.tick(3);
            if (!board().slot(n)->filled()) return false;
        }
        return true;
    }
};

void medians(benchmark::State& state, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))];
}

void BM_CollageOpenNineSlots(benchmark::State& state) {
    Frames f;
    if (!f.enter()) return state.SkipWithError("no frames screen");
    f.settleArt();
    for (auto _ : state) {
        state.PauseTiming();
        f.screen->fretorno4();
        f.screen->fmarco(kNineSlots - 1);
        f.draw();
        f.screen->fretorno4();
        f.draw();
        state.ResumeTiming();
        f.screen->fmarco(kNineSlots);
        f.draw();
    }
}
BENCHMARK(BM_CollageOpenNineSlots)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(5);

void BM_CollagePinchFrame(benchmark::State& state) {
    Frames f;
    if (!f.enter()) return state.SkipWithError("no frames screen");
    f.screen->fmarco(kNineSlots);
    if (!f.fillAll()) return state.SkipWithError("the photos did not load");
    f.settleArt();
    app::CollageSlot& slot = *f.board().slot(59);
    const Point centre = slot.node().localToGlobal({0, 0});
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Zoom in and out around the fit, one gesture event per frame.
        f.h.stage().zoomGesture(centre, (i++ / 30) % 2 ? 0.98 : 1.02, 1, GesturePhase::Update);
        f.frameStep();
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        ms.push_back(t * 1e3);
    }
    medians(state, ms);
}
BENCHMARK(BM_CollagePinchFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(5);

void BM_CollageSave(benchmark::State& state) {
    Frames f;
    if (!f.enter()) return state.SkipWithError("no frames screen");
    f.screen->fmarco(kNineSlots);
    if (!f.fillAll()) return state.SkipWithError("the photos did not load");
    f.board().slot(59)->CENTRADO().setScale(1.6);
    f.board().slot(61)->CENTRADO().setRotation(20);
    f.settleArt();
    f.h.tick(1);  // the art of the save made ahead of the first tap
    f.waitForArt();
    // The board copied at the tap, then the image drawn from the copy (on the gallery's worker
    // in the app; the test gallery draws it when it answers, at the next tick).
    for (auto _ : state) {
        f.screen->saveImg3();
        f.h.device().completions().deliver();  // the answer alone, without a tick's frame
        state.PauseTiming();
        if (f.h.gallery().saved().size() != 1) return state.SkipWithError("the save did not complete");
        f.h.gallery().clearSaved();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CollageSave)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5);

void BM_TemplateFlickFrame(benchmark::State& state) {
    Frames f;
    if (!f.enter()) return state.SkipWithError("no frames screen");
    f.settleArt();
    Node& strip = *f.h.find("templates/faja2");
    const Point at{360, 700};
    std::vector<double> ms;
    auto flick = [&](double dy) {
        f.h.pressAt(at);
        for (int i = 1; i <= 6; ++i) {
            f.h.moveTo({at.x, at.y + dy * i / 6});
            f.h.tick(1);
        }
        f.h.moveTo({at.x - 400, at.y + dy});
        f.h.releaseAt({at.x - 400, at.y + dy});
    };
    flick(-300);
    for (auto _ : state) {
        if (std::abs(f.screen->strip()._velocity) < 0.5) {
            state.PauseTiming();
            flick(strip.y() < -3000 ? 300 : -300);
            state.ResumeTiming();
        }
        auto t0 = Clock::now();
        f.frameStep();
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        ms.push_back(t * 1e3);
    }
    medians(state, ms);
}
BENCHMARK(BM_TemplateFlickFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(5);

void BM_CollageMemory(benchmark::State& state) {
    for (auto _ : state) {
        Frames f;
        if (!f.h.ok()) return state.SkipWithError("the app did not start");
        photoPath();
        f.draw();
        const double menu = residentMB();
        if (!f.enter()) return state.SkipWithError("no frames screen");
        f.screen->fmarco(kNineSlots);
        if (!f.fillAll()) return state.SkipWithError("the photos did not load");
        f.draw();
        f.screen->saveImg3();
        f.h.tick(1);
        f.h.gallery().clearSaved();
        f.draw();
        const double filled = residentMB();
        f.screen->fretorno3();
        f.draw();
        f.h.tick(2);
        f.draw();
        const double after = residentMB();
        state.counters["rss_menu_MB"] = menu;
        state.counters["filled_over_menu_MB"] = filled - menu;
        state.counters["after_visit_MB"] = after - menu;
    }
}
BENCHMARK(BM_CollageMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The camera-like 12 MP photo as JPEG, PNG and HEIC, and a 10000x10000 PNG of soft shapes
// that compresses to a few hundred KB, each written once into the build folder.
enum Format { Jpeg12, Png12, Heic12, Png100 };

bool writeHeic(const PixelBuffer& photo, const std::string& path) {
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    bool ok = heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
              heif_image_create(photo.width(), photo.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
                      .code == heif_error_Ok &&
              heif_image_add_plane(image, heif_channel_interleaved, photo.width(), photo.height(), 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) {
                const uint32_t p = photo.pixel(x, y);
                uint8_t* o = plane + ptrdiff_t(y) * stride + x * 3;
                o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p);
            }
        heif_encoder_set_lossy_quality(encoder, 80);
        heif_encoder_set_parameter(encoder, "preset", "ultrafast");
        ok = heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code == heif_error_Ok &&
             heif_context_write_to_file(ctx, (path + ".part").c_str()).code == heif_error_Ok;
    }
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(ctx);
    std::error_code ec;
    if (ok) std::filesystem::rename(path + ".part", path, ec);
    return ok && !ec;
}

const std::string& formatPath(Format format) {
    static std::string paths[4];
    std::string& path = paths[format];
    if (!path.empty()) return path;
    const std::string dir = TINTA_BENCH_PHOTO_DIR;
    std::filesystem::create_directories(dir);
    const char* names[] = {"camera-v2-12mp.jpg", "camera-v2-12mp.png", "camera-v2-12mp.heic", "soft-10000.png"};
    const std::string p = dir + "/" + names[format];
    bool ok = std::filesystem::exists(p);
    if (!ok && format == Jpeg12) ok = bool(tools::writeCameraJpeg(p, 4000, 3000));
    if (!ok && (format == Png12 || format == Heic12)) {
        auto photo = tools::makeCameraPhoto(4000, 3000);
        ok = format == Png12 ? tools::writePng(*photo, p) : writeHeic(*photo, p);
    }
    if (!ok && format == Png100) {
        auto soft = PixelBuffer::create(10000, 10000);
        for (int y = 0; y < 10000; ++y)
            for (int x = 0; x < 10000; ++x)
                soft->row(y)[x] = argb(255, (x / 400) * 10 & 255, (y / 400) * 10 & 255, ((x + y) / 1000) * 20 & 255);
        ok = tools::writePng(*soft, p);
    }
    if (ok) path = p;
    return path;
}

// The process's peak resident size since the last reset, in MB.
double peakMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
// From here on the peak counts only what comes after (Linux: "5" to clear_refs).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Nine slots filled with the photo of one format: what they hold beyond the menu, and the
// peak while they fill.
void BM_CollageMemoryOf(benchmark::State& state) {
    const std::string& path = formatPath(Format(state.range(0)));
    if (path.empty()) return state.SkipWithError("the photo could not be made");
    for (auto _ : state) {
        Frames f;
        if (!f.h.ok()) return state.SkipWithError("the app did not start");
        f.draw();
        const double menu = residentMB();
        if (!f.enter()) return state.SkipWithError("no frames screen");
        f.screen->fmarco(kNineSlots);
        resetPeak();
        const app::LayoutRun run = f.board().layouts()[size_t(f.board().currentLayout() - 1)];
        for (int n = run.first; n < run.first + run.count; ++n) {
            f.h.gallery().queuePick(path);
            f.board().slot(n)->onSearch3();
            f.h.tick(3);
            if (!f.board().slot(n)->filled()) return state.SkipWithError("a photo did not load");
        }
        f.draw();
        const double peak = peakMB();
        const double filled = residentMB();
        state.counters["filled_over_menu_MB"] = filled - menu;
        state.counters["peak_over_menu_MB"] = peak - menu;
    }
}
BENCHMARK(BM_CollageMemoryOf)
    ->ArgNames({"format"})
    ->DenseRange(Jpeg12, Png100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
