// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/renderer/raster_cache.h"

#include <algorithm>
#include <iterator>

namespace tinta {

// The map holds weak references, so an entry whose raster has no owner left is erased here and
// reported as a miss.
std::shared_ptr<const HeldRaster> RasterCache::find(const std::string& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    auto held = it->second.lock();
    if (!held) map_.erase(it);
    return held;
}

void RasterCache::insert(const std::string& key, const std::shared_ptr<const HeldRaster>& held) {
    if (!held || !held->raster) return;
    map_[key] = held;
    if (map_.size() >= sweepAt_) sweep();
}

size_t RasterCache::bytes() const {
    size_t n = 0;
    // Locking keeps the raster alive while its size is read; expired entries add nothing.
    for (auto& [key, weak] : map_)
        if (auto held = weak.lock()) n += held->raster->byteSize();
    return n;
}

void RasterCache::sweep() {
    for (auto it = map_.begin(); it != map_.end();) it = it->second.expired() ? map_.erase(it) : std::next(it);
    // Doubling the survivors spaces the sweeps out: 100 left means the next at 200, 10 left means
    // 64.
    sweepAt_ = std::max<size_t>(64, map_.size() * 2);
}

}  // namespace tinta
