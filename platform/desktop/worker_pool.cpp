// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace tinta::desktop {

// Runs queued jobs on a fixed set of threads that sleep until a job or the stop flag arrives. Both
// queues and the flag are guarded by one mutex, which is released while a job runs. forEach builds
// on the urgent queue, with its own shared counters.
WorkerPool::WorkerPool(unsigned threads) {
    // hardware_concurrency may return 0 when it cannot tell; the clamp then gives 2.
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 2u, 6u);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        background_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::submit(std::function<void()> job, Priority priority) {
    {
        std::lock_guard lock(mutex_);
        (priority == Priority::Urgent ? urgent_ : background_).push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::forEach(int count, const std::function<void(int)>& job, unsigned threads) {
    if (count <= 0) return;
    struct Shared {
        std::atomic<int> next{0};
        std::mutex mutex;
        std::condition_variable allDone;
        int done = 0;
        int count = 0;
        const std::function<void(int)>* job = nullptr;  // valid while some index is not done
    };
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->job = &job;
    auto work = [shared] {
        // Each index is claimed once by the atomic increment. A helper that starts after forEach
        // has returned finds no index left and never touches the job pointer; the shared_ptr keeps
        // the counters alive for it.
        for (int i = shared->next++; i < shared->count; i = shared->next++) {
            (*shared->job)(i);
            std::lock_guard lock(shared->mutex);
            if (++shared->done == shared->count) shared->allDone.notify_all();
        }
    };
    // With threads 4, a pool of 2 and count 10 this is min(3, 2, 9) = 2 helpers beside the caller.
    const unsigned helpers = std::min({threads > 0 ? threads - 1 : 0u, size(), unsigned(count - 1)});
    for (unsigned i = 0; i < helpers; ++i) submit(work, Priority::Urgent);
    work();
    std::unique_lock lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->done == shared->count; });
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !urgent_.empty() || !background_.empty(); });
            // Stopping: urgent jobs (a save the user asked for) still run; thumbnails do not.
            if (stopping_ && urgent_.empty()) return;
            auto& q = urgent_.empty() ? background_ : urgent_;
            // Moved out under the lock, then run without it, so a job may itself submit more.
            job = std::move(q.front());
            q.pop_front();
        }
        job();
    }
}

}  // namespace tinta::desktop
