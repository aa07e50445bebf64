// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/codecs/encode.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <string>

namespace tinta::codecs {

namespace {

// Compresses a pixel buffer into JPEG bytes in memory. encodeJpeg checks the size, then gives
// TurboJPEG the buffer's own rows when isOpaque finds alpha 255 throughout, or else a copy
// flattened over white. isOpaque ANDs a row's pixels together, so a single lower alpha clears a
// bit in the top byte and ends the scan after that row.
bool isOpaque(const PixelBuffer& image) {
    for (int y = 0; y < image.height(); ++y) {
        const uint32_t* row = image.row(y);
        uint32_t all = 0xFF000000u;
        for (int x = 0; x < image.width(); ++x) all &= row[x];
        if (all != 0xFF000000u) return false;
    }
    return true;
}

}  // namespace

Result<std::vector<uint8_t>> encodeJpeg(const PixelBuffer& image, int quality) {
    const int width = image.width(), height = image.height();
    if (width <= 0 || height <= 0) return Error{"JPEG encoding: the image has no pixels"};
    if (width > kMaxImageSide || height > kMaxImageSide)
        return Error{"JPEG encoding: the image is too large (" + std::to_string(width) + "x" + std::to_string(height) +
                     "; a JPEG holds at most " + std::to_string(kMaxImageSide) + " pixels a side)"};
    // Out-of-range values are pulled in, not refused: 0 becomes 1 and 150 becomes 100.
    quality = std::clamp(quality, 1, 100);
    std::unique_ptr<uint32_t[]> flattened;
    const unsigned char* pixels = reinterpret_cast<const unsigned char*>(image.data());
    int pitch = image.stride() * 4;
    if (!isOpaque(image)) {
        // Over white: premultiplied colour plus the white that shows through.
        flattened.reset(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]);
        if (!flattened) return Error{"JPEG encoding: not enough memory"};
        for (int y = 0; y < height; ++y) {
            const uint32_t* src = image.row(y);
            uint32_t* dst = flattened.get() + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                // Half-transparent red stored as alpha 128, red 128 has show = 127 and becomes
                // (255, 127, 127). The min keeps a colour larger than its alpha from spilling into
                // the next channel.
                uint32_t p = src[x], show = 255 - alphaOf(p);
                dst[x] = argb(255, std::min(255u, redOf(p) + show), std::min(255u, greenOf(p) + show),
                              std::min(255u, blueOf(p) + show));
            }
        }
        pixels = reinterpret_cast<const unsigned char*>(flattened.get());
        pitch = width * 4;
    }

    tjhandle tj = tjInitCompress();
    if (!tj) return Error{"JPEG encoding: the encoder cannot start"};
    // Null makes TurboJPEG allocate the output itself, hence tjFree below.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    int rc = tjCompress2(tj, pixels, width, pitch, height, TJPF_BGRX, &jpeg, &jpegSize, TJSAMP_444, quality, 0);
    Result<std::vector<uint8_t>> result = Error{};
    if (rc != 0) {
        // The message is copied into the Error before tjDestroy ends the handle it comes from.
        result = Error{std::string("JPEG encoding failed (") + tjGetErrorStr2(tj) + ")"};
    } else {
        result = std::vector<uint8_t>(jpeg, jpeg + jpegSize);
    }
    tjFree(jpeg);
    tjDestroy(tj);
    return result;
}

}  // namespace tinta::codecs
