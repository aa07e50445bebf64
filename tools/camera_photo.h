// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Camera-like test photos, made in the project since none can be fetched: a lit outdoor scene
// with soft sky, textured ground, hard-edged buildings with windows, fine detail everywhere and
// sensor noise on every pixel, written as a camera writes it (JPEG, quality 94, 4:2:0), so that
// file sizes and decode times are those of real photos. The scene scales with the pixel count
// (a larger sensor sees the same scene in more pixels); the noise stays per pixel.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/pixel_buffer.h"
#include "engine/result.h"

namespace tinta::tools {

// The scene at width x height, opaque; the same seed gives the same photo.
std::shared_ptr<PixelBuffer> makeCameraPhoto(int width, int height, uint32_t seed = 1);

// The photo as a camera's JPEG: `quality`, 4:2:0 chroma, and an EXIF block whose Orientation
// is `orientation` (1: none written). With orientation 6 a landscape sensor image becomes an
// EXIF-turned portrait, as a phone held upright writes it.
Result<std::vector<uint8_t>> cameraJpeg(const PixelBuffer& photo, int quality = 94, int orientation = 1);

// makeCameraPhoto then cameraJpeg, written to `path` unless a file is already there (the bench
// makes its photos once per build folder). An error names the path.
Result<std::string> writeCameraJpeg(const std::string& path, int width, int height, int orientation = 1,
                                    int quality = 94, uint32_t seed = 1);

}  // namespace tinta::tools
