// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/desktop/codecs/decoders.h"
#include "platform/desktop/codecs/orientation.h"

namespace tinta::codecs::detail {

std::optional<Error> checkSize(int64_t width, int64_t height, const std::string& name, const DecodeLimits& limits) {
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0) return fail(name, "the image has no pixels (" + size + ")");
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels)
        return fail(name, "the image is too large (" + size + "; the limit is " + std::to_string(limits.maxPixels) +
                              " pixels, " + std::to_string(limits.maxSide) + " a side)");
    return std::nullopt;
}

namespace {
// Threads that fault a large photo's pages in while it decodes: with the decoder and the app
// thread, four cores.
constexpr int kFaultThreads = 2;
constexpr uintptr_t kFaultChunk = uintptr_t(2) << 20;
constexpr size_t kHugePagesUpTo = size_t(64) << 20;
// How long memory a large buffer gave back stays warm: a virtual machine's host may reclaim
// free memory after a few seconds.
constexpr auto kWarmFor = std::chrono::seconds(1);

// The large buffers given back lately: when, and how many bytes.
struct RecentlyFreed {
    std::mutex mutex;
    std::deque<std::pair<std::chrono::steady_clock::time_point, size_t>> freed;

    void add(size_t bytes) {
        std::lock_guard lock(mutex);
        freed.emplace_back(std::chrono::steady_clock::now(), bytes);
        if (freed.size() > 16) freed.pop_front();
    }
    size_t warmBytes() {
        std::lock_guard lock(mutex);
        const auto since = std::chrono::steady_clock::now() - kWarmFor;
        while (!freed.empty() && freed.front().first < since) freed.pop_front();
        size_t bytes = 0;
        for (const auto& f : freed) bytes += f.second;
        return bytes;
    }
};
// Never destroyed: the threads that fault pages in, or give a buffer back, may outlive main.
RecentlyFreed& recentlyFreed() {
    static auto* r = new RecentlyFreed;
    return *r;
}
}  // namespace

std::shared_ptr<PixelBuffer> newBuffer(int width, int height) {
    std::shared_ptr<PixelBuffer> buffer = PixelBuffer::create(width, height);
    if (!buffer) return nullptr;
    if (buffer->byteSize() >= 4 * kFaultChunk) {
        // Noted when the last holder lets go, for the next large buffer's choice of pages. One
        // on small pages beyond kHugePagesUpTo is given back on a thread of its own: its last
        // holder is often the app thread, as a new photo replaces it, and unmapping hundreds of
        // megabytes of small pages takes longer than a frame.
        struct Noted {
            explicit Noted(std::shared_ptr<PixelBuffer> b) : buffer(std::move(b)) {}
            Noted(const Noted&) = delete;
            Noted& operator=(const Noted&) = delete;
            ~Noted() {
                auto giveBack = [](std::shared_ptr<PixelBuffer> b) {
                    const size_t bytes = b->byteSize();
                    b.reset();
                    recentlyFreed().add(bytes);
                };
                if (buffer->byteSize() > kHugePagesUpTo)
                    std::thread(giveBack, std::move(buffer)).detach();
                else
                    giveBack(std::move(buffer));
            }
            std::shared_ptr<PixelBuffer> buffer;
        };
        auto held = std::make_shared<Noted>(std::move(buffer));
        PixelBuffer* pixels = held->buffer.get();
        buffer = std::shared_ptr<PixelBuffer>(std::move(held), pixels);
    }
    // Large photos are written once from start to end, and the kernel zeroes fresh pages at
    // first touch (on a virtual machine the host may have to back them first, too). A few
    // threads fault them in ahead of the decoder, two megabytes at a time from the top, where
    // the decoder writes its rows at a far slower pace. Each thread holds the buffer until it
    // is done, so a failed decode may drop it at any time.
    // Huge pages make the first touch of memory given back a moment ago several times cheaper;
    // they are whole free blocks, though, which a virtual machine's host reclaims first, and
    // memory long unused costs several times more on them than on small pages. So: huge pages
    // for a photo of up to a few tens of megabytes when as much was freed within a second.
    if (buffer->byteSize() >= 4 * kFaultChunk) {
        const auto begin = reinterpret_cast<uintptr_t>(buffer->data());
        const uintptr_t end = begin + buffer->byteSize();
#ifdef MADV_POPULATE_WRITE
        constexpr int populate = MADV_POPULATE_WRITE;
#else
        constexpr int populate = 23;  // Linux 5.14; older kernels refuse it harmlessly
#endif
        constexpr uintptr_t page = 4096;  // madvise takes whole pages from a page's start
        auto next = std::make_shared<std::atomic<uintptr_t>>((begin + page - 1) & ~(page - 1));
        const uintptr_t hugeBegin = (begin + kFaultChunk - 1) & ~(kFaultChunk - 1), hugeEnd = end & ~(kFaultChunk - 1);
        if (buffer->byteSize() <= kHugePagesUpTo && hugeEnd > hugeBegin &&
            recentlyFreed().warmBytes() >= buffer->byteSize()) {
            madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
            next->store(hugeBegin);
        }
        for (int i = 0; i < kFaultThreads; ++i)
            std::thread([buffer, next, end] {
                for (uintptr_t at; (at = next->fetch_add(kFaultChunk)) < end;)
                    madvise(reinterpret_cast<void*>(at), std::min(kFaultChunk, end - at), populate);
            }).detach();
    }
    return buffer;
}

Decoded allocate(int width, int height, const std::string& name, const DecodeLimits& limits) {
    const int64_t bytes = int64_t(width) * height * 4;
    if (bytes > limits.maxImageBytes)
        return fail(name, "the " + std::to_string(width) + "x" + std::to_string(height) +
                              " image needs more than the memory left for photos (" + std::to_string(bytes >> 20) +
                              " MB; " + std::to_string(limits.maxImageBytes >> 20) + " MB left)");
    auto buffer = newBuffer(width, height);
    if (!buffer) return fail(name, "not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image");
    return buffer;
}

Decoded upright(std::shared_ptr<PixelBuffer> image, int orientation, const std::string& name,
                const DecodeLimits& limits) {
    if (orientation == 1) return image;
    if (!limits.turnUpright) {
        image->setOrientation(orientation);
        return image;
    }
    image = applyOrientation(std::move(image), orientation);
    if (!image) return fail(name, "not enough memory to turn the image upright");
    return image;
}

std::optional<double> reductionNeeded(int width, int height, int orientation, const DecodeLimits& limits) {
    if (!limits.reduceTo || width <= 0 || height <= 0) return std::nullopt;
    auto [bw, bh] = *limits.reduceTo;
    const bool turned = orientation >= 5 && orientation <= 8;
    if (limits.reduceEitherWay) {
        const bool wide = (turned ? height : width) > (turned ? width : height);
        if (wide != (bw > bh)) std::swap(bw, bh);
    }
    if (turned) std::swap(bw, bh);  // the box is for the upright image
    if (bw <= 0 || bh <= 0) return std::nullopt;
    const double need = std::min(double(bw) / width, double(bh) / height);
    if (need >= 1) return std::nullopt;
    return need;
}

int reductionFactor(int width, int height, int orientation, const DecodeLimits& limits) {
    auto need = reductionNeeded(width, height, orientation, limits);
    if (!need) return 1;
    // Sums of factor^2 bytes stay within 32 bits up to this.
    constexpr int kLargest = 4096;
    return std::clamp(int(std::floor(1 / *need + 1e-9)), 1, kLargest);
}

RowReducer::RowReducer(PixelBuffer& out, int width, int factor)
    : out_(out), width_(width), factor_(factor), sums_(size_t(out.width()) * 4, 0) {}

void RowReducer::addRow(const uint32_t* row) {
    uint32_t* sum = sums_.data();
    for (int x = 0; x < width_; x += factor_, sum += 4) {
        const int end = std::min(width_, x + factor_);
        uint32_t a = 0, r = 0, g = 0, b = 0;
        for (int i = x; i < end; ++i) {
            const uint32_t p = row[i];
            a += p >> 24, r += (p >> 16) & 255, g += (p >> 8) & 255, b += p & 255;
        }
        sum[0] += a, sum[1] += r, sum[2] += g, sum[3] += b;
    }
    if (++rowsIn_ == factor_) emit(factor_);
}

void RowReducer::finish() {
    if (rowsIn_ > 0) emit(rowsIn_);
}

void RowReducer::emit(int rows) {
    if (outRow_ >= out_.height()) return;
    uint32_t* out = out_.row(outRow_++);
    uint32_t* sum = sums_.data();
    for (int x = 0, i = 0; x < width_; x += factor_, ++i, sum += 4) {
        const uint32_t count = uint32_t(std::min(width_, x + factor_) - x) * uint32_t(rows);
        auto avg = [count](uint32_t v) { return uint32_t((uint64_t(v) * 2 + count) / (uint64_t(count) * 2)); };
        out[i] = argb(avg(sum[0]), avg(sum[1]), avg(sum[2]), avg(sum[3]));
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
    rowsIn_ = 0;
}

Decoded reduced(std::shared_ptr<PixelBuffer> full, int factor, const std::string& name) {
    if (factor <= 1) return full;
    const int w = (full->width() + factor - 1) / factor, h = (full->height() + factor - 1) / factor;
    Decoded made = allocate(w, h, name);
    if (!made) return made;
    RowReducer reducer(*made.value(), full->width(), factor);
    for (int y = 0; y < full->height(); ++y) reducer.addRow(full->row(y));
    reducer.finish();
    made.value()->setOrientation(full->orientation());
    return made;
}

std::unique_lock<std::mutex> holdFullSizeImage() {
    static std::mutex gate;
    return std::unique_lock(gate);
}

void rgbaToPremultiplied(const uint8_t* src, uint32_t* dst, int width, bool alphaIsPremultiplied) {
    for (int x = 0; x < width; ++x, src += 4) {
        uint32_t r = src[0], g = src[1], b = src[2], a = src[3];
        if (a == 255 || alphaIsPremultiplied) {
            dst[x] = argb(a, r, g, b);
        } else {
            dst[x] = argb(a, mulDiv255(r, a), mulDiv255(g, a), mulDiv255(b, a));
        }
    }
}

void cmykRowToPremultiplied(const uint8_t* cmyk, uint32_t* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        uint32_t c = cmyk[0], m = cmyk[1], ye = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
        out[x] = argb(255, mulDiv255(c, k), mulDiv255(m, k), mulDiv255(ye, k));
    }
}

void rgbaToPremultiplied(uint8_t* row, int width) {
    // Each pixel is read whole before its word is written, so in place is safe.
    rgbaToPremultiplied(row, reinterpret_cast<uint32_t*>(row), width);
}

}  // namespace tinta::codecs::detail
