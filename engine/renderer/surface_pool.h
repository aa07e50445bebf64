// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/renderer/surface.h"

namespace tinta {

// Pixel memory that is 64-byte aligned and owned; views of any size that fits it.
class PixelBlock {
public:
    PixelBlock() = default;
    explicit PixelBlock(size_t pixels);
    ~PixelBlock();
    PixelBlock(PixelBlock&& o) noexcept : data_(o.data_), capacity_(o.capacity_) {
        o.data_ = nullptr;
        o.capacity_ = 0;
    }
    PixelBlock& operator=(PixelBlock&& o) noexcept;
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;

    uint32_t* data() const { return data_; }
    size_t capacity() const { return capacity_; }  // in pixels
    explicit operator bool() const { return data_ != nullptr; }
    // A w x h view with rows 64-byte aligned; null pixels when it does not fit.
    SurfaceView view(int w, int h) const;
    static ptrdiff_t strideFor(int w) { return (ptrdiff_t(w) + 15) & ~ptrdiff_t(15); }
    static size_t pixelsFor(int w, int h) { return size_t(strideFor(w)) * size_t(h); }

private:
    uint32_t* data_ = nullptr;
    size_t capacity_ = 0;
};

// Keeps released blocks for the next layers of the same or a smaller size: freshly mapped memory
// is slow to touch, and a frame draws the same layers as the last one.
class SurfacePool {
public:
    explicit SurfacePool(size_t maxBytes = size_t(96) << 20) : maxBytes_(maxBytes) {}
    // A block of at least `pixels`; its contents are undefined.
    PixelBlock acquire(size_t pixels);
    void release(PixelBlock block);
    void clear() { free_.clear(), held_ = 0; }

private:
    std::vector<PixelBlock> free_;
    size_t held_ = 0;  // pixels
    size_t maxBytes_;
};

// A block borrowed from a pool for the length of a scope.
class PooledSurface {
public:
    PooledSurface(SurfacePool& pool, int w, int h) : pool_(pool), block_(pool.acquire(PixelBlock::pixelsFor(w, h))) {
        view_ = block_.view(w, h);
    }
    ~PooledSurface() { pool_.release(std::move(block_)); }
    PooledSurface(const PooledSurface&) = delete;
    PooledSurface& operator=(const PooledSurface&) = delete;
    const SurfaceView& view() const { return view_; }
    // Takes the memory away from the pool (to keep it in a cache).
    PixelBlock take() { return std::move(block_); }

private:
    SurfacePool& pool_;
    PixelBlock block_;
    SurfaceView view_;
};

}  // namespace tinta
