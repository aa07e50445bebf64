// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host's frame path for the screens' benchmarks, so that every screen's frame figures time
// the same work as the app's frames: the art that workers finished, the tick, the damage
// regions (what changed since the last frame), the draw of only that onto a 720x1280 frame at
// scale 1, and the upload of that rectangle to a second buffer that stands for the window. Art
// is rasterised on the art service's workers, as in the host, never inside a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/pixel_buffer.h"
#include "engine/renderer/bounds.h"
#include "engine/renderer/damage.h"
#include "engine/renderer/art_service.h"
#include "engine/renderer/renderer.h"
#include "app/testing/harness.h"
#include "shell/app_root.h"

namespace tinta::bench {

struct FrameRig {
    static constexpr uint32_t kBackground = 0xff141417;

    testing::Harness h{TINTA_ASSET_DIR};
    ArtService art{3};  // as many workers as the host gives it on a machine of four cores or more
    Renderer renderer;
    std::shared_ptr<PixelBuffer> frame = PixelBuffer::filled(720, 1280, 0xff000000);
    std::shared_ptr<PixelBuffer> window = PixelBuffer::filled(720, 1280, 0xff000000);
    DamageTracker damage;
    int uploadedRows = 0;  // of the last frame drawn

    FrameRig() {
        renderer.setArtService(&art);
        // The app's renderer asks the same service for the art its saves draw, as in the host.
        if (h.ok()) h.root().context().renderer.setArtService(&art);
    }
    FrameRig(const FrameRig&) = delete;
    FrameRig& operator=(const FrameRig&) = delete;

    // Draws what changed since the last frame and uploads it; false when nothing changed.
    bool draw() {
        if (art.tick()) renderer.artArrived();
        SurfaceView v{frame->data(), frame->width(), frame->height(), frame->stride()};
        damage.collect(h.stage().root(), Affine{});
        kernels::PixelRect changed = damage.take({0, 0, v.width, v.height});
        h.stage().markDrawn();
        uploadedRows = 0;
        if (pixel_rect::isEmpty(changed)) return false;
        renderer.drawFrame(h.stage().root(), v, Affine{}, kBackground, changed);
        const size_t bytes = size_t(changed.x1 - changed.x0) * 4;
        for (int y = changed.y0; y < changed.y1; ++y)
            std::memcpy(window->row(y) + changed.x0, frame->row(y) + changed.x0, bytes);
        uploadedRows = changed.y1 - changed.y0;
        benchmark::ClobberMemory();
        return true;
    }
    // The whole stage drawn and uploaded, as after a new window.
    void drawWhole() {
        damage.invalidate();
        draw();
    }
    // Every piece of art asked for so far made (outside any timing).
    void waitForArt() {
        while (art.outstanding() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (art.tick()) renderer.artArrived();
        }
    }
    // ... and drawn.
    void settleArt() {
        waitForArt();
        draw();
    }
    // One display frame: the tick, then the draw and upload of what changed.
    bool frameStep() {
        if (art.tick()) renderer.artArrived();
        h.tick(1);
        if (!h.stage().needsRedraw()) return false;
        return draw();
    }
    // A quick drag along a strip from the middle of its viewport, one move a tick, let go off
    // the strip: a flick, not a tap on the item under the finger.
    void flick(const char* mask, const char* strip, double d, bool vertical = false) {
        Node& m = *h.find(mask);
        Node& s = *h.find(strip);
        Point p = h.centreOf(m);
        for (int i = 0; i < 40 && !s.contains(h.stage().hitTest(p)); ++i) (vertical ? p.y : p.x) += 5;  // not a gap
        h.pressAt(p);
        for (int i = 1; i <= 6; ++i) {
            h.moveTo(vertical ? Point{p.x, p.y + d * i / 6} : Point{p.x + d * i / 6, p.y});
            h.tick(1);
        }
        Point off = vertical ? Point{p.x + 300, p.y + d} : Point{p.x + d, p.y - 300};
        h.moveTo(off);
        h.releaseAt(off);
    }
};

// Frame times of one run, reported as the median, the 99th percentile and the worst.
struct FrameTimes {
    std::vector<double> ms;
    void add(double seconds) { ms.push_back(seconds * 1e3); }
    void report(benchmark::State& state) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
        state.counters["worst_ms"] = ms.back();
    }
};

// A copy of a photo's buffer: a load of a new picture, so every cache starts cold.
inline PixelBufferPtr copyOf(const PixelBuffer& src) {
    auto out = PixelBuffer::create(src.width(), src.height());
    for (int y = 0; y < src.height(); ++y) std::copy(src.row(y), src.row(y) + src.width(), out->row(y));
    return out;
}

}  // namespace tinta::bench
