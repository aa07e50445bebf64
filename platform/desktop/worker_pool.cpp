#include "platform/desktop/worker_pool.h"

#include <algorithm>

namespace tinta::desktop {

WorkerPool::WorkerPool(unsigned threads) {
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

void WorkerPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !urgent_.empty() || !background_.empty(); });
            // Stopping: urgent jobs (a save the user asked for) still run; thumbnails do not.
            if (stopping_ && urgent_.empty()) return;
            auto& q = urgent_.empty() ? background_ : urgent_;
            job = std::move(q.front());
            q.pop_front();
        }
        job();
    }
}

}  // namespace tinta::desktop
