// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/thumbnail_cache.h"

namespace tinta::desktop {

// Keeps thumbnails in a list with the most recently shown at the front, and a map from key to list
// position that makes lookups and moves cheap. Storing a thumbnail or changing the budget runs the
// same eviction from the back. List, map and byte total must change together.
void ThumbnailCache::put(Key key, PixelBufferPtr pixels) {
    erase(key);
    if (!pixels) return;
    const size_t size = pixels->byteSize();
    order_.push_front({key, std::move(pixels), size});
    index_[key] = order_.begin();
    bytes_ += size;
    evictToBudget();
}

void ThumbnailCache::setBudget(size_t budgetBytes) {
    budget_ = budgetBytes;
    evictToBudget();
}

void ThumbnailCache::evictToBudget() {
    while (bytes_ > budget_ && order_.size() > 1) {
        Entry& oldest = order_.back();
        // Copied because pop_back destroys the entry, and the callback runs only once the books
        // agree again.
        const Key gone = oldest.key;
        bytes_ -= oldest.bytes;
        index_.erase(gone);
        order_.pop_back();
        if (onEvict_) onEvict_(gone);
    }
}

PixelBufferPtr ThumbnailCache::find(Key key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing keeps the iterator held in index_ valid.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->pixels;
}

void ThumbnailCache::touch(Key key) {
    auto it = index_.find(key);
    if (it != index_.end() && it->second != order_.begin()) order_.splice(order_.begin(), order_, it->second);
}

void ThumbnailCache::erase(Key key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    bytes_ -= it->second->bytes;
    order_.erase(it->second);
    index_.erase(it);
}

void ThumbnailCache::clear() {
    order_.clear();
    index_.clear();
    bytes_ = 0;
}

}  // namespace tinta::desktop
