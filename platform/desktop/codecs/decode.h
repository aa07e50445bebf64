// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pixel_buffer.h"
#include "engine/result.h"

namespace tinta::codecs {

// The largest side of a JPEG, the format every save is written in: a photo that opens must
// also be savable at its own size, so the decoders allow no more than this either.
inline constexpr int kMaxImageSide = 65500;

// What a decoder accepts. Sizes are read from the header and checked before any pixel
// buffer is allocated, so a file that declares more than this is refused cheaply.
struct DecodeLimits {
    int64_t maxPixels = 100'000'000;
    int maxSide = kMaxImageSide;
    int64_t maxFileBytes = int64_t(1) << 30;  // decodeImageFile only
    // The most the decoded image itself may take (after any reduction): what is left of the
    // memory for photos. Checked before its pixels are allocated.
    int64_t maxImageBytes = INT64_MAX;
    // When set, the image comes reduced to no less than the upright image fitted (aspect kept)
    // into this box: a JPEG at the smallest of TurboJPEG's scales that covers it, a WebP
    // through libwebp's scaled decode, a PNG averaged in whole boxes row by row as it is
    // read, HEIF/AVIF averaged alike right after their decode, one full-size image at a time.
    std::optional<std::pair<int, int>> reduceTo{};
    // The box of reduceTo turned to the upright image's shape (longer side along longer side).
    bool reduceEitherWay = false;
    // Off: the rows stay as stored and the buffer carries the EXIF orientation, which its
    // viewer applies as part of the transform it draws with (no turned copy is made).
    bool turnUpright = true;
};

// Decodes a JPEG, PNG, WebP, HEIF/HEIC or AVIF image, recognised by its content (never by
// its name), into premultiplied ARGB32 at full resolution (or reduced, see DecodeLimits). JPEG,
// PNG and WebP images are turned upright by their EXIF orientation; HEIF images carry their own. Errors name `nameForErrors`.
Result<PixelBufferPtr> decodeImage(std::span<const uint8_t> bytes, const std::string& nameForErrors,
                                   const DecodeLimits& limits = {});

// Reads and decodes a file; errors name the file (its last path component).
Result<PixelBufferPtr> decodeImageFile(const std::string& path, const DecodeLimits& limits = {});

// The bytes of an image file, refused above limits.maxFileBytes; errors name the file.
Result<std::vector<uint8_t>> readImageFile(const std::string& path, const DecodeLimits& limits = {});

// The same for decoding them straight after: the memory is not cleared first, and a large file
// is read in parts side by side.
struct ImageFileBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    std::span<const uint8_t> bytes() const { return {data.get(), size}; }
};
Result<ImageFileBytes> readImageBytes(const std::string& path, const DecodeLimits& limits = {});

// The name that errors about the file at `path` use (its last path component).
std::string nameForErrors(const std::string& path);

// The text on one line: libraries' messages may carry line breaks (and other control
// characters), which would split one error into several lines of a log or a status field.
// Line breaks become "; ", other control characters a space; trailing space is dropped.
std::string oneLine(std::string_view text);

}  // namespace tinta::codecs
