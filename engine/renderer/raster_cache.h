#pragma once
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/pixel_buffer.h"

namespace tinta {

// Rasters of vector art, text and shapes at a device scale, least recently used first out
// once their bytes pass the cap. A key names the content by value (the art's address is
// kept alive by `pin`, so it cannot be reused by other art while the entry lives).
class RasterCache {
public:
    explicit RasterCache(size_t maxBytes = size_t(64) << 20) : maxBytes_(maxBytes) {}

    // Null when absent; a hit becomes the most recently used.
    std::shared_ptr<const PixelBuffer> find(const std::string& key);
    void insert(const std::string& key, std::shared_ptr<const PixelBuffer> raster, std::shared_ptr<const void> pin = {});

    void setMaxBytes(size_t bytes);
    size_t bytes() const { return bytes_; }
    void clear();

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const PixelBuffer> raster;
        std::shared_ptr<const void> pin;
    };
    void trim();
    std::list<Entry> lru_;  // front: most recently used
    std::unordered_map<std::string, std::list<Entry>::iterator> map_;
    size_t bytes_ = 0, maxBytes_;
};

}  // namespace tinta
