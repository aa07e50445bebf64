// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/photo_budget.h"

#include <algorithm>

#include "platform/desktop/codecs/decode.h"

namespace tinta::desktop {

// Keeps a running total of photo bytes under one mutex: charge() adds a photo's cost and returns a
// pointer whose last copy, when dropped, subtracts it again. The total lives in a shared State, so
// photos can be released after the budget itself is gone.
int64_t PhotoBudget::defaultBytes() {
    // Rows start 64-byte aligned: up to 64 bytes more per row of the largest side.
    const codecs::DecodeLimits limits;
    const int64_t largest = limits.maxPixels * 4 + int64_t(limits.maxSide) * 64;
    return 2 * (largest + largest / 3);
}

int64_t PhotoBudget::cost(const PixelBuffer& image) {
    // The third is the sum of the pyramid's levels, 1/4 + 1/16 and so on: 3,000,000 bytes cost
    // 4,000,000.
    const int64_t bytes = int64_t(image.byteSize());
    return bytes + bytes / 3;
}

PhotoBudget::PhotoBudget(int64_t bytes) : state_(std::make_shared<State>()) { state_->total = bytes; }

int64_t PhotoBudget::used() const {
    std::lock_guard lock(state_->mutex);
    return state_->used;
}

int64_t PhotoBudget::available() const {
    std::lock_guard lock(state_->mutex);
    return std::max<int64_t>(0, state_->total - state_->used);
}

PixelBufferPtr PhotoBudget::charge(PixelBufferPtr image) {
    if (!image) return nullptr;
    const int64_t bytes = cost(*image);
    {
        std::lock_guard lock(state_->mutex);
        // Checked and added under one lock, so two workers cannot both take the last space. An
        // exact fit is accepted.
        if (state_->used + bytes > state_->total) return nullptr;
        state_->used += bytes;
    }
    // The charge goes with the pixels: whoever drops the last reference gives it back.
    struct Charged {
        Charged(PixelBufferPtr i, std::shared_ptr<State> s, int64_t b)
            : image(std::move(i)), state(std::move(s)), bytes(b) {}
        Charged(const Charged&) = delete;
        Charged& operator=(const Charged&) = delete;
        ~Charged() {
            // The pixels are let go before their bytes are given back, and outside the lock.
            image.reset();
            std::lock_guard lock(state->mutex);
            state->used -= bytes;
        }
        PixelBufferPtr image;
        std::shared_ptr<State> state;
        int64_t bytes;
    };
    auto held = std::make_shared<Charged>(std::move(image), state_, bytes);
    const PixelBuffer* pixels = held->image.get();
    // Points at the pixels but owns the Charged holder.
    return PixelBufferPtr(std::move(held), pixels);
}

}  // namespace tinta::desktop
