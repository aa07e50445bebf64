// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: any bytes through the device decoder must give an image or an error,
// never a crash, a leak or an allocation beyond the limits.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/desktop/codecs/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tinta::codecs::DecodeLimits limits;
    limits.maxPixels = 16'000'000;  // keeps each run small; the limit logic is what is exercised
    auto result = tinta::codecs::decodeImage(std::span<const uint8_t>(data, size), "fuzz-input", limits);
    if (result.ok()) {
        const auto& img = result.value();
        // Touch the corners so a wrong size shows up under AddressSanitizer.
        volatile uint32_t sink = img->pixel(0, 0) ^ img->pixel(img->width() - 1, img->height() - 1);
        (void)sink;
    }
    return 0;
}
