// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include "platform/desktop/app_queue.h"
#include "platform/device.h"

namespace tinta::desktop {

// What a request's work and its handle share. The handle (held by the app) drops it; workers
// may look at live() to skip work nobody waits for; the app thread looks again right before
// calling back, so a dropped request never delivers.
class RequestState {
public:
    bool live() const { return live_.load(std::memory_order_acquire); }
    void drop() { live_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> live_{true};
};
using RequestStatePtr = std::shared_ptr<RequestState>;

// The device::Request handed to the app. Dropping it drops the state and runs `onDrop`
// (on the app thread, where the app drops it), e.g. to close a picker nobody waits for.
class RequestHandle : public device::Request {
public:
    explicit RequestHandle(RequestStatePtr state, std::function<void()> onDrop = {})
        : state_(std::move(state)), onDrop_(std::move(onDrop)) {}
    ~RequestHandle() override {
        state_->drop();
        if (onDrop_) onDrop_();
    }

private:
    RequestStatePtr state_;
    std::function<void()> onDrop_;
};

// Posts `done(result)` to the app thread, where it runs only if the request is still live;
// `arrived` runs there first either way (the device's own bookkeeping, such as its spinner).
template <class R>
void deliver(AppQueue& queue, RequestStatePtr state, std::function<void(const R&)> done, R result,
             std::function<void()> arrived = {}) {
    queue.post([state = std::move(state), done = std::move(done), result = std::move(result),
                arrived = std::move(arrived)] {
        if (arrived) arrived();
        if (state->live() && done) done(result);
    });
}

}  // namespace tinta::desktop
