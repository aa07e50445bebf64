// SPDX-License-Identifier: GPL-3.0-or-later
// Each figure is measured for our kernel ("<figure>/ours") and for its peer doing the same work
// ("<figure>/<peer>") on one thread and 1024x1024 RGBA; a table of ours, peer and ratio against
// the target follows the usual output. Buffers are made and touched before timing starts.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/renderer/kernels.h"

namespace {

using namespace tinta;

constexpr int kSize = 1024;

// A cairo image surface, which doubles as our surface (same layout) and as an OpenCV matrix.
struct Buffer {
    cairo_surface_t* surface;
    explicit Buffer(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Buffer() { cairo_surface_destroy(surface); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    int strideBytes() const { return cairo_image_surface_get_stride(surface); }
    uint32_t* pixels() const { return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)); }
    SurfaceView view() const { return {pixels(), width(), height(), strideBytes() / 4}; }
    cv::Mat mat() const { return cv::Mat(height(), width(), CV_8UC4, pixels(), size_t(strideBytes())); }
    void changed() { cairo_surface_mark_dirty(surface); }
};

// Photo-like content: smooth gradients with noise; `alphaLow` below 255 makes it semi-transparent.
void paint(Buffer& b, uint32_t seed, int alphaLow) {
    std::mt19937 rng(seed);
    SurfaceView v = b.view();
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            uint32_t a = alphaLow >= 255 ? 255 : uint32_t(alphaLow + int(rng() % uint32_t(256 - alphaLow)));
            uint32_t r = (uint32_t(x * 255 / v.width) + rng() % 32) % 256, g = (uint32_t(y * 255 / v.height) + rng() % 32) % 256;
            uint32_t bl = (uint32_t((x + y) * 127 / v.width) + rng() % 32) % 256;
            v.row(y)[x] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (bl * a / 255);
        }
    b.changed();
}

// ---- box blur: width 60, two passes, both axes

void BoxBlur60x2_ours(benchmark::State& st) {
    Buffer img(kSize, kSize);
    paint(img, 1, 0);
    kernels::boxBlur(img.view(), 60, 60, 2);  // scratch made outside the timed loop
    for (auto _ : st) {
        kernels::boxBlur(img.view(), 60, 60, 2);
        benchmark::ClobberMemory();
    }
}

void BoxBlur60x2_opencv(benchmark::State& st) {
    Buffer a(kSize, kSize), b(kSize, kSize);
    paint(a, 1, 0);
    cv::Mat ma = a.mat(), mb = b.mat();
    for (auto _ : st) {
        cv::blur(ma, mb, cv::Size(60, 60), cv::Point(-1, -1), cv::BORDER_CONSTANT);
        cv::blur(mb, ma, cv::Size(60, 60), cv::Point(-1, -1), cv::BORDER_CONSTANT);
        benchmark::ClobberMemory();
    }
}

// A kernel and a plain copy of the bytes it moves, in turn within each iteration, so that a
// shared machine whose speed drifts slows both alike; the figure is the median of the
// iterations' own ratios, and its spread the distance between their quartiles. `copies` is how
// many times the kernel sweeps the image (read and write) at the least.
template <class Kernel>
void besideMemcpy(benchmark::State& st, Buffer& img, int copies, Kernel&& kernel) {
    Buffer other(img.width(), img.height());
    const size_t bytes = size_t(img.strideBytes()) * size_t(img.height());
    std::memcpy(other.pixels(), img.pixels(), bytes);  // touched before timing
    kernel();
    std::vector<double> ours, copy, ratios;
    using Clock = std::chrono::steady_clock;
    for (auto _ : st) {
        auto t0 = Clock::now();
        kernel();
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        for (int i = 0; i < copies; ++i) {
            if (i % 2 == 0) std::memcpy(other.pixels(), img.pixels(), bytes);
            else std::memcpy(img.pixels(), other.pixels(), bytes);
            benchmark::ClobberMemory();
        }
        auto t2 = Clock::now();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        copy.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        ratios.push_back(ours.back() / copy.back());
        st.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    auto at = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    };
    const double ratio = at(ratios, 0.5);
    st.counters["ours_ms"] = at(ours, 0.5);
    st.counters["memcpy_ms"] = at(copy, 0.5);
    st.counters["ratio"] = ratio;
    st.counters["spread_pct"] = ratio > 0 ? (at(ratios, 0.75) - at(ratios, 0.25)) / ratio * 100 : 0;
}

// Two passes in place: the image read and written twice. On the 1024 square and on a 12 MP
// photo's buffer, which no cache holds.
void BoxBlur60x2_memcpy(benchmark::State& st) {
    Buffer img(int(st.range(0)), int(st.range(1)));
    paint(img, 1, 0);
    besideMemcpy(st, img, 2, [&] { kernels::boxBlur(img.view(), 60, 60, 2); });
}

// ---- colour matrix: a warm tone with offsets

const double kMatrix[20] = {0.9, 0.3, 0.1, 0, 12, 0.2, 0.8, 0.1, 0, 4, 0.1, 0.2, 0.6, 0, -8, 0, 0, 0, 1, 0};

void ColorMatrix_ours(benchmark::State& st) {
    Buffer img(kSize, kSize);
    paint(img, 2, 64);
    ColorMatrixFilter f;
    for (int i = 0; i < 20; ++i) f.m[size_t(i)] = kMatrix[i];
    for (auto _ : st) {
        kernels::colorMatrix(img.view(), f);
        benchmark::ClobberMemory();
    }
}

void ColorMatrix_memcpy(benchmark::State& st) {
    Buffer img(int(st.range(0)), int(st.range(1)));
    paint(img, 2, 64);
    ColorMatrixFilter f;
    for (int i = 0; i < 20; ++i) f.m[size_t(i)] = kMatrix[i];
    // The matrix runs on its own output every time; these stay valid premultiplied pixels.
    besideMemcpy(st, img, 1, [&] { kernels::colorMatrix(img.view(), f); });
}

void ColorMatrix_opencv(benchmark::State& st) {
    Buffer img(kSize, kSize);
    paint(img, 2, 64);
    // cv::transform's 4x5 form: the last column is the offset. Channels in memory are B, G, R, A.
    cv::Mat m(4, 5, CV_32F);
    const int order[4] = {2, 1, 0, 3};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) m.at<float>(i, j) = float(kMatrix[5 * order[i] + order[j]]);
        m.at<float>(i, 4) = float(kMatrix[5 * order[i] + 4]);
    }
    cv::Mat mat = img.mat();
    for (auto _ : st) {
        cv::transform(mat, mat, m);
        benchmark::ClobberMemory();
    }
}

// ---- blend modes: a semi-transparent layer onto an opaque backdrop

void Blend_ours(benchmark::State& st, BlendMode mode) {
    Buffer src(kSize, kSize), dst(kSize, kSize);
    paint(src, 3, 0);
    paint(dst, 4, 255);
    for (auto _ : st) {
        kernels::composite(dst.view(), src.view(), mode);
        benchmark::ClobberMemory();
    }
}

void Blend_cairo(benchmark::State& st, cairo_operator_t op) {
    Buffer src(kSize, kSize), dst(kSize, kSize);
    paint(src, 3, 0);
    paint(dst, 4, 255);
    cairo_t* cr = cairo_create(dst.surface);
    cairo_set_source_surface(cr, src.surface, 0, 0);
    cairo_set_operator(cr, op);
    for (auto _ : st) {
        cairo_paint(cr);
        cairo_surface_flush(dst.surface);
    }
    cairo_destroy(cr);
}

// ---- a 4000x3000 bitmap turned 30 degrees and scaled to fit 1024x1024

constexpr int kPhotoW = 4000, kPhotoH = 3000;

Affine photoToDevice() {
    double rad = 30 * M_PI / 180;
    double bw = kPhotoW * std::cos(rad) + kPhotoH * std::sin(rad), bh = kPhotoW * std::sin(rad) + kPhotoH * std::cos(rad);
    double s = kSize / std::max(bw, bh);
    return Affine::translate(kSize / 2.0, kSize / 2.0) * Affine::rotateDegrees(30) * Affine::scale(s, s) *
           Affine::translate(-kPhotoW / 2.0, -kPhotoH / 2.0);
}

Buffer& photo() {
    static Buffer p(kPhotoW, kPhotoH);
    static bool painted = (paint(p, 5, 255), true);
    (void)painted;
    return p;
}

// Full resolution, the same samples cairo takes.
void DrawImageRotated_ours(benchmark::State& st) {
    Buffer& src = photo();
    Buffer dst(kSize, kSize);
    paint(dst, 6, 255);
    Affine toSrc = photoToDevice().inverted();
    for (auto _ : st) {
        kernels::drawImage(dst.view(), {0, 0, kSize, kSize}, src.view(), toSrc);
        benchmark::ClobberMemory();
    }
}

// What the renderer draws: the mip level for the scale (made once and cached per bitmap).
void DrawImageRotatedMip_ours(benchmark::State& st) {
    Buffer& src = photo();
    Affine toSrc = photoToDevice().inverted();
    double scale = std::sqrt(std::abs(photoToDevice().determinant()));
    int level = std::max(0, int(std::floor(std::log2(1 / scale))));
    std::vector<std::unique_ptr<Buffer>> chain;
    SurfaceView prev = src.view();
    for (int i = 0; i < level; ++i) {
        chain.push_back(std::make_unique<Buffer>((prev.width + 1) / 2, (prev.height + 1) / 2));
        kernels::downsample2x(prev, chain.back()->view());
        prev = chain.back()->view();
    }
    Affine toLevel = Affine::scale(std::ldexp(1.0, -level), std::ldexp(1.0, -level)) * toSrc;
    Buffer dst(kSize, kSize);
    paint(dst, 6, 255);
    for (auto _ : st) {
        kernels::drawImage(dst.view(), {0, 0, kSize, kSize}, prev, toLevel);
        benchmark::ClobberMemory();
    }
    st.counters["level"] = level;
}

void DrawImageRotated_cairo(benchmark::State& st) {
    Buffer& src = photo();
    Buffer dst(kSize, kSize);
    paint(dst, 6, 255);
    Affine m = photoToDevice();
    cairo_t* cr = cairo_create(dst.surface);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(cr, &cm);
    cairo_set_source_surface(cr, src.surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    for (auto _ : st) {
        cairo_paint(cr);
        cairo_surface_flush(dst.surface);
    }
    cairo_destroy(cr);
}

struct Target {
    const char* figure;
    const char* peer;
    double ratio;  // ours / peer at most
};
const Target kTargets[] = {
    {"BoxBlur60x2", "opencv", 0.3},        {"ColorMatrix", "opencv", 0.15},        {"Blend_multiply", "cairo", 0.15},
    {"Blend_screen", "cairo", 0.15},       {"Blend_overlay", "cairo", 0.15},      {"Blend_darken", "cairo", 0.15},
    {"Blend_lighten", "cairo", 0.15},      {"Blend_hardlight", "cairo", 0.15},    {"Blend_normal", "cairo", 0},
    {"Blend_add", "cairo", 0},             {"DrawImageRotated", "cairo", 0.3},    {"DrawImageRotatedMip", "cairo", 0.3},
};

// Keeps each run's time per iteration and prints the comparison table at the end.
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            std::string name = r.run_name.function_name;  // as registered, without suffixes
            bool aggregate = r.run_type == Run::RT_Aggregate;
            if (aggregate && r.aggregate_name != "median") continue;
            if (aggregate || !times_.count(name)) times_[name] = r.GetAdjustedRealTime() * unitToMs(r.time_unit);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %10s %10s %8s %8s  %s\n", "figure", "ours ms", "peer ms", "ratio", "target", "met");
        for (const Target& t : kTargets) {
            std::string figure = t.figure;
            std::string peerName = (figure == "DrawImageRotatedMip" ? std::string("DrawImageRotated") : figure) + "/" + t.peer;
            auto ours = times_.find(figure + "/ours"), peer = times_.find(peerName);
            if (ours == times_.end() || peer == times_.end()) continue;
            double ratio = ours->second / peer->second;
            if (t.ratio > 0)
                std::printf("%-22s %10.3f %10.3f %8.3f %8.2f  %s\n", t.figure, ours->second, peer->second, ratio, t.ratio,
                            ratio <= t.ratio ? "yes" : "NO");
            else
                std::printf("%-22s %10.3f %10.3f %8.3f %8s\n", t.figure, ours->second, peer->second, ratio, "-");
        }
    }

private:
    static double unitToMs(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kNanosecond: return 1e-6;
            case benchmark::kMicrosecond: return 1e-3;
            case benchmark::kMillisecond: return 1;
            case benchmark::kSecond: return 1e3;
        }
        return 1;
    }
    std::map<std::string, double> times_;
};

void registerAll() {
    // The median of three runs: a shared machine's slow moments move one run, not the figure.
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3); };
    ms(benchmark::RegisterBenchmark("BoxBlur60x2/ours", BoxBlur60x2_ours));
    ms(benchmark::RegisterBenchmark("BoxBlur60x2/opencv", BoxBlur60x2_opencv));
    // The 1024 square and a 12 MP photo's buffer, each with enough iterations for a steady median.
    auto paired = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime()->ArgNames({"w", "h"});
    };
    paired(benchmark::RegisterBenchmark("BoxBlur60x2/memcpy", BoxBlur60x2_memcpy)->Args({kSize, kSize})->Iterations(200));
    paired(benchmark::RegisterBenchmark("BoxBlur60x2/memcpy", BoxBlur60x2_memcpy)->Args({4000, 3000})->Iterations(40));
    ms(benchmark::RegisterBenchmark("ColorMatrix/ours", ColorMatrix_ours));
    ms(benchmark::RegisterBenchmark("ColorMatrix/opencv", ColorMatrix_opencv));
    paired(benchmark::RegisterBenchmark("ColorMatrix/memcpy", ColorMatrix_memcpy)->Args({kSize, kSize})->Iterations(200));
    paired(benchmark::RegisterBenchmark("ColorMatrix/memcpy", ColorMatrix_memcpy)->Args({4000, 3000})->Iterations(60));
    const std::pair<BlendMode, cairo_operator_t> modes[] = {
        {BlendMode::Multiply, CAIRO_OPERATOR_MULTIPLY}, {BlendMode::Screen, CAIRO_OPERATOR_SCREEN},
        {BlendMode::Overlay, CAIRO_OPERATOR_OVERLAY},   {BlendMode::Darken, CAIRO_OPERATOR_DARKEN},
        {BlendMode::Lighten, CAIRO_OPERATOR_LIGHTEN},   {BlendMode::HardLight, CAIRO_OPERATOR_HARD_LIGHT},
        {BlendMode::Normal, CAIRO_OPERATOR_OVER},       {BlendMode::Add, CAIRO_OPERATOR_ADD},
    };
    for (auto [mode, op] : modes) {
        std::string figure = "Blend_" + std::string(blendModeName(mode));
        ms(benchmark::RegisterBenchmark((figure + "/ours").c_str(), Blend_ours, mode));
        ms(benchmark::RegisterBenchmark((figure + "/cairo").c_str(), Blend_cairo, op));
    }
    ms(benchmark::RegisterBenchmark("DrawImageRotated/ours", DrawImageRotated_ours));
    ms(benchmark::RegisterBenchmark("DrawImageRotatedMip/ours", DrawImageRotatedMip_ours));
    ms(benchmark::RegisterBenchmark("DrawImageRotated/cairo", DrawImageRotated_cairo));
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("kernels: %s\n", std::string(kernels::isaName(kernels::activeIsa())).c_str());
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    return 0;
}
