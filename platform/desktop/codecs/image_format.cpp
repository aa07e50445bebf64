// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/codecs/image_format.h"

#include <cstring>

namespace tinta::codecs {

namespace {

bool startsWith(std::span<const uint8_t> bytes, size_t at, const char* text) {
    size_t n = std::strlen(text);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

// An ISO base media file whose brands name a still-image HEIF or AVIF profile.
bool isHeif(std::span<const uint8_t> bytes) {
    if (!startsWith(bytes, 4, "ftyp")) return false;
    uint32_t boxSize = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    if (boxSize < 16 || boxSize > bytes.size()) return false;
    static const char* const brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                         "mif1", "msf1", "avif", "avis"};
    // The major brand at 8, then the minor version, then the compatible brands from 16.
    for (size_t at = 8; at + 4 <= boxSize; at += (at == 8 ? 8 : 4)) {
        for (const char* brand : brands)
            if (startsWith(bytes, at, brand)) return true;
    }
    return false;
}

}  // namespace

ImageFormat sniffFormat(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return ImageFormat::Jpeg;
    if (startsWith(bytes, 0, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WEBP")) return ImageFormat::Webp;
    if (isHeif(bytes)) return ImageFormat::Heif;
    return ImageFormat::Unknown;
}

}  // namespace tinta::codecs
