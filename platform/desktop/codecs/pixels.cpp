#include <sys/mman.h>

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

std::shared_ptr<PixelBuffer> newBuffer(int width, int height) {
    auto buffer = PixelBuffer::create(width, height);
    if (!buffer) return nullptr;
    // Large photos are written once from start to end; huge pages make the first touch of the
    // fresh mapping several times cheaper than faulting it in 4 KB at a time.
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    if (buffer->byteSize() >= 4 * huge) {
        auto start = reinterpret_cast<uintptr_t>(buffer->data());
        uintptr_t begin = (start + huge - 1) & ~(huge - 1);
        uintptr_t end = (start + buffer->byteSize()) & ~(huge - 1);
        if (end > begin) {
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
            // The kernel zeroes fresh pages at first touch; a second thread faults them in ahead
            // of the decoder, which writes rows from the top at a far slower pace. The thread
            // holds the buffer until it is done, so a failed decode may drop it at any time.
#ifdef MADV_POPULATE_WRITE
            constexpr int populate = MADV_POPULATE_WRITE;
#else
            constexpr int populate = 23;  // Linux 5.14; older kernels refuse it harmlessly
#endif
            std::thread([buffer, begin, end] { madvise(reinterpret_cast<void*>(begin), end - begin, populate); })
                .detach();
        }
    }
    return buffer;
}

Decoded allocate(int width, int height, const std::string& name) {
    auto buffer = newBuffer(width, height);
    if (!buffer) return fail(name, "not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image");
    return buffer;
}

Decoded upright(std::shared_ptr<PixelBuffer> image, int orientation, const std::string& name) {
    if (orientation == 1) return image;
    image = applyOrientation(std::move(image), orientation);
    if (!image) return fail(name, "not enough memory to turn the image upright");
    return image;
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
