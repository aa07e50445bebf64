// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/thumbnail_cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace tinta::desktop {
namespace {

// A thumbnail of `side` x `side` pixels (sides whose rows need no padding).
PixelBufferPtr thumb(int side) { return PixelBuffer::filled(side, side, 0xff336699); }
constexpr size_t kSmall = 16 * 16 * 4;

struct Recorder {
    std::vector<size_t> evicted;
    ThumbnailCache cache;
    explicit Recorder(size_t budget) : cache(budget, [this](size_t k) { evicted.push_back(k); }) {}
};

TEST(ThumbnailCache, LetsTheLeastRecentlyShownGoToStayWithinItsBudget) {
    struct Step {
        char op;  // p: put, f: find, t: touch
        size_t key;
        std::vector<size_t> evictedAfter;  // every key evicted so far
    };
    // Room for three small thumbnails.
    const std::vector<Step> steps = {
        {'p', 1, {}},        {'p', 2, {}},     {'p', 3, {}},
        {'p', 4, {1}},                             // 1 is the oldest
        {'f', 2, {1}},                             // 2 shown again: 3 is the oldest now
        {'p', 5, {1, 3}},    {'t', 4, {1, 3}},     // order, newest first: 4, 5, 2
        {'p', 6, {1, 3, 2}}, {'p', 7, {1, 3, 2, 5}},
        {'t', 99, {1, 3, 2, 5}},                   // touching what is not held changes nothing
        {'p', 8, {1, 3, 2, 5, 4}},
    };
    Recorder r(3 * kSmall);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.op) + " " + std::to_string(s.key));
        if (s.op == 'p') r.cache.put(s.key, thumb(16));
        if (s.op == 'f') EXPECT_NE(r.cache.find(s.key), nullptr);
        if (s.op == 't') r.cache.touch(s.key);
        EXPECT_EQ(r.evicted, s.evictedAfter);
        EXPECT_LE(r.cache.bytes(), r.cache.budget());
        for (size_t k : r.evicted) EXPECT_FALSE(r.cache.contains(k)) << k;
    }
    EXPECT_EQ(r.cache.size(), 3u);
    EXPECT_EQ(r.cache.bytes(), 3 * kSmall);
    for (size_t k : {6, 7, 8}) EXPECT_TRUE(r.cache.contains(k)) << k;
}

TEST(ThumbnailCache, CountsBytesNotThumbnails) {
    Recorder r(3 * kSmall);
    r.cache.put(1, thumb(16));
    r.cache.put(2, thumb(16));
    r.cache.put(3, thumb(32));  // four times the size: both others must go
    EXPECT_EQ(r.evicted, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(r.cache.size(), 1u);
    // Alone over the budget, the newest still stays; the next one pushes it out.
    EXPECT_EQ(r.cache.bytes(), 32u * 32 * 4);
    r.cache.put(4, thumb(16));
    EXPECT_EQ(r.evicted, (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(r.cache.bytes(), kSmall);
}

TEST(ThumbnailCache, ANarrowerBudgetEvictsAtOnce) {
    Recorder r(4 * kSmall);
    for (size_t k = 1; k <= 4; ++k) r.cache.put(k, thumb(16));
    r.cache.touch(1);  // newest first: 1, 4, 3, 2
    r.cache.setBudget(2 * kSmall);
    EXPECT_EQ(r.evicted, (std::vector<size_t>{2, 3}));
    EXPECT_EQ(r.cache.bytes(), 2 * kSmall);
    r.cache.setBudget(8 * kSmall);  // a wider one evicts nothing
    EXPECT_EQ(r.evicted.size(), 2u);
}

TEST(ThumbnailCache, ReplacingErasingAndClearingTellNobody) {
    Recorder r(3 * kSmall);
    r.cache.put(1, thumb(16));
    r.cache.put(1, thumb(16));  // the same key again replaces, it does not add
    EXPECT_EQ(r.cache.size(), 1u);
    EXPECT_EQ(r.cache.bytes(), kSmall);
    r.cache.put(2, thumb(16));
    r.cache.erase(1);
    r.cache.erase(42);
    EXPECT_FALSE(r.cache.contains(1));
    EXPECT_EQ(r.cache.find(1), nullptr);
    EXPECT_EQ(r.cache.bytes(), kSmall);
    r.cache.put(3, nullptr);  // nothing to hold
    EXPECT_FALSE(r.cache.contains(3));
    r.cache.clear();
    EXPECT_EQ(r.cache.size(), 0u);
    EXPECT_EQ(r.cache.bytes(), 0u);
    EXPECT_TRUE(r.evicted.empty());
}

}  // namespace
}  // namespace tinta::desktop
