// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/art.h"
#include "engine/bitmap_node.h"
#include "engine/pixel_buffer.h"
#include "engine/renderer/surface.h"

namespace tinta::test {

inline SurfaceView viewOf(PixelBuffer& b) { return {b.data(), b.width(), b.height(), b.stride()}; }
inline ConstSurfaceView cviewOf(const PixelBuffer& b) { return {b.data(), b.width(), b.height(), b.stride()}; }

// A buffer whose pixels come from f(x, y) (premultiplied values).
inline std::shared_ptr<PixelBuffer> makeBuffer(int w, int h, const std::function<uint32_t(int, int)>& f) {
    auto b = PixelBuffer::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->row(y)[x] = f(x, y);
    return b;
}

inline std::unique_ptr<BitmapNode> bitmapNode(std::shared_ptr<PixelBuffer> px, double x = 0, double y = 0) {
    auto n = std::make_unique<BitmapNode>(std::move(px));
    n->setPosition(x, y);
    return n;
}

inline int channelDiff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return d;
}

// Largest channel difference over two images of the same size.
inline int maxDiff(const PixelBuffer& a, const PixelBuffer& b) {
    int d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) d = std::max(d, channelDiff(a.pixel(x, y), b.pixel(x, y)));
    return d;
}

// Peak signal-to-noise ratio over the colour channels, in dB.
inline double psnr(const PixelBuffer& a, const PixelBuffer& b) {
    double se = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int s = 0; s < 24; s += 8) {
                double d = double((a.pixel(x, y) >> s) & 255) - double((b.pixel(x, y) >> s) & 255);
                se += d * d;
            }
    double mse = se / (3.0 * a.width() * a.height());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The exact area average of `src` over boxes of `fx` x `fy` source pixels per output pixel
// (fractional box edges weighted by coverage).
inline std::shared_ptr<PixelBuffer> areaAverage(const PixelBuffer& src, int outW, int outH) {
    double fx = double(src.width()) / outW, fy = double(src.height()) / outH;
    auto out = PixelBuffer::create(outW, outH);
    for (int oy = 0; oy < outH; ++oy)
        for (int ox = 0; ox < outW; ++ox) {
            double x0 = ox * fx, x1 = x0 + fx, y0 = oy * fy, y1 = y0 + fy, acc[4] = {0, 0, 0, 0}, wsum = 0;
            for (int y = int(y0); y < int(std::ceil(y1)) && y < src.height(); ++y) {
                double wy = std::min(y1, y + 1.0) - std::max(y0, double(y));
                for (int x = int(x0); x < int(std::ceil(x1)) && x < src.width(); ++x) {
                    double w = wy * (std::min(x1, x + 1.0) - std::max(x0, double(x)));
                    uint32_t p = src.pixel(x, y);
                    for (int c = 0; c < 4; ++c) acc[c] += w * double((p >> (8 * c)) & 255);
                    wsum += w;
                }
            }
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c) v |= uint32_t(std::lround(acc[c] / wsum)) << (8 * c);
            out->row(oy)[ox] = v;
        }
    return out;
}

// Vector art from an SVG body on a w by h canvas (a failure to parse fails the test).
inline ArtPtr svg(const std::string& body, int w, int h) {
    std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" +
                       std::to_string(h) + "' viewBox='0 0 " + std::to_string(w) + " " + std::to_string(h) + "'>" +
                       body + "</svg>";
    auto art = Art::fromSvg(text, "test.svg");
    EXPECT_TRUE(art.ok()) << (art.ok() ? "" : art.error().message);
    return art.ok() ? art.value() : nullptr;
}

}  // namespace tinta::test
