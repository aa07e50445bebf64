#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "engine/pixel_buffer.h"
#include "engine/renderer/surface.h"

namespace tinta {

// Successive 2x2 box averages of one pixel buffer, made on first use and freed with the
// buffer (it lives in the buffer's renderer cache). Level 0 is the buffer itself; level k has
// ceil(w / 2^k) x ceil(h / 2^k) pixels and coordinates u / 2^k. A level asked for alone is
// made straight from the deepest level below it already made, the levels between passing
// through a few rows of scratch: a thumbnail of a new photo reads the photo once and writes
// only the small level it samples. Every level equals the one made by halving the level above.
class MipChain : public PixelBufferCache {
public:
    explicit MipChain(const PixelBuffer& base) : base_(base) {}
    // The chain of `buffer`, made empty on first use.
    static MipChain& of(const PixelBuffer& buffer);

    // Levels beyond the 1x1 one are clamped to it.
    ConstSurfaceView level(int k);
    int maxLevel() const;
    // Builds every level down to 1x1 in one pass over the buffer (so later draws do no building).
    void buildAll();
    // How many levels are made, and the deepest of them (0: none).
    int levelsBuilt() const;
    int depthBuilt() const;

private:
    // Makes level `to`, and every level between `from` and it when `keepBetween`, from level `from`.
    void make(int from, int to, bool keepBetween);
    ConstSurfaceView levelView(int k) const;

    const PixelBuffer& base_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<PixelBuffer>> levels_;  // levels_[i] is level i + 1, null until made
};

}  // namespace tinta
