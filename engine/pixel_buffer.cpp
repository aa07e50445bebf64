// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/pixel_buffer.h"

#include <limits>
#include <new>

namespace tinta {

// Allocates, fills and frees aligned pixel memory; this check runs before each allocation, its
// width limit keeping width + 15 within int and its division catching a wrapped product.
bool PixelBuffer::sizeAllowed(int width, int height) {
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() - 15) return false;
    size_t stride = size_t((width + 15) & ~15);  // 64 bytes
    size_t bytes = stride * size_t(height) * 4;
    return bytes / 4 / size_t(height) == stride && bytes <= (size_t(1) << 34);
}

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height) {
    if (!sizeAllowed(width, height)) return nullptr;
    // Rounds up to 16 pixels: width 17 gives stride 32, so rows take 128 bytes and each starts
    // aligned.
    int stride = (width + 15) & ~15;  // 64 bytes
    size_t bytes = size_t(stride) * size_t(height) * 4;
    void* mem = ::operator new(bytes, std::align_val_t(64), std::nothrow);
    if (!mem) return nullptr;
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(width, height, stride, static_cast<uint32_t*>(mem)));
}

std::shared_ptr<PixelBuffer> PixelBuffer::filled(int width, int height, uint32_t value) {
    auto buf = create(width, height);
    if (!buf) return nullptr;
    for (int y = 0; y < height; ++y) {
        uint32_t* r = buf->row(y);
        // Runs to the stride, not the width, so the row padding is initialised too.
        for (int x = 0; x < buf->stride(); ++x) r[x] = value;
    }
    return buf;
}

// The alignment must match the one given to operator new in create().
PixelBuffer::~PixelBuffer() { ::operator delete(data_, std::align_val_t(64)); }

}  // namespace tinta
