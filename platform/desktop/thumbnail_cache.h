// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>

#include "engine/pixel_buffer.h"

namespace tinta::desktop {

// The picker's thumbnails, held within a budget of bytes however many photos the gallery has:
// when a new one would go over it, the least recently shown go first. Keys are the grid's
// item numbers. Whoever shows an evicted thumbnail is told (onEvict) so that it lets go of
// the pixels too; otherwise they would stay alive outside the budget.
class ThumbnailCache {
public:
    using Key = size_t;
    explicit ThumbnailCache(size_t budgetBytes, std::function<void(Key)> onEvict = {})
        : budget_(budgetBytes), onEvict_(std::move(onEvict)) {}

    // Stores `pixels` for `key` as the most recently shown, replacing what it held, then
    // evicts the least recently shown others until the total fits the budget again. The new
    // thumbnail itself stays even when it alone is over the budget.
    void put(Key key, PixelBufferPtr pixels);
    // The thumbnail of `key`, or null; finding it counts as showing it.
    PixelBufferPtr find(Key key);
    // Marks `key` as shown now, if held.
    void touch(Key key);
    bool contains(Key key) const { return index_.count(key) != 0; }
    // Drops `key` without telling onEvict (its holder let go itself).
    void erase(Key key);
    // Drops everything without telling onEvict.
    void clear();

    // A new budget, kept to at once.
    void setBudget(size_t budgetBytes);

    size_t bytes() const { return bytes_; }
    size_t size() const { return index_.size(); }
    size_t budget() const { return budget_; }

private:
    struct Entry {
        Key key;
        PixelBufferPtr pixels;
        size_t bytes;
    };
    void evictToBudget();
    size_t budget_;
    std::function<void(Key)> onEvict_;
    std::list<Entry> order_;  // most recently shown first
    std::unordered_map<Key, std::list<Entry>::iterator> index_;
    size_t bytes_ = 0;
};

}  // namespace tinta::desktop
