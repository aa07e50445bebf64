#include "engine/renderer/mip_chain.h"

#include "engine/renderer/kernels.h"

namespace tinta {

namespace {
ConstSurfaceView viewOf(const PixelBuffer& b) { return {b.data(), b.width(), b.height(), b.stride()}; }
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
    while (int(levels_.size()) < k) {
        const PixelBuffer& prev = levels_.empty() ? base_ : *levels_.back();
        auto next = PixelBuffer::create((prev.width() + 1) / 2, (prev.height() + 1) / 2);
        if (!next) break;
        SurfaceView dst{next->data(), next->width(), next->height(), next->stride()};
        kernels::downsample2x(viewOf(prev), dst);
        levels_.push_back(std::move(next));
    }
    if (levels_.empty()) return viewOf(base_);
    return viewOf(*levels_[size_t(std::min<int>(k, int(levels_.size()))) - 1]);
}

int MipChain::levelsBuilt() const {
    std::lock_guard lock(mutex_);
    return int(levels_.size());
}

}  // namespace tinta
