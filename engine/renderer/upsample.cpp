/*
 * Enlarges an image by blending vertically first, then horizontally. Column taps and weights are
 * the same for every output row, so they are worked out once; each row then mixes two source rows
 * into a scratch row of spread pixels and reads its output from that.
 */
#include "engine/renderer/upsample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tinta {

namespace {

// A pixel spread into four 16-bit lanes (B, R, G, A), so two-tap blends with weights summing
// to 256 run on all channels at once without overflow.
inline uint64_t spread(uint32_t p) { return (p & 0x00ff00ffu) | (uint64_t(p & 0xff00ff00u) << 24); }
inline uint32_t pack(uint64_t v) { return uint32_t(v & 0x00ff00ffu) | uint32_t((v >> 24) & 0xff00ff00u); }
constexpr uint64_t kLanes = 0x00ff00ff00ff00ffull, kHalf = 0x0080008000800080ull;

// Weights run from 0 to 256. A lane peaks at 255 * 256 + 128 = 65408, so nothing carries into its
// neighbour.
inline uint64_t blend(uint64_t a, uint64_t b, uint32_t w) { return ((a * (256 - w) + b * w + kHalf) >> 8) & kLanes; }

}  // namespace

void upsampleBilinear(ConstSurfaceView src, SurfaceView dst, int factor, int offX, int offY) {
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0 || factor <= 0) return;
    const double inv = 1.0 / factor;
    // Per column: the left tap and its weight.
    std::vector<int> x0(size_t(dst.width));
    std::vector<uint32_t> wx(size_t(dst.width));
    int lo = src.width, hi = 0;
    for (int i = 0; i < dst.width; ++i) {
        double u = std::clamp((i + offX + 0.5) * inv - 0.5, 0.0, double(src.width - 1));
        // Stopping at width - 2 keeps the right tap inside: with width 4 and u = 3, a is 2 and the
        // weight 256, all of pixel 3.
        int a = std::min(int(u), std::max(0, src.width - 2));
        x0[size_t(i)] = a;
        wx[size_t(i)] = uint32_t(std::lround((u - a) * 256));
        lo = std::min(lo, a);
        hi = std::max(hi, std::min(a + 1, src.width - 1));
    }
    std::vector<uint64_t> row(size_t(src.width) + 1);
    for (int j = 0; j < dst.height; ++j) {
        double v = std::clamp((j + offY + 0.5) * inv - 0.5, 0.0, double(src.height - 1));
        int b = std::min(int(v), std::max(0, src.height - 2));
        uint32_t wy = uint32_t(std::lround((v - b) * 256));
        const uint32_t* r0 = src.row(b);
        const uint32_t* r1 = src.row(std::min(b + 1, src.height - 1));
        // Only columns some tap reads are blended.
        for (int x = lo; x <= hi; ++x) row[size_t(x)] = blend(spread(r0[x]), spread(r1[x]), wy);
        // One column wide, a + 1 is this extra slot.
        row[size_t(src.width)] = row[size_t(src.width - 1)];
        uint32_t* out = dst.row(j);
        for (int i = 0; i < dst.width; ++i) {
            size_t a = size_t(x0[size_t(i)]);
            out[i] = pack(blend(row[a], row[a + 1], wx[size_t(i)]));
        }
    }
}

}  // namespace tinta
