// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "platform/desktop/app_queue.h"

namespace tinta::desktop {
namespace {

// A single worker held at the gate lets all four jobs queue up first, so the order they run in
// comes from the queue's priorities and not from timing.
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
        // Opened only once everything is queued. The wait for all four jobs comes before the
        // pool's scope ends, so the order checked doesn't depend on what the destructor does with
        // background jobs still queued.
        release.set_value();
        while (done < 4) std::this_thread::yield();
    }
    // The urgent job was submitted last and runs first; the background ones keep their own order.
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
        // These count nothing: the test makes no demand on whether background jobs still run when
        // the pool goes.
        for (int i = 0; i < 3; ++i) pool.submit([] {}, WorkerPool::Priority::Background);
        // Must come before the scope closes, or the join would wait forever for the worker held at
        // the gate.
        release.set_value();
    }  // joins
    EXPECT_EQ(urgent.load(), 3);  // a save that was asked for reaches the disk
}

// Every index runs once, on at most the threads asked for, and forEach returns only when all
// are done: called from the caller alone, with idle workers, and from inside a job while every
// other worker is busy (the caller then does the whole share itself instead of waiting).
TEST(WorkerPool, ForEachRunsEveryIndexOnceOnAtMostTheThreadsAskedFor) {
    struct Case {
        const char* name;
        unsigned poolThreads, threads;
        bool fromAJobWithTheOthersBusy;
    };
    const Case cases[] = {{"alone", 3, 1, false}, {"four of a larger pool", 6, 4, false}, {"all busy", 2, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kCount = 64;
        // Sized once and never grown, as atomics can be neither copied nor moved.
        std::vector<std::atomic<int>> runs(kCount);
        std::mutex m;
        std::set<std::thread::id> threadsSeen;
        auto job = [&](int i) {
            ++runs[size_t(i)];
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // room for the helpers
            std::lock_guard l(m);
            threadsSeen.insert(std::this_thread::get_id());
        };
        WorkerPool pool(c.poolThreads);
        std::promise<void> release;
        std::shared_future<void> gate = release.get_future().share();
        if (c.fromAJobWithTheOthersBusy) {
            // Starts at 1 to leave one worker free: with a pool of 2, one is held at the gate and
            // the other runs forEach.
            for (unsigned i = 1; i < c.poolThreads; ++i) pool.submit([gate] { gate.wait(); });
            std::promise<void> finished;
            pool.submit([&] {
                pool.forEach(kCount, job, c.threads);
                finished.set_value();
            });
            // The gate opens only after forEach has returned, so a forEach that waited for the
            // busy workers would hang here.
            finished.get_future().wait();
            release.set_value();
        } else {
            pool.forEach(kCount, job, c.threads);
            release.set_value();
        }
        for (int i = 0; i < kCount; ++i) EXPECT_EQ(runs[size_t(i)].load(), 1) << i;
        // Only an upper bound, since how many helpers join in depends on scheduling.
        EXPECT_LE(threadsSeen.size(), size_t(c.threads));
        if (c.fromAJobWithTheOthersBusy) {
            EXPECT_EQ(threadsSeen.size(), 1u);
        }
    }
}

TEST(AppQueue, RunsTasksInOrderAndLeavesTheirOwnPostsForTheNextDrain) {
    AppQueue q;
    std::vector<int> ran;
    q.post([&] {
        ran.push_back(1);
        // Posted while the first drain is running, so that drain returns 2 and this task waits for
        // the second.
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
    // A plain int is enough: the tasks run in the drain below, on this thread alone.
    int woken = 0;
    std::atomic<int> wakes{0};
    q.setWakeup([&] { ++wakes; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) q.post([&] { ++woken; });
        });
    // Joined first, so that one drain finds all 8 x 1000 tasks.
    for (auto& t : threads) t.join();
    q.drain();
    EXPECT_EQ(woken, 8000);
    // One wakeup for each post, even when tasks are already waiting.
    EXPECT_EQ(wakes.load(), 8000);
}

}  // namespace
}  // namespace tinta::desktop
