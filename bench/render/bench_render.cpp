// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer against its peers, in one binary and one run, every side on one thread: thumbnails of a
// 12 MP photo (cairo GOOD), a rotated draw (cairo BILINEAR), the saved pencil-sketch stack
// (cairo + OpenCV doing the same steps) and a scrolled strip of filtered thumbnails (the
// same frame drawn without the layer cache). Prints ours, the peer and the ratio at the end.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sys/mman.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <fstream>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/bitmap_node.h"
#include "engine/renderer/kernels.h"
#include "engine/renderer/mip_chain.h"
#include "engine/renderer/renderer.h"
#include "engine/shape_node.h"
#include "platform/desktop/worker_pool.h"
#include "tests/engine/renderer/renderer_test_support.h"
#include "tests/fixtures.h"

namespace tinta {
namespace {

constexpr int kPhotoW = 4000, kPhotoH = 3000, kThumbW = 173, kThumbH = 130;

SurfaceView viewOf(PixelBuffer& b) { return {b.data(), b.width(), b.height(), b.stride()}; }

cairo_surface_t* wrap(const PixelBuffer& b) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(b.data())),
                                               CAIRO_FORMAT_ARGB32, b.width(), b.height(), b.stride() * 4);
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// A photo (12 MP unless told): the 6 MP fixture photo scaled with cairo's GOOD filter, plus fine grain
// like a camera sensor's, so that detail finer than a thumbnail's pixels is really there.
// Without the fixture, a synthetic picture of edges and fine texture.
std::shared_ptr<const PixelBuffer> makePhoto(int width = kPhotoW, int height = kPhotoH) {
    auto photo = PixelBuffer::create(width, height);
    std::string path = testing::fixture("photos/after-the-rain.jpg");
    std::vector<unsigned char> jpeg = readFile(path);
    bool decoded = false;
    if (!jpeg.empty()) {
        tjhandle tj = tjInitDecompress();
        int w = 0, h = 0, sub = 0, cs = 0;
        if (tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &w, &h, &sub, &cs) == 0) {
            auto src = PixelBuffer::create(w, h);
            if (tjDecompress2(tj, jpeg.data(), jpeg.size(), reinterpret_cast<unsigned char*>(src->data()), w,
                              src->stride() * 4, h, TJPF_BGRA, 0) == 0) {
                cairo_surface_t* s = wrap(*src);
                cairo_surface_t* d = wrap(*photo);
                cairo_t* cr = cairo_create(d);
                cairo_scale(cr, double(width) / w, double(height) / h);
                cairo_set_source_surface(cr, s, 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_paint(cr);
                cairo_destroy(cr);
                cairo_surface_destroy(d);
                cairo_surface_destroy(s);
                decoded = true;
            }
        }
        tjDestroy(tj);
    }
    if (!decoded) {
        std::fprintf(stderr, "note: %s not readable, using a synthetic photo\n", path.c_str());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t r = (x / 97 + y / 61) % 2 ? 200 : 60, g = 128 + int(100 * std::sin(x * 0.01 + y * 0.013));
                photo->row(y)[x] = argb(255, r, g, (x * y) % 251);
            }
    }
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> grain(-14, 14);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = photo->row(y);
        for (int x = 0; x < width; ++x) {
            int n = grain(rng);
            auto ch = [n](uint32_t v) { return uint32_t(std::clamp(int(v) + n, 0, 255)); };
            uint32_t p = row[x];
            row[x] = argb(255, ch(redOf(p)), ch(greenOf(p)), ch(blueOf(p)));
        }
    }
    return photo;
}

const std::shared_ptr<const PixelBuffer>& photo() {
    static auto p = [] {
        auto made = makePhoto();
        MipChain::of(*made).buildAll();  // every case below measures draws with the chain built
        return made;
    }();
    return p;
}

using test::areaAverage;
using test::psnr;

// ---- thumbnail: 4000x3000 to 173x130

void drawThumbnailOurs(Renderer& r, const Node& root, PixelBuffer& out) {
    kernels::fill(viewOf(out), 0xff000000);
    r.draw(root, viewOf(out), {});
}

void drawCairo(const PixelBuffer& src, PixelBuffer& out, const Affine& m, cairo_filter_t filter) {
    cairo_surface_t* s = wrap(src);
    cairo_surface_t* d = wrap(out);
    cairo_t* cr = cairo_create(d);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_transform(cr, &cm);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(d);
    cairo_surface_destroy(s);
}

Affine thumbScale() { return Affine::scale(double(kThumbW) / kPhotoW, double(kThumbH) / kPhotoH); }

struct ThumbScene {
    Node root;
    ThumbScene() {
        auto* n = root.add(std::make_unique<BitmapNode>(photo()));
        n->setScale(double(kThumbW) / kPhotoW, double(kThumbH) / kPhotoH);
    }
};

// A warm figure measures the draw of the kernel it names: no layer of the renderer is kept
// between iterations, and the stats show every iteration drew the photo afresh.
bool drewAfreshEachTime(benchmark::State& state, const Renderer& r, uint64_t bitmapsPerIteration = 1) {
    const RenderStats& st = r.stats();
    if (st.layersReused != 0 || st.bitmapsDrawn != bitmapsPerIteration * uint64_t(state.iterations())) {
        state.SkipWithError("the renderer reused a finished layer instead of drawing");
        return false;
    }
    return true;
}

void BM_Thumbnail_Ours(benchmark::State& state) {
    ThumbScene scene;
    Renderer r;
    r.setLayerCaching(false);
    auto out = PixelBuffer::create(kThumbW, kThumbH);
    for (auto _ : state) {
        drawThumbnailOurs(r, scene.root, *out);
        benchmark::DoNotOptimize(out->data());
    }
    if (!drewAfreshEachTime(state, r)) return;
    static double quality = [&] { return psnr(*out, *areaAverage(*photo(), kThumbW, kThumbH)); }();
    state.counters["psnr_dB"] = quality;
}

// ---- cold: a photo just loaded, at 12 to 100 MP, whose mip chain is not built yet: the level the draw
// samples is made inside the timing, straight from the photo, as the renderer makes it on first use

struct SizedPhoto {
    std::shared_ptr<const PixelBuffer> pixels;
    std::shared_ptr<PixelBuffer> reference;  // the area average at the thumbnail's size
};

// 4:3 photos of about `mp` megapixels, made once per size.
const SizedPhoto& photoOf(int mp) {
    static std::map<int, SizedPhoto> made;
    auto it = made.find(mp);
    if (it != made.end()) return it->second;
    SizedPhoto p;
    if (mp == 12) {
        p.pixels = photo();
    } else {
        int h = int(std::lround(std::sqrt(mp * 1e6 * 3 / 4))), w = h * 4 / 3;
        p.pixels = makePhoto(w, h);
    }
    p.reference = areaAverage(*p.pixels, kThumbW, kThumbH);
    return made.emplace(mp, std::move(p)).first->second;
}

// A new photo as the decoder leaves it: a large one on huge pages (the decoder asks for them).
PixelBufferPtr freshCopy(const PixelBuffer& src) {
    auto out = PixelBuffer::create(src.width(), src.height());
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    auto start = reinterpret_cast<uintptr_t>(out->data());
    uintptr_t begin = (start + huge - 1) & ~(huge - 1), end = (start + out->byteSize()) & ~(huge - 1);
    if (out->byteSize() >= 4 * huge && end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    for (int y = 0; y < src.height(); ++y) std::copy(src.row(y), src.row(y) + src.width(), out->row(y));
    return out;
}

// The processor time of every thread of the process so far, in ms.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The pyramid built as the decoder's worker builds it, in bands on the worker pool (range 1:
// how many threads, the caller's included), then the thumbnail drawn from it; beside the time,
// the processor time of every thread of the process.
void BM_ThumbnailCold_Ours(benchmark::State& state) {
    const SizedPhoto& p = photoOf(int(state.range(0)));
    const unsigned threads = unsigned(state.range(1));
    desktop::WorkerPool pool(std::max(1u, threads - 1));
    const MipChain::ForEachTile inBands = [&](int count, const std::function<void(int)>& band) {
        pool.forEach(count, band, threads);
    };
    Renderer r;
    r.setLayerCaching(false);
    auto out = PixelBuffer::create(kThumbW, kThumbH);
    std::vector<double> cpu;
    for (auto _ : state) {
        state.PauseTiming();
        Node root;
        auto* n = root.add(std::make_unique<BitmapNode>(freshCopy(*p.pixels)));
        n->setScale(double(kThumbW) / p.pixels->width(), double(kThumbH) / p.pixels->height());
        const double cpu0 = processCpuMs();
        state.ResumeTiming();
        if (threads > 1) MipChain::of(*n->pixels()).buildAll(inBands);
        drawThumbnailOurs(r, root, *out);
        benchmark::DoNotOptimize(out->data());
        state.PauseTiming();
        cpu.push_back(processCpuMs() - cpu0);
        root.removeAllChildren();  // the copy and its pyramid go outside the timing
        state.ResumeTiming();
    }
    if (!drewAfreshEachTime(state, r)) return;
    state.counters["psnr_dB"] = psnr(*out, *p.reference);
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_ms"] = cpu[cpu.size() / 2];
}

void BM_ThumbnailAt_CairoGood(benchmark::State& state) {
    const SizedPhoto& p = photoOf(int(state.range(0)));
    auto out = PixelBuffer::create(kThumbW, kThumbH);
    const Affine m = Affine::scale(double(kThumbW) / p.pixels->width(), double(kThumbH) / p.pixels->height());
    std::vector<double> cpu;
    for (auto _ : state) {
        const double cpu0 = processCpuMs();
        drawCairo(*p.pixels, *out, m, CAIRO_FILTER_GOOD);
        benchmark::DoNotOptimize(out->data());
        cpu.push_back(processCpuMs() - cpu0);
    }
    state.counters["psnr_dB"] = psnr(*out, *p.reference);
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_ms"] = cpu[cpu.size() / 2];
}

void BM_Thumbnail_CairoGood(benchmark::State& state) {
    auto out = PixelBuffer::create(kThumbW, kThumbH);
    for (auto _ : state) {
        drawCairo(*photo(), *out, thumbScale(), CAIRO_FILTER_GOOD);
        benchmark::DoNotOptimize(out->data());
    }
    static double quality = [&] { return psnr(*out, *areaAverage(*photo(), kThumbW, kThumbH)); }();
    state.counters["psnr_dB"] = quality;
}

void BM_Thumbnail_CairoBilinear(benchmark::State& state) {
    auto out = PixelBuffer::create(kThumbW, kThumbH);
    for (auto _ : state) {
        drawCairo(*photo(), *out, thumbScale(), CAIRO_FILTER_BILINEAR);
        benchmark::DoNotOptimize(out->data());
    }
    static double quality = [&] { return psnr(*out, *areaAverage(*photo(), kThumbW, kThumbH)); }();
    state.counters["psnr_dB"] = quality;
}

// ---- rotated: 30 degrees, scaled into 1024x1024

Affine rotatedPlacement() {
    return Affine::translate(512, 512) * Affine::rotateDegrees(30) * Affine::scale(0.3, 0.3) *
           Affine::translate(-kPhotoW / 2.0, -kPhotoH / 2.0);
}

// What an ideal resampler gives: each target pixel the average of the photo over the pixel's
// preimage (a turned square), from 8 x 8 bilinear samples across it. Pixels whose preimage
// reaches past the photo's edge are left out (both sides antialias the edge their own way).
struct RotatedReference {
    std::shared_ptr<PixelBuffer> pixels = PixelBuffer::filled(1024, 1024, 0);
    std::vector<uint8_t> inside = std::vector<uint8_t>(1024 * 1024, 0);
};

const RotatedReference& rotatedReference() {
    static const RotatedReference ref = [] {
        RotatedReference out;
        const PixelBuffer& src = *photo();
        const Affine inv = rotatedPlacement().inverted();
        auto sample = [&](double u, double v, double acc[4]) {
            double fx = u - 0.5, fy = v - 0.5;
            int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
            double tx = fx - x0, ty = fy - y0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    int x = std::clamp(x0 + i, 0, src.width() - 1), y = std::clamp(y0 + j, 0, src.height() - 1);
                    double w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
                    uint32_t p = src.pixel(x, y);
                    for (int c = 0; c < 4; ++c) acc[c] += w * double((p >> (8 * c)) & 255);
                }
        };
        constexpr int kSub = 8;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
                bool in = true;
                for (double cx : {0.0, 1.0})
                    for (double cy : {0.0, 1.0}) {
                        Point q = inv.apply({x + cx, y + cy});
                        in = in && q.x > 2 && q.y > 2 && q.x < src.width() - 2 && q.y < src.height() - 2;
                    }
                if (!in) continue;
                double acc[4] = {0, 0, 0, 0};
                for (int j = 0; j < kSub; ++j)
                    for (int i = 0; i < kSub; ++i) {
                        Point q = inv.apply({x + (i + 0.5) / kSub, y + (j + 0.5) / kSub});
                        sample(q.x, q.y, acc);
                    }
                uint32_t v = 0;
                for (int c = 0; c < 4; ++c) v |= uint32_t(std::lround(acc[c] / (kSub * kSub))) << (8 * c);
                out.pixels->row(y)[x] = v;
                out.inside[size_t(y) * 1024 + size_t(x)] = 1;
            }
        return out;
    }();
    return ref;
}

double rotatedPsnr(const PixelBuffer& out) {
    const RotatedReference& ref = rotatedReference();
    double se = 0;
    long n = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            if (!ref.inside[size_t(y) * 1024 + size_t(x)]) continue;
            for (int s = 0; s < 24; s += 8) {
                double d = double((out.pixel(x, y) >> s) & 255) - double((ref.pixels->pixel(x, y) >> s) & 255);
                se += d * d;
            }
            n += 3;
        }
    double mse = se / double(std::max(n, 1L));
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct RotatedScene {
    Node root;
    explicit RotatedScene(std::shared_ptr<const PixelBuffer> px) {
        auto* holder = root.add(std::make_unique<Node>());
        holder->setPosition(512, 512);
        holder->setRotation(30);
        holder->setScale(0.3);
        holder->add(std::make_unique<BitmapNode>(std::move(px)))->setPosition(-kPhotoW / 2.0, -kPhotoH / 2.0);
    }
};

void BM_Rotated_Ours(benchmark::State& state) {
    RotatedScene scene(photo());
    Renderer r;
    r.setLayerCaching(false);
    auto out = PixelBuffer::create(1024, 1024);
    for (auto _ : state) {
        r.drawFrame(scene.root, viewOf(*out), {}, 0xff000000);
        benchmark::DoNotOptimize(out->data());
    }
    if (!drewAfreshEachTime(state, r)) return;
    state.counters["psnr_dB"] = rotatedPsnr(*out);
}

void BM_RotatedCold_Ours(benchmark::State& state) {
    Renderer r;
    r.setLayerCaching(false);
    auto out = PixelBuffer::create(1024, 1024);
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<RotatedScene>(freshCopy(*photo()));
        state.ResumeTiming();
        r.drawFrame(scene->root, viewOf(*out), {}, 0xff000000);
        benchmark::DoNotOptimize(out->data());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    if (!drewAfreshEachTime(state, r)) return;
    state.counters["psnr_dB"] = rotatedPsnr(*out);
}

void BM_Rotated_CairoBilinear(benchmark::State& state) {
    auto out = PixelBuffer::create(1024, 1024);
    for (auto _ : state) {
        drawCairo(*photo(), *out, rotatedPlacement(), CAIRO_FILTER_BILINEAR);
        benchmark::DoNotOptimize(out->data());
    }
    state.counters["psnr_dB"] = rotatedPsnr(*out);
}

// ---- the pencil-sketch stack as saved, 1024x1024

// Saturation -100, brightness -10, contrast 10: luminance weights, contrast about the middle
// grey, a small darkening.
ColorMatrixFilter pencilGrey() {
    const double lr = 0.3086, lg = 0.6094, lb = 0.0820, c = 1.1, off = 128 * (1 - c) - 10;
    ColorMatrixFilter f;
    f.m = {c * lr, c * lg, c * lb, 0, off, c * lr, c * lg, c * lb, 0, off, c * lr, c * lg, c * lb, 0, off, 0, 0, 0, 1, 0};
    return f;
}

struct PencilScene {
    Node source;  // the holder that the save renders
    PencilScene() {
        Node* clip = source.add(std::make_unique<Node>());
        clip->setPosition(512, 512);
        clip->setRotation(30);
        clip->setScale(1.3);
        const double fit = std::min(1024.0 / kPhotoW, 1400.0 / kPhotoH);
        for (int i = 0; i < 2; ++i) {
            Node* layer = clip->add(std::make_unique<Node>());
            layer->setScale(fit);
            layer->setPosition(-kPhotoW * fit / 2, -kPhotoH * fit / 2);
            auto* bmp = layer->add(std::make_unique<BitmapNode>(photo()));
            if (i == 0) {
                bmp->setFilters({pencilGrey()});
            } else {
                bmp->setFilters({BlurFilter{60, 60, 2}, pencilGrey()});
                bmp->setBlendMode(BlendMode::Darken);
            }
        }
    }
    Affine photoToTarget() const {
        const double fit = std::min(1024.0 / kPhotoW, 1400.0 / kPhotoH);
        return Affine::translate(512, 512) * Affine::rotateDegrees(30) * Affine::scale(1.3, 1.3) *
               Affine::translate(-kPhotoW * fit / 2, -kPhotoH * fit / 2) * Affine::scale(fit, fit);
    }
};

void BM_PencilSketch_Ours(benchmark::State& state) {
    PencilScene scene;
    Renderer r;
    for (auto _ : state) {
        auto img = r.renderToBitmap(scene.source, 1024, 1024);
        benchmark::DoNotOptimize(img->data());
    }
}

// The same steps with cairo (bilinear draw) and OpenCV (box blur, colour transform, min).
void BM_PencilSketch_CairoOpenCV(benchmark::State& state) {
    PencilScene scene;
    ColorMatrixFilter g = pencilGrey();
    cv::Matx44f m;
    cv::Vec4f off;
    for (int r = 0; r < 4; ++r) {
        // OpenCV's channel order in memory is B, G, R, A.
        int row = r == 0 ? 2 : r == 2 ? 0 : r;
        for (int c = 0; c < 4; ++c) {
            int col = c == 0 ? 2 : c == 2 ? 0 : c;
            m(r, c) = float(g.m[size_t(row) * 5 + size_t(col)]);
        }
        off[r] = float(g.m[size_t(row) * 5 + 4]);
    }
    cv::Mat trans(4, 5, CV_32F);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) trans.at<float>(r, c) = m(r, c);
        trans.at<float>(r, 4) = off[r];
    }
    const int reach = kernels::blurReach(60, 2), big = 1024 + 2 * reach;
    auto bottom = PixelBuffer::create(1024, 1024);
    auto top = PixelBuffer::create(big, big);
    for (auto _ : state) {
        drawCairo(*photo(), *bottom, scene.photoToTarget(), CAIRO_FILTER_BILINEAR);
        drawCairo(*photo(), *top, Affine::translate(reach, reach) * scene.photoToTarget(), CAIRO_FILTER_BILINEAR);
        cv::Mat b(1024, 1024, CV_8UC4, bottom->data(), size_t(bottom->stride()) * 4);
        cv::Mat t(big, big, CV_8UC4, top->data(), size_t(top->stride()) * 4);
        cv::blur(t, t, cv::Size(60, 60), cv::Point(-1, -1), cv::BORDER_CONSTANT);
        cv::blur(t, t, cv::Size(60, 60), cv::Point(-1, -1), cv::BORDER_CONSTANT);
        cv::Mat tv = t(cv::Rect(reach, reach, 1024, 1024));
        cv::transform(b, b, trans);
        cv::transform(tv, tv, trans);
        cv::min(b, tv, b);
        benchmark::DoNotOptimize(bottom->data());
    }
}

// ---- a scrolled strip of 74 filtered thumbnails in a masked strip, 720x1280 stage

ColorMatrixFilter warm(int i) {
    ColorMatrixFilter f;
    double k = 0.8 + 0.005 * i;
    f.m = {k, 0.1, 0, 0, 10, 0, 1, 0, 0, 0, 0.1, 0, k, 0, -5, 0, 0, 0, 1, 0};
    return f;
}

struct StripScene {
    Node root;
    Node* strip;
    Node* holder;
    std::vector<Node*> thumbs;
    StripScene() {
        auto* bg = root.add(std::make_unique<ShapeNode>());
        bg->setSize(720, 1280);
        strip = root.add(std::make_unique<Node>());
        strip->setPosition(0, 1000);
        holder = strip->add(std::make_unique<Node>());
        for (int i = 0; i < 74; ++i) {
            Node* t = holder->add(std::make_unique<Node>());
            t->setPosition(20 + i * 190.0, 20);
            t->setFilters({warm(i)});
            auto* b = t->add(std::make_unique<BitmapNode>(photo()));
            b->setScale(double(kThumbW) / kPhotoW, double(kThumbH) / kPhotoH);
            thumbs.push_back(t);
        }
        auto* mask = root.add(std::make_unique<ShapeNode>());
        mask->setPosition(0, 1000);
        mask->setSize(720, 170);
        ShapeStyle ms;
        ms.fill = 0xffffffff;
        ms.radius = 12;
        mask->setStyle(ms);
        strip->setMask(mask);
    }
};

double p99(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, size_t(std::ceil(0.99 * double(s.size()))) - 1)];
}

// From cold: no layer of any thumbnail cached yet (the photo's mip chain is built).
void BM_StripColdFrame_Ours(benchmark::State& state) {
    StripScene scene;
    Renderer r;
    auto frame = PixelBuffer::create(720, 1280);
    for (auto _ : state) {
        state.PauseTiming();
        for (Node* t : scene.thumbs) t->renderCache.reset();
        state.ResumeTiming();
        r.drawFrame(scene.root, viewOf(*frame), {}, 0xff000000);
        benchmark::DoNotOptimize(frame->data());
    }
}

template <bool Cached>
void stripMoved(benchmark::State& state) {
    StripScene scene;
    Renderer r;
    r.setLayerCaching(Cached);
    auto frame = PixelBuffer::create(720, 1280);
    // Each repetition is one frame after a frame drawn one step before, along the whole strip.
    static double x = 0;
    scene.holder->setX(x);
    r.drawFrame(scene.root, viewOf(*frame), {}, 0xff000000);
    r.resetStats();
    for (auto _ : state) {
        x -= 7.3;
        if (x < -74 * 190 + 720) x = 0;
        scene.holder->setX(x);
        r.drawFrame(scene.root, viewOf(*frame), {}, 0xff000000);
        benchmark::DoNotOptimize(frame->data());
    }
    state.counters["layers_reused"] = double(r.stats().layersReused) / double(state.iterations());
    state.counters["layers_rendered"] = double(r.stats().layersRendered) / double(state.iterations());
}
void BM_StripMovedFrame_Ours(benchmark::State& state) { stripMoved<true>(state); }
void BM_StripMovedFrame_NoLayerCache(benchmark::State& state) { stripMoved<false>(state); }

// Single frames, many repetitions: the median and p99 are over frames.
#define FRAMES(b) BENCHMARK(b)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(300)->ComputeStatistics("p99", p99)->ReportAggregatesOnly(true)

BENCHMARK(BM_Thumbnail_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnail_CairoGood)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnail_CairoBilinear)->Unit(benchmark::kMillisecond);
// 22 and 90 MP put the chosen mip level just under two of its pixels per thumbnail pixel, where
// sampling it aliases the most.
// On one thread the draw builds the levels it samples; on four the pool builds them all first.
BENCHMARK(BM_ThumbnailCold_Ours)
    ->ArgNames({"mp", "on_threads"})
    ->ArgsProduct({{12, 22, 48, 90, 100}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ThumbnailAt_CairoGood)->ArgName("mp")->Arg(12)->Arg(48)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Rotated_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotatedCold_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotated_CairoBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PencilSketch_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PencilSketch_CairoOpenCV)->Unit(benchmark::kMillisecond);
FRAMES(BM_StripColdFrame_Ours);
FRAMES(BM_StripMovedFrame_Ours);
FRAMES(BM_StripMovedFrame_NoLayerCache);

// Keeps each result (ms) by name so the summary can pair ours with the peers.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    std::map<std::string, double> psnr;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate) name += "/" + r.aggregate_name;
            ms[name] = r.GetAdjustedRealTime();
            auto it = r.counters.find("psnr_dB");
            if (it != r.counters.end()) psnr[name] = it->second.value;
        }
    }
};

void summary(const Collector& c) {
    auto get = [&](const std::string& n) {
        auto it = c.ms.find(n);
        return it == c.ms.end() ? NAN : it->second;
    };
    std::printf("\n%-44s %10s %10s %8s  %s\n", "case", "ours ms", "peer ms", "ratio", "target");
    auto row = [&](const char* what, const std::string& ours, const std::string& peer, double limit, const char* target) {
        double o = get(ours), p = peer.empty() ? NAN : get(peer), ratio = o / p;
        bool met = peer.empty() ? o < limit : ratio <= limit;
        const char* verdict = limit >= 1e9 ? "reported" : met ? "met" : "NOT met";
        std::printf("%-44s %10.3f %10.3f %8.3f  %s: %s\n", what, o, p, ratio, target, verdict);
    };
    row("thumbnail 4000x3000 -> 173x130 vs cairo GOOD", "BM_Thumbnail_Ours", "BM_Thumbnail_CairoGood", 0.05,
        "ratio <= 0.05");
    auto q = c.psnr.find("BM_Thumbnail_Ours");
    if (q != c.psnr.end()) {
        auto g = c.psnr.find("BM_Thumbnail_CairoGood"), b = c.psnr.find("BM_Thumbnail_CairoBilinear");
        std::printf("%-44s %10.2f %10.2f %8s  >= 38 dB: %s (cairo BILINEAR %.2f dB)\n", "thumbnail PSNR dB vs area average",
                    q->second, g != c.psnr.end() ? g->second : NAN, "", q->second >= 38 ? "met" : "NOT met",
                    b != c.psnr.end() ? b->second : NAN);
    }
    row("rotated 30 deg into 1024x1024 vs cairo BILINEAR", "BM_Rotated_Ours", "BM_Rotated_CairoBilinear", 0.3,
        "ratio <= 0.3");
    row("pencil sketch saved 1024x1024 (absolute)", "BM_PencilSketch_Ours", "", 16, "< 16 ms");
    row("pencil sketch vs cairo + OpenCV steps", "BM_PencilSketch_Ours", "BM_PencilSketch_CairoOpenCV", 1e9, "report");
    row("strip cold frame median vs moved uncached", "BM_StripColdFrame_Ours/median",
        "BM_StripMovedFrame_NoLayerCache/median", 1e9, "report");
    row("strip moved frame median vs uncached", "BM_StripMovedFrame_Ours/median",
        "BM_StripMovedFrame_NoLayerCache/median", 1e9, "report");
    row("strip moved frame p99 vs uncached", "BM_StripMovedFrame_Ours/p99", "BM_StripMovedFrame_NoLayerCache/p99", 1e9,
        "report");
    row("strip cold frame p99", "BM_StripColdFrame_Ours/p99", "", 1e9, "report");
}

}  // namespace
}  // namespace tinta

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tinta::photo();
    cv::setNumThreads(1);  // the peers run on one thread, as ours do
    std::printf("kernels: %s\n", std::string(tinta::kernels::isaName(tinta::kernels::activeIsa())).c_str());
    tinta::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    tinta::summary(collector);
    benchmark::Shutdown();
    return 0;
}
