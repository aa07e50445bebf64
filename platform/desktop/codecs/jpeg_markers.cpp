// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/codecs/jpeg_markers.h"

#include <cstring>

namespace tinta::codecs::detail {

// Walks the marker segments after the two SOI bytes, which it does not check, and notes what the
// decoder needs. It stops at the first scan, the end marker or a malformed segment, and returns
// whatever it had found by then. The exif span points into the caller's bytes, so they must
// outlive it.
JpegMarkers scanJpegMarkers(std::span<const uint8_t> jpeg) {
    JpegMarkers found;
    size_t pos = 2;  // after SOI
    const size_t n = jpeg.size();
    while (pos + 4 <= n) {
        if (jpeg[pos] != 0xFF) break;
        uint8_t marker = jpeg[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // the scan (or the end) begins
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        // The length counts its own two bytes, so anything below 2 is malformed.
        if (length < 2 || pos + 2 + length > n) break;
        std::span<const uint8_t> payload = jpeg.subspan(pos + 4, length - 2);
        if (marker == 0xE1 && found.exif.empty() && payload.size() >= 6 && std::memcmp(payload.data(), "Exif\0\0", 6) == 0)
            found.exif = payload;
        if (marker == 0xEE && payload.size() >= 5 && std::memcmp(payload.data(), "Adobe", 5) == 0) found.adobe = true;
        pos += 2 + length;
    }
    return found;
}

}  // namespace tinta::codecs::detail
