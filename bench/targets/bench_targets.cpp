// SPDX-License-Identifier: GPL-3.0-or-later
// Each kernel on the widest instruction set this processor has, beside the same kernel on the
// scalar rows, in turn within each iteration: counters vector_ms and scalar_ms are the medians,
// ratio their quotient. The scalar units are built with -fno-tree-vectorize, so the ratio says
// what the hand-written vector rows bring over plain code, also under an emulator, where only
// such ratios mean anything. Benchmarks are named Targets/<processor>/<kernel>.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/renderer/kernels.h"

namespace {

using namespace tinta;
using kernels::Isa;

#if defined(__aarch64__)
constexpr const char* kProcessor = "aarch64";
#elif defined(__x86_64__)
constexpr const char* kProcessor = "x86-64";
#else
constexpr const char* kProcessor = "other";
#endif

// Small enough for a quick run under qemu, larger than the caches' first level.
constexpr int kSize = 512;

struct Image {
    int width, height;
    std::vector<uint32_t> pixels;
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}
    SurfaceView view() { return {pixels.data(), width, height, width}; }
    ConstSurfaceView cview() const { return {pixels.data(), width, height, width}; }
};

// Photo-like premultiplied content: gradients with noise; alpha from `alphaLow` to 255.
Image painted(int w, int h, uint32_t seed, int alphaLow) {
    Image img(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = alphaLow >= 255 ? 255 : uint32_t(alphaLow + int(rng() % uint32_t(256 - alphaLow)));
            uint32_t r = (uint32_t(x * 255 / w) + rng() % 32) % 256, g = (uint32_t(y * 255 / h) + rng() % 32) % 256;
            uint32_t b = (uint32_t((x + y) * 127 / w) + rng() % 32) % 256;
            img.pixels[size_t(y) * size_t(w) + size_t(x)] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
        }
    return img;
}

Isa widest() {
    for (Isa isa : {Isa::Avx512, Isa::Avx2, Isa::Sse41, Isa::Neon})
        if (kernels::isaSupported(isa)) return isa;
    return Isa::Scalar;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// `reset` puts the kernel's input back (untimed), `kernel` runs it on the active rows.
void againstScalar(benchmark::State& st, const std::function<void()>& reset, const std::function<void()>& kernel) {
    const Isa vector = widest();
    if (vector == Isa::Scalar) {
        st.SkipWithError("this processor has no vector rows");
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto timed = [&](Isa isa) {
        kernels::setActiveIsa(isa);
        reset();
        auto t0 = Clock::now();
        kernel();
        benchmark::ClobberMemory();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    timed(vector);  // buffers touched and scratch made before timing
    timed(Isa::Scalar);
    std::vector<double> ours, plain;
    for (auto _ : st) {
        double v = timed(vector), s = timed(Isa::Scalar);
        ours.push_back(v);
        plain.push_back(s);
        st.SetIterationTime((v + s) / 1000);
    }
    kernels::setActiveIsa(vector);
    st.counters["vector_ms"] = median(ours);
    st.counters["scalar_ms"] = median(plain);
    st.counters["ratio"] = median(ours) / median(plain);
    st.SetLabel(std::string(kernels::isaName(vector)));
}

// A kernel that works in place on one image, restored from `original` before each run.
template <class Kernel>
void inPlace(benchmark::State& st, const Image& original, Kernel&& kernel) {
    Image work = original;
    againstScalar(
        st, [&] { std::memcpy(work.pixels.data(), original.pixels.data(), original.pixels.size() * 4); },
        [&] { kernel(work.view()); });
}

void composite(benchmark::State& st, BlendMode mode) {
    const Image src = painted(kSize, kSize, 3, 0), backdrop = painted(kSize, kSize, 4, 255);
    inPlace(st, backdrop, [&](SurfaceView dst) { kernels::composite(dst, src.cview(), mode); });
}

// A warm tone: the alpha row is the identity, so the premultiplied fixed-point row runs.
void colorMatrix(benchmark::State& st) {
    ColorMatrixFilter f;
    f.m = {0.9, 0.3, 0.1, 0, 12, 0.2, 0.8, 0.1, 0, 4, 0.1, 0.2, 0.6, 0, -8, 0, 0, 0, 1, 0};
    inPlace(st, painted(kSize, kSize, 2, 64), [&](SurfaceView s) { kernels::colorMatrix(s, f); });
}

// A matrix that changes alpha too: the floating-point row with unpremultiply.
void colorMatrixAlpha(benchmark::State& st) {
    ColorMatrixFilter f;
    f.m = {0.9, 0.3, 0.1, 0, 12, 0.2, 0.8, 0.1, 0, 4, 0.1, 0.2, 0.6, 0, -8, 0.1, 0.1, 0.1, 0.6, 10};
    inPlace(st, painted(kSize, kSize, 2, 64), [&](SurfaceView s) { kernels::colorMatrix(s, f); });
}

void boxBlur(benchmark::State& st) {
    inPlace(st, painted(kSize, kSize, 1, 0), [](SurfaceView s) { kernels::boxBlur(s, 15, 15, 2); });
}

void multiplyAlpha(benchmark::State& st, double factor) {
    inPlace(st, painted(kSize, kSize, 5, 0), [=](SurfaceView s) { kernels::multiplyAlpha(s, factor); });
}

void applyMask(benchmark::State& st) {
    const Image mask = painted(kSize, kSize, 6, 0);
    inPlace(st, painted(kSize, kSize, 7, 255), [&](SurfaceView s) { kernels::applyMask(s, mask.cview()); });
}

// From a 2x larger image, as a mip level is made.
void downsample(benchmark::State& st) {
    const Image src = painted(2 * kSize, 2 * kSize, 8, 255);
    Image dst(kSize, kSize);
    againstScalar(st, [] {}, [&] { kernels::downsample2x(src.cview(), dst.view()); });
}

// A layer blurred at a quarter of the size brought back.
void upsample(benchmark::State& st) {
    const Image src = painted(kSize / 4, kSize / 4, 9, 0);
    Image dst(kSize, kSize);
    againstScalar(st, [] {}, [&] { kernels::upsample(src.cview(), dst.view(), 4, 0, 0); });
}

// A 1024x768 bitmap turned 30 degrees and scaled to fit, as a photo is drawn.
void drawImageRotated(benchmark::State& st) {
    const Image src = painted(1024, 768, 10, 255);
    double rad = 30 * M_PI / 180;
    double bw = src.width * std::cos(rad) + src.height * std::sin(rad), bh = src.width * std::sin(rad) + src.height * std::cos(rad);
    double s = kSize / std::max(bw, bh);
    Affine toSrc = (Affine::translate(kSize / 2.0, kSize / 2.0) * Affine::rotateDegrees(30) * Affine::scale(s, s) *
                    Affine::translate(-src.width / 2.0, -src.height / 2.0))
                       .inverted();
    inPlace(st, painted(kSize, kSize, 11, 255),
            [&](SurfaceView dst) { kernels::drawImage(dst, {0, 0, kSize, kSize}, src.cview(), toSrc); });
}

void add(const std::string& kernel, std::function<void(benchmark::State&)> fn) {
    benchmark::RegisterBenchmark(("Targets/" + std::string(kProcessor) + "/" + kernel).c_str(),
                                 [fn](benchmark::State& st) { fn(st); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(15);
}

}  // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, BlendMode> modes[] = {
        {"BlendNormal", BlendMode::Normal},   {"BlendMultiply", BlendMode::Multiply},
        {"BlendScreen", BlendMode::Screen},   {"BlendOverlay", BlendMode::Overlay},
        {"BlendDarken", BlendMode::Darken},   {"BlendLighten", BlendMode::Lighten},
        {"BlendHardLight", BlendMode::HardLight}, {"BlendAdd", BlendMode::Add},
    };
    for (auto [name, mode] : modes) add(name, [mode = mode](benchmark::State& st) { composite(st, mode); });
    add("ColorMatrix", colorMatrix);
    add("ColorMatrixAlpha", colorMatrixAlpha);
    add("BoxBlur", boxBlur);
    add("MultiplyAlphaBelowOne", [](benchmark::State& st) { multiplyAlpha(st, 0.6); });
    add("MultiplyAlphaAboveOne", [](benchmark::State& st) { multiplyAlpha(st, 1.8); });
    add("ApplyMask", applyMask);
    add("Downsample2x", downsample);
    add("Upsample4x", upsample);
    add("DrawImageRotated", drawImageRotated);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("kernels: %s against scalar rows built with -fno-tree-vectorize\n",
                std::string(kernels::isaName(widest())).c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
