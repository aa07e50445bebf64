// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/pixel_buffer.h"

namespace tinta {

// A raster of vector art, text or a shape at a device scale, with what its key names by
// address (the art), kept alive as long as the raster is.
struct HeldRaster {
    std::shared_ptr<const PixelBuffer> raster;
    std::shared_ptr<const void> pin;
};

// Rasters by key, shared by every node that draws the same content at the same scale. The
// nodes hold their rasters; the cache only finds them, so a raster goes with the last node
// that drew it (leaving a screen gives back its rasters).
class RasterCache {
public:
    // Null when no live raster has the key.
    std::shared_ptr<const HeldRaster> find(const std::string& key);
    void insert(const std::string& key, const std::shared_ptr<const HeldRaster>& held);

    // The bytes of the rasters alive now.
    size_t bytes() const;
    void clear() { map_.clear(); }

private:
    void sweep();
    std::unordered_map<std::string, std::weak_ptr<const HeldRaster>> map_;
    size_t sweepAt_ = 64;  // entries at which the ones whose rasters are gone are dropped
};

}  // namespace tinta
