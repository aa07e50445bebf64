#include "engine/renderer/raster_cache.h"

namespace tinta {

std::shared_ptr<const PixelBuffer> RasterCache::find(const std::string& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->raster;
}

void RasterCache::insert(const std::string& key, std::shared_ptr<const PixelBuffer> raster,
                         std::shared_ptr<const void> pin) {
    if (!raster) return;
    auto it = map_.find(key);
    if (it != map_.end()) {
        bytes_ -= it->second->raster->byteSize();
        lru_.erase(it->second);
        map_.erase(it);
    }
    bytes_ += raster->byteSize();
    lru_.push_front(Entry{key, std::move(raster), std::move(pin)});
    map_.emplace(key, lru_.begin());
    trim();
}

void RasterCache::setMaxBytes(size_t bytes) {
    maxBytes_ = bytes;
    trim();
}

void RasterCache::clear() {
    lru_.clear();
    map_.clear();
    bytes_ = 0;
}

void RasterCache::trim() {
    // The newest entry stays even when it alone is over the cap: it is being drawn.
    while (bytes_ > maxBytes_ && lru_.size() > 1) {
        Entry& e = lru_.back();
        bytes_ -= e.raster->byteSize();
        map_.erase(e.key);
        lru_.pop_back();
    }
}

}  // namespace tinta
