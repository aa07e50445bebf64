// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/pixel_buffer.h"

namespace tinta::desktop {

// The memory for every photo the app holds at once, shared by every screen and worker: each
// decoded photo is charged its pixels and its pyramid for as long as anyone holds it, and a
// decode that would go beyond what is left fails instead of growing the app.
class PhotoBudget {
public:
    // The largest photo the decoder opens (100 MP) with its pyramid, twice: a screen keeps
    // showing its photo while the next pick decodes. Every smaller mix fits beside it, such as
    // nine collage slots decoded at the size they show.
    static int64_t defaultBytes();
    // What a photo and its pyramid take: its pixels and a third more.
    static int64_t cost(const PixelBuffer& image);

    explicit PhotoBudget(int64_t bytes = defaultBytes());
    int64_t total() const { return state_->total; }
    int64_t used() const;
    // The most one more photo may take, pyramid included.
    int64_t available() const;
    // `image`, charged until its last holder lets go; null (nothing charged) when it does not fit.
    PixelBufferPtr charge(PixelBufferPtr image);

private:
    struct State {
        mutable std::mutex mutex;
        int64_t total = 0, used = 0;
    };
    std::shared_ptr<State> state_;  // outlives the budget while photos are held
};

}  // namespace tinta::desktop
