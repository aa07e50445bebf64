// SPDX-License-Identifier: GPL-3.0-or-later
// Vector art rasterised on one thread as the art service's workers do it: each file opened
// afresh (so its parse is counted) and drawn at the size a screen draws it. Families whose
// smooth washes and shapes are shipped as SVG rather than as bitmaps: the look overlays over
// the 1024 stage and the collage's patterns under the 1024 board, also at the board's 672
// pixels on the frames screen.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/art.h"
#include "engine/pixel_buffer.h"

namespace tinta {
namespace {

namespace fs = std::filesystem;

const char* kFamilies[] = {"art/looks", "art/collage/backgrounds"};

std::vector<std::string> svgsIn(const char* folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(TINTA_ASSET_DIR) / folder, ec))
        if (e.path().extension() == ".svg") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Counters: the slowest file's time and the whole family's, medians over the iterations.
void BM_ArtRaster(benchmark::State& state) {
    const std::vector<std::string> files = svgsIn(kFamilies[state.range(0)]);
    const int px = int(state.range(1));
    if (files.empty()) return state.SkipWithError("no SVG files in the family's folder");
    auto target = PixelBuffer::create(px, px);
    if (!target) return state.SkipWithError("no memory for the raster");
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target->data()),
                                                             CAIRO_FORMAT_ARGB32, px, px, target->stride() * 4);
    std::vector<double> slowest, total;
    for (auto _ : state) {
        double worst = 0, sum = 0;
        for (const std::string& path : files) {
            auto t0 = std::chrono::steady_clock::now();
            auto art = Art::open(path);
            if (!art) return state.SkipWithError(art.error().message.c_str());
            cairo_t* cr = cairo_create(s);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_scale(cr, px / art.value()->width(), px / art.value()->height());
            art.value()->draw(cr);
            cairo_destroy(cr);
            cairo_surface_flush(s);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
            sum += ms;
        }
        slowest.push_back(worst);
        total.push_back(sum);
    }
    cairo_surface_destroy(s);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["slowest_file_ms"] = median(slowest);
    state.counters["family_ms"] = median(total);
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_ArtRaster)
    ->ArgNames({"family", "px"})
    ->Args({0, 1024})
    ->Args({1, 1024})
    ->Args({1, 672})
    ->Iterations(5)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tinta

BENCHMARK_MAIN();
