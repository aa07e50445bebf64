#include "engine/renderer/mip_chain.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "engine/renderer/kernels.h"

namespace tinta {

namespace {
ConstSurfaceView viewOf(const PixelBuffer& b) { return {b.data(), b.width(), b.height(), b.stride()}; }

// The large levels of a big photo are written once, straight after they are made: on huge
// pages their first touch costs a fraction of faulting them in 4 KB at a time.
void preferHugePages(const PixelBuffer& b) {
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    if (b.byteSize() < 4 * huge) return;
    auto start = reinterpret_cast<uintptr_t>(b.data());
    uintptr_t begin = (start + huge - 1) & ~(huge - 1), end = (start + b.byteSize()) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
SurfaceView rowsOf(PixelBuffer& b, int from, int to) {
    return {b.row(from), b.width(), to - from, b.stride()};
}

// Two levels in one pass: each pair of rows of the first is halved again while it is still
// near the core, instead of the whole first level being read back from memory. Bands start
// on even rows of both, so the odd last row of a level is handled as in a level made alone.
// Rows [from, to) of the second level are made, and the rows of the first under them.
void halveTwice(ConstSurfaceView src, PixelBuffer& first, PixelBuffer& second, int from, int to) {
    for (int y2 = from; y2 < to; ++y2) {
        int y1 = 2 * y2, y1End = std::min(y1 + 2, first.height());
        int y0 = 2 * y1, y0End = std::min(y0 + 4, src.height);
        ConstSurfaceView band{src.row(y0), src.width, y0End - y0, src.stride};
        kernels::downsample2x(band, rowsOf(first, y1, y1End));
        kernels::downsample2x(rowsOf(first, y1, y1End), rowsOf(second, y2, y2 + 1));
    }
}

// Rows of the second level per band when levels are made in bands: 128 rows of the source, a
// few megabytes of a large photo, so that a 12 MP photo gives a dozen bands to share out.
constexpr int kBandRows = 32;

}  // namespace

MipChain& MipChain::of(const PixelBuffer& buffer) {
    return buffer.cache<MipChain>([&buffer] { return std::make_unique<MipChain>(buffer); });
}

int MipChain::maxLevel() const {
    int w = base_.width(), h = base_.height(), k = 0;
    while (w > 1 || h > 1) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        ++k;
    }
    return k;
}

ConstSurfaceView MipChain::level(int k) {
    if (k <= 0) return viewOf(base_);
    k = std::min(k, maxLevel());
    std::lock_guard lock(mutex_);
    grow(k, nullptr);
    if (levels_.empty()) return viewOf(base_);
    return viewOf(*levels_[size_t(std::min<int>(k, int(levels_.size()))) - 1]);
}

void MipChain::buildAll(const ForEachTile& forEach) {
    std::lock_guard lock(mutex_);
    grow(maxLevel(), forEach ? &forEach : nullptr);
}

void MipChain::grow(int k, const ForEachTile* forEach) {
    while (int(levels_.size()) < k) {
        const PixelBuffer& prev = levels_.empty() ? base_ : *levels_.back();
        auto next = PixelBuffer::create((prev.width() + 1) / 2, (prev.height() + 1) / 2);
        if (!next) break;
        preferHugePages(*next);
        std::shared_ptr<PixelBuffer> after;
        if (int(levels_.size()) + 2 <= k) {
            after = PixelBuffer::create((next->width() + 1) / 2, (next->height() + 1) / 2);
            if (after) preferHugePages(*after);
        }
        if (after) {
            const int rows = after->height(), bands = (rows + kBandRows - 1) / kBandRows;
            if (forEach && bands > 1) {
                (*forEach)(bands, [&](int i) {
                    halveTwice(viewOf(prev), *next, *after, i * kBandRows, std::min(rows, (i + 1) * kBandRows));
                });
            } else {
                halveTwice(viewOf(prev), *next, *after, 0, rows);
            }
        } else {
            SurfaceView dst{next->data(), next->width(), next->height(), next->stride()};
            kernels::downsample2x(viewOf(prev), dst);
        }
        levels_.push_back(std::move(next));
        if (after) levels_.push_back(std::move(after));
    }
}

int MipChain::levelsBuilt() const {
    std::lock_guard lock(mutex_);
    return int(levels_.size());
}

}  // namespace tinta
