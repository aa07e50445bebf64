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

// Where the rows of one level go while a deeper level is made: its own buffer when it is kept,
// else two rows of scratch (a row of the next level needs two of this one, and nothing more).
struct LevelRows {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    ptrdiff_t stride = 0;
    bool scratch = false;
    // Rows [y, y + count) as a surface; y is even whenever count is 2.
    SurfaceView rows(int y, int count) const {
        return {pixels + ptrdiff_t(scratch ? y % 2 : y) * stride, width, count, stride};
    }
};

// Row y of level m (levels counted from the source, level 0), made from its two source rows,
// which are made first in turn. Each source row is read once: the rows of a level never overlap.
void makeRow(ConstSurfaceView source, const std::vector<LevelRows>& levels, int m, int y) {
    const LevelRows& dst = levels[size_t(m)];
    const int above = m == 1 ? source.height : levels[size_t(m) - 1].height;
    const int y0 = 2 * y, count = std::min(2, above - y0);
    if (m == 1) {
        kernels::downsample2x({source.row(y0), source.width, count, source.stride}, dst.rows(y, 1));
        return;
    }
    for (int i = 0; i < count; ++i) makeRow(source, levels, m - 1, y0 + i);
    SurfaceView from = levels[size_t(m) - 1].rows(y0, count);
    kernels::downsample2x({from.pixels, from.width, from.height, from.stride}, dst.rows(y, 1));
}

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

ConstSurfaceView MipChain::levelView(int k) const {
    if (k <= 0 || size_t(k) > levels_.size() || !levels_[size_t(k) - 1]) return viewOf(base_);
    return viewOf(*levels_[size_t(k) - 1]);
}

void MipChain::make(int from, int to, bool keepBetween) {
    const ConstSurfaceView source = levelView(from);
    const int steps = to - from;
    std::vector<LevelRows> rows(size_t(steps) + 1);
    std::vector<std::vector<uint32_t>> scratch(static_cast<size_t>(steps));
    std::vector<std::shared_ptr<PixelBuffer>> made(size_t(steps) + 1);
    int w = source.width, h = source.height;
    for (int m = 1; m <= steps; ++m) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        LevelRows& r = rows[size_t(m)];
        r.width = w;
        r.height = h;
        if (m == steps || keepBetween) {
            made[size_t(m)] = PixelBuffer::create(w, h);
            if (!made[size_t(m)]) return;  // out of memory: the caller samples the nearest made level
            preferHugePages(*made[size_t(m)]);
            r.pixels = made[size_t(m)]->data();
            r.stride = made[size_t(m)]->stride();
        } else {
            scratch[size_t(m)].resize(size_t(w) * 2);
            r.pixels = scratch[size_t(m)].data();
            r.stride = w;
            r.scratch = true;
        }
    }
    for (int y = 0; y < h; ++y) makeRow(source, rows, steps, y);
    // A level made before stays: draws may still be reading it.
    for (int m = 1; m <= steps; ++m)
        if (made[size_t(m)] && !levels_[size_t(from + m) - 1]) levels_[size_t(from + m) - 1] = std::move(made[size_t(m)]);
}

ConstSurfaceView MipChain::level(int k) {
    if (k <= 0) return viewOf(base_);
    k = std::min(k, maxLevel());
    std::lock_guard lock(mutex_);
    levels_.resize(size_t(maxLevel()));
    if (!levels_[size_t(k) - 1]) {
        int from = k - 1;
        while (from > 0 && !levels_[size_t(from) - 1]) --from;
        make(from, k, false);
    }
    // Without memory for the level, the deepest one made above it (at worst the buffer itself).
    while (k > 0 && !levels_[size_t(k) - 1]) --k;
    return levelView(k);
}

void MipChain::buildAll() {
    const int deepest = maxLevel();
    if (deepest == 0) return;
    std::lock_guard lock(mutex_);
    levels_.resize(size_t(deepest));
    // From the deepest level made so far that has every level above it made too.
    int from = 0;
    while (from < deepest && levels_[size_t(from)]) ++from;
    if (from < deepest) make(from, deepest, true);
}

int MipChain::levelsBuilt() const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(levels_.begin(), levels_.end(), [](const auto& l) { return l != nullptr; }));
}

int MipChain::depthBuilt() const {
    std::lock_guard lock(mutex_);
    for (int k = int(levels_.size()); k > 0; --k)
        if (levels_[size_t(k) - 1]) return k;
    return 0;
}

}  // namespace tinta
