// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tinta::desktop {

// A few threads for decoding, encoding, scans and thumbnails. Urgent jobs (the photo the user
// picked, a save, a scan) go ahead of background ones (thumbnails), so a full grid of
// thumbnails never delays a decode.
class WorkerPool {
public:
    enum class Priority { Urgent, Background };

    // 0 threads: a sensible number for this machine.
    explicit WorkerPool(unsigned threads = 0);
    // Runs the urgent jobs still queued (a save must reach the disk), drops the background ones
    // and joins.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::function<void()> job, Priority priority = Priority::Urgent);
    // Runs job(0) .. job(count - 1) on the calling thread and on up to `threads` - 1 of the
    // pool's, and returns when all are done. The caller takes its share too, so this finishes
    // even when every worker is busy, and may be called from a job of the pool itself.
    void forEach(int count, const std::function<void(int)>& job, unsigned threads);
    unsigned size() const { return unsigned(threads_.size()); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> urgent_, background_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace tinta::desktop
