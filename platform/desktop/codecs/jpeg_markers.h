// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The marker segments before a JPEG's first scan that the decoder cares about.
#include <cstdint>
#include <span>

namespace tinta::codecs::detail {

struct JpegMarkers {
    std::span<const uint8_t> exif;  // APP1 payload starting with "Exif\0\0"; empty if none
    bool adobe = false;             // an APP14 "Adobe" segment: CMYK is stored inverted
};

JpegMarkers scanJpegMarkers(std::span<const uint8_t> jpeg);

}  // namespace tinta::codecs::detail
