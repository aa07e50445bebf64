// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tinta {

// Something the renderer keeps per pixel buffer (the mip chain); freed with the buffer.
struct PixelBufferCache {
    virtual ~PixelBufferCache() = default;
};

// Premultiplied 32-bit pixels laid out like cairo's ARGB32: one uint32_t per pixel,
// 0xAARRGGBB, so bytes B, G, R, A on little endian. Rows start 64-byte aligned.
// Once shared (std::shared_ptr<const PixelBuffer>) a buffer is never written again.
class PixelBuffer {
public:
    // Pixels are left uninitialised; nullptr if the size is not positive or too large.
    static std::shared_ptr<PixelBuffer> create(int width, int height);
    // Whether the size is one that create() takes (memory permitting).
    static bool sizeAllowed(int width, int height);
    // Every pixel set to `argb`.
    static std::shared_ptr<PixelBuffer> filled(int width, int height, uint32_t argb);

    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }  // in pixels
    size_t byteSize() const { return size_t(stride_) * size_t(height_) * 4; }
    uint32_t* data() { return data_; }
    const uint32_t* data() const { return data_; }
    uint32_t* row(int y) { return data_ + ptrdiff_t(y) * stride_; }
    const uint32_t* row(int y) const { return data_ + ptrdiff_t(y) * stride_; }
    uint32_t pixel(int x, int y) const { return row(y)[x]; }

    // The EXIF orientation (1..8) of the stored rows: how they turn into the picture shown
    // (6: a quarter turn clockwise). Set before the buffer is shared; its viewers draw it
    // turned, so no turned copy is ever made. Other values mean 1.
    int orientation() const { return orientation_; }
    void setOrientation(int orientation) { orientation_ = orientation >= 1 && orientation <= 8 ? orientation : 1; }
    // The picture's size, upright.
    int uprightWidth() const { return orientation_ >= 5 ? height_ : width_; }
    int uprightHeight() const { return orientation_ >= 5 ? width_ : height_; }

    // The renderer's cache for this buffer, made on first use by `make`.
    template <class T, class Make>
    T& cache(Make&& make) const {
        std::lock_guard lock(cacheMutex_);
        if (!cache_) cache_ = make();
        return static_cast<T&>(*cache_);
    }
    bool hasCache() const {
        std::lock_guard lock(cacheMutex_);
        return cache_ != nullptr;
    }

private:
    PixelBuffer(int w, int h, int stride, uint32_t* data) : width_(w), height_(h), stride_(stride), data_(data) {}
    int width_, height_, stride_;
    int orientation_ = 1;
    uint32_t* data_;
    mutable std::mutex cacheMutex_;
    mutable std::unique_ptr<PixelBufferCache> cache_;
};

using PixelBufferPtr = std::shared_ptr<const PixelBuffer>;

// Colour helpers for premultiplied ARGB32.
constexpr uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
constexpr uint32_t alphaOf(uint32_t p) { return p >> 24; }
constexpr uint32_t redOf(uint32_t p) { return (p >> 16) & 255; }
constexpr uint32_t greenOf(uint32_t p) { return (p >> 8) & 255; }
constexpr uint32_t blueOf(uint32_t p) { return p & 255; }

}  // namespace tinta
