// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/renderer/mip_chain.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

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

// The next level of `prev`, or null when there is no memory for it.
std::shared_ptr<PixelBuffer> halve(const PixelBuffer& prev) {
    auto next = PixelBuffer::create((prev.width() + 1) / 2, (prev.height() + 1) / 2);
    if (!next) return nullptr;
    preferHugePages(*next);
    SurfaceView dst{next->data(), next->width(), next->height(), next->stride()};
    kernels::downsample2x(viewOf(prev), dst);
    return next;
}

// Rows [from, to) of level `k` (k >= 1) of `base` into `out`: each of its rows from a band of
// 2^k rows of the base halved k times through scratch rows of its own. Bands start on even rows
// of every level, so the pixels are those of the levels made one after the other; false when
// there is no memory for the scratch rows.
bool straightRows(const PixelBuffer& base, PixelBuffer& out, int k, int from, int to) {
    const int band = 1 << k;
    if (k == 1) {
        const int y0 = 2 * from, y0End = std::min(2 * to, base.height());
        kernels::downsample2x({base.row(y0), base.width(), y0End - y0, base.stride()}, rowsOf(out, from, to));
        return true;
    }
    std::vector<std::shared_ptr<PixelBuffer>> scratch;  // scratch[i]: rows of level i + 1
    int w = base.width();
    for (int i = 1; i < k; ++i) {
        w = (w + 1) / 2;
        auto rows = PixelBuffer::create(w, 1 << (k - i));
        if (!rows) return false;
        scratch.push_back(std::move(rows));
    }
    for (int y = from; y < to; ++y) {
        int y0 = y * band, rows = std::min(band, base.height() - y0);
        ConstSurfaceView src{base.row(y0), base.width(), rows, base.stride()};
        for (int i = 0; i < k; ++i) {
            const int made = (rows + 1) / 2;
            SurfaceView dst = i == k - 1 ? rowsOf(out, y, y + 1) : rowsOf(*scratch[size_t(i)], 0, made);
            kernels::downsample2x(src, dst);
            src = {dst.pixels, dst.width, dst.height, dst.stride};
            rows = made;
        }
    }
    return true;
}

// Level `k` (k >= 1) of `base`, made straight from it; given `forEach`, in bands of its rows
// at once, which give the same pixels.
std::shared_ptr<PixelBuffer> straightTo(const PixelBuffer& base, int k, const MipChain::ForEachTile* forEach) {
    int w = base.width(), h = base.height();
    for (int i = 1; i <= k; ++i) w = (w + 1) / 2, h = (h + 1) / 2;
    auto out = PixelBuffer::create(w, h);
    if (!out) return nullptr;
    preferHugePages(*out);
    const int bands = (h + kBandRows - 1) / kBandRows;
    if (forEach && bands > 1) {
        std::atomic<bool> ok{true};
        (*forEach)(bands, [&](int i) {
            if (!straightRows(base, *out, k, i * kBandRows, std::min(h, (i + 1) * kBandRows))) ok = false;
        });
        return ok ? out : nullptr;
    }
    return straightRows(base, *out, k, 0, h) ? out : nullptr;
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

ConstSurfaceView MipChain::level(int k) {
    if (k <= 0) return viewOf(base_);
    k = std::min(k, maxLevel());
    std::lock_guard lock(mutex_);
    if (int(levels_.size()) >= k) {
        // One of the levels buildFrom left out: made from the deepest level above it.
        for (int i = k; i >= 1 && !levels_[size_t(i) - 1]; --i) {
            int j = i - 1;
            while (j > 0 && !levels_[size_t(j) - 1]) --j;
            for (int m = j + 1; m <= i; ++m) {
                auto made = halve(m == 1 ? base_ : *levels_[size_t(m) - 2]);
                if (!made) return viewOf(base_);
                levels_[size_t(m) - 1] = std::move(made);
            }
        }
        return viewOf(*levels_[size_t(k) - 1]);
    }
    grow(k, nullptr);
    if (levels_.empty()) return viewOf(base_);
    return viewOf(*levels_[size_t(std::min<int>(k, int(levels_.size()))) - 1]);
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
    return int(std::count_if(levels_.begin(), levels_.end(), [](const auto& l) { return l != nullptr; }));
}

void MipChain::buildFrom(int first, const ForEachTile& forEach) {
    const int top = maxLevel();
    first = std::clamp(first, 1, std::max(1, top));
    const ForEachTile* inBands = forEach ? &forEach : nullptr;
    bool fresh = false;
    {
        std::lock_guard lock(mutex_);
        fresh = levels_.empty();
    }
    if (fresh && first > 1 && top > 0) {
        auto made = straightTo(base_, first, inBands);
        std::lock_guard lock(mutex_);
        if (made && levels_.empty()) {
            levels_.assign(size_t(first), nullptr);
            levels_.back() = std::move(made);
        }
    }
    std::lock_guard lock(mutex_);
    grow(top, inBands);
}

void MipChain::buildAll(const ForEachTile& forEach) {
    {
        std::lock_guard lock(mutex_);
        grow(maxLevel(), forEach ? &forEach : nullptr);
    }
    for (int i = 1;; ++i) {
        std::shared_ptr<const PixelBuffer> above;
        {
            std::lock_guard lock(mutex_);
            if (i > int(levels_.size()) || levels_[size_t(i) - 1]) return;
            if (i > 1) above = levels_[size_t(i) - 2];
        }
        auto made = halve(above ? *above : base_);
        if (!made) return;
        std::lock_guard lock(mutex_);
        if (!levels_[size_t(i) - 1]) levels_[size_t(i) - 1] = std::move(made);
    }
}

}  // namespace tinta
