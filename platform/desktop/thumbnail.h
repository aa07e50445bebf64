// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "engine/pixel_buffer.h"
#include "engine/result.h"

namespace tinta::desktop {

// A square, upright, centre-cropped thumbnail of at most `side` pixels a side, with its corners
// rounded to `cornerRadius` pixels (transparent outside). JPEGs are decoded at the smallest
// scale (1/8, 1/4, ...) that still covers the side, so a 12 MP photo costs a few milliseconds;
// other formats are decoded in full and scaled down. Errors name the file.
Result<PixelBufferPtr> makeThumbnail(const std::string& path, int side, double cornerRadius);

// The same from a decoded picture: centre square, area-averaged down to `side`.
PixelBufferPtr squareThumbnail(const PixelBuffer& picture, int side, double cornerRadius);

}  // namespace tinta::desktop
