// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "engine/pixel_buffer.h"

namespace tinta::codecs {

// EXIF orientation values 1..8: how the stored rows and columns map to the upright picture.
// 1 is upright, 2 mirrored, 3 turned 180 degrees, 4 flipped, 5 transposed, 6 needs a quarter
// turn clockwise, 7 transversed, 8 needs a quarter turn anticlockwise.
//
// The IFD0 Orientation of an EXIF block, given with its "Exif\0\0" header (as JPEG's APP1
// holds it) or as the bare TIFF structure (as PNG's eXIf and WebP's EXIF chunks do); 1 when
// there is none or its value is not 1..8.
int exifOrientation(std::span<const uint8_t> exif);

// The same for a JPEG's EXIF block.
int jpegExifOrientation(std::span<const uint8_t> jpeg);

// The upright picture: `image` itself for orientation 1 (or an invalid value), otherwise a new
// buffer (or `image` changed in place when the sides do not swap). nullptr if out of memory.
std::shared_ptr<PixelBuffer> applyOrientation(std::shared_ptr<PixelBuffer> image, int orientation);

}  // namespace tinta::codecs
