// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/app_queue.h"

namespace tinta::desktop {

void AppQueue::post(Task task) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // Copied under the lock but called after its release, so a wakeup that calls empty()
        // cannot deadlock on the mutex.
        wake = wake_;
    }
    if (wake) wake();
}

size_t AppQueue::drain() {
    {
        std::lock_guard lock(mutex_);
        // Leaves tasks_ empty and lets tasks run unlocked, so a task may itself call post().
        running_.swap(tasks_);
    }
    size_t n = running_.size();
    for (auto& t : running_) t();
    running_.clear();  // keeps its capacity: an idle loop allocates nothing
    return n;
}

bool AppQueue::empty() const {
    std::lock_guard lock(mutex_);
    // Tasks that drain() has already swapped out are not counted, even while they still run.
    return tasks_.empty();
}

void AppQueue::setWakeup(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

}  // namespace tinta::desktop
