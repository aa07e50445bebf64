// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <span>

namespace tinta::codecs {

enum class ImageFormat { Unknown, Jpeg, Png, Webp, Heif };

// Recognises a format from the first bytes of the data alone.
ImageFormat sniffFormat(std::span<const uint8_t> bytes);

}  // namespace tinta::codecs
