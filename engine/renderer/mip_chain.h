// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/pixel_buffer.h"
#include "engine/renderer/surface.h"

namespace tinta {

// Successive 2x2 box averages of one pixel buffer, made level by level on first use and
// freed with the buffer (it lives in the buffer's renderer cache). Level 0 is the buffer
// itself; level k has ceil(w / 2^k) x ceil(h / 2^k) pixels and coordinates u / 2^k.
class MipChain : public PixelBufferCache {
public:
    explicit MipChain(const PixelBuffer& base) : base_(base) {}
    // The chain of `buffer`, made empty on first use.
    static MipChain& of(const PixelBuffer& buffer);

    // Levels beyond the 1x1 one are clamped to it.
    ConstSurfaceView level(int k);
    int maxLevel() const;
    // Runs tile(0) .. tile(count - 1), on whatever threads it has, and returns when all are done.
    using ForEachTile = std::function<void(int count, const std::function<void(int)>& tile)>;
    // Builds every level down to 1x1 (so later draws do no building); given `forEach`, the large
    // levels are made in bands of rows at once, which give the same pixels. Levels left out by
    // buildFrom are made outside the chain's lock, so draws of the others never wait for them.
    void buildAll(const ForEachTile& forEach = {});
    // Builds the levels from `first` down to 1x1 and none above it: level `first` is made from
    // the buffer in bands, the levels between held a few rows at a time, with the pixels the
    // level-by-level way gives. What a fitted photo's first frame samples, without the large
    // levels (the half-size one is three quarters of the chain) that only a zoom needs. Given
    // `forEach`, level `first` (with the one below it, when it is made from the buffer) is
    // made in bands of rows at once, which give the same pixels.
    void buildFrom(int first, const ForEachTile& forEach = {});
    int levelsBuilt() const;

private:
    void grow(int k, const ForEachTile* forEach);

    const PixelBuffer& base_;
    mutable std::mutex mutex_;
    // levels_[i] is level i + 1; after buildFrom the ones above its first level are null until made.
    std::vector<std::shared_ptr<PixelBuffer>> levels_;
};

}  // namespace tinta
