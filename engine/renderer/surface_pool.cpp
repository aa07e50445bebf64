// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/renderer/surface_pool.h"

#include <new>

namespace tinta {

// A size of zero or a failed allocation leaves the block empty (null data, capacity 0) without
// throwing; `view` then gives null pixels for any real size.
PixelBlock::PixelBlock(size_t pixels) {
    if (pixels == 0) return;
    void* mem = ::operator new(pixels * 4, std::align_val_t(64), std::nothrow);
    if (!mem) return;
    data_ = static_cast<uint32_t*>(mem);
    capacity_ = pixels;
}

PixelBlock::~PixelBlock() {
    if (data_) ::operator delete(data_, std::align_val_t(64));
}

PixelBlock& PixelBlock::operator=(PixelBlock&& o) noexcept {
    if (this != &o) {
        // The old memory goes first, which is why assigning a block to itself has to be caught
        // above.
        if (data_) ::operator delete(data_, std::align_val_t(64));
        data_ = o.data_;
        capacity_ = o.capacity_;
        o.data_ = nullptr;
        o.capacity_ = 0;
    }
    return *this;
}

SurfaceView PixelBlock::view(int w, int h) const {
    if (w <= 0 || h <= 0 || pixelsFor(w, h) > capacity_) return {};
    return SurfaceView{data_, w, h, strideFor(w)};
}

PixelBlock SurfacePool::acquire(size_t pixels) {
    // The smallest free block that fits, unless it would waste most of itself.
    size_t best = free_.size();
    for (size_t i = 0; i < free_.size(); ++i) {
        size_t c = free_[i].capacity();
        // For 1000 pixels a free block of 1000 to 8096 qualifies; the 4096 lets small requests
        // share blocks.
        if (c >= pixels && c <= pixels * 4 + 4096 && (best == free_.size() || c < free_[best].capacity())) best = i;
    }
    if (best < free_.size()) {
        PixelBlock b = std::move(free_[best]);
        free_.erase(free_.begin() + ptrdiff_t(best));
        // held_ counts only the blocks lying free, so memory on loan is outside the cap.
        held_ -= b.capacity();
        return b;
    }
    return PixelBlock(pixels);
}

void SurfacePool::release(PixelBlock block) {
    // A block bigger than the whole budget is freed with the parameter; keeping it would push out
    // every other block and then itself.
    if (!block || block.capacity() * 4 > maxBytes_) return;
    held_ += block.capacity();
    free_.push_back(std::move(block));
    // Over the cap: drop the oldest first.
    while (held_ * 4 > maxBytes_ && !free_.empty()) {
        held_ -= free_.front().capacity();
        free_.erase(free_.begin());
    }
}

}  // namespace tinta
