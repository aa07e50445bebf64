// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace tinta::desktop {

// Completions posted by worker threads, run later on the app thread when the host drains the
// queue once per loop iteration. Posting is safe from any thread; draining only from the app
// thread.
class AppQueue {
public:
    using Task = std::function<void()>;

    void post(Task task);
    // Runs every task posted before the call, in posting order; tasks that they post wait for
    // the next drain, so one drain always ends. Returns how many ran.
    size_t drain();
    bool empty() const;
    // Called (from the posting thread) after each post, e.g. to wake the host's event wait.
    void setWakeup(std::function<void()> wake);

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
    std::vector<Task> running_;
    std::function<void()> wake_;
};

}  // namespace tinta::desktop
