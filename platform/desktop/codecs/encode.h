// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

#include "engine/pixel_buffer.h"
#include "engine/result.h"
#include "platform/desktop/codecs/decode.h"

namespace tinta::codecs {

// Encodes a premultiplied buffer as a baseline JPEG with full-resolution colour (4:4:4).
// Pixels that are not opaque are composited over white first. `quality` is 1..100. Images
// of more than kMaxImageSide pixels a side (the format's limit) are an error.
Result<std::vector<uint8_t>> encodeJpeg(const PixelBuffer& image, int quality = 95);

}  // namespace tinta::codecs
