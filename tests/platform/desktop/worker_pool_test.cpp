#include "platform/desktop/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

#include "platform/desktop/app_queue.h"

namespace tinta::desktop {
namespace {

TEST(WorkerPool, UrgentJobsGoAheadOfQueuedBackgroundOnes) {
    std::vector<int> order;
    std::mutex m;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> done{0};
    {
        WorkerPool pool(1);
        pool.submit([gate] { gate.wait(); });  // keeps the only thread busy while we queue
        for (int i = 0; i < 3; ++i)
            pool.submit(
                [&, i] {
                    std::lock_guard l(m);
                    order.push_back(100 + i);
                    ++done;
                },
                WorkerPool::Priority::Background);
        pool.submit([&] {
            std::lock_guard l(m);
            order.push_back(1);
            ++done;
        });
        release.set_value();
        while (done < 4) std::this_thread::yield();
    }
    EXPECT_EQ(order, (std::vector<int>{1, 100, 101, 102}));
}

TEST(WorkerPool, QueuedUrgentJobsStillRunWhenThePoolGoes) {
    std::atomic<int> urgent{0};
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    {
        WorkerPool pool(1);
        pool.submit([gate] { gate.wait(); });
        for (int i = 0; i < 3; ++i) pool.submit([&] { ++urgent; });
        for (int i = 0; i < 3; ++i) pool.submit([] {}, WorkerPool::Priority::Background);
        release.set_value();
    }  // joins
    EXPECT_EQ(urgent.load(), 3);  // a save that was asked for reaches the disk
}

TEST(AppQueue, RunsTasksInOrderAndLeavesTheirOwnPostsForTheNextDrain) {
    AppQueue q;
    std::vector<int> ran;
    q.post([&] {
        ran.push_back(1);
        q.post([&] { ran.push_back(3); });
    });
    q.post([&] { ran.push_back(2); });
    EXPECT_EQ(q.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(q.empty());
    EXPECT_EQ(q.drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q.drain(), 0u);
}

TEST(AppQueue, PostsFromManyThreadsAllArrive) {
    AppQueue q;
    int woken = 0;
    std::atomic<int> wakes{0};
    q.setWakeup([&] { ++wakes; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) q.post([&] { ++woken; });
        });
    for (auto& t : threads) t.join();
    q.drain();
    EXPECT_EQ(woken, 8000);
    EXPECT_EQ(wakes.load(), 8000);
}

}  // namespace
}  // namespace tinta::desktop
