#pragma once
// Shared by the format decoders of this folder; not part of the library's interface.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/pixel_buffer.h"
#include "engine/result.h"
#include "platform/desktop/codecs/decode.h"

namespace tinta::codecs::detail {

using Decoded = Result<std::shared_ptr<PixelBuffer>>;

Decoded decodeJpeg(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits);
Decoded decodePng(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits);
Decoded decodeWebp(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits);
// JPEGs whose sampling TurboJPEG cannot handle, through libjpeg's own decompressor.
Decoded decodeJpegWithLibjpeg(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits);
Decoded decodeHeif(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits);

// Every decoder error: the file's name, then what is wrong, on one line.
inline Error fail(const std::string& name, const std::string& what) { return Error{oneLine(name + ": " + what)}; }

// An error when the declared size is empty or beyond the limits, before anything is allocated.
std::optional<Error> checkSize(int64_t width, int64_t height, const std::string& name, const DecodeLimits& limits);

// A fresh buffer for writing every pixel of, once; nullptr when memory runs out.
std::shared_ptr<PixelBuffer> newBuffer(int width, int height);
// The same, or an error naming the file.
Decoded allocate(int width, int height, const std::string& name);

// The decoded image turned upright by its EXIF orientation (1 leaves it as it is), or an
// error naming the file when there is no memory for the turn.
Decoded upright(std::shared_ptr<PixelBuffer> image, int orientation, const std::string& name);

// round(c * a / 255) for 8-bit values, exactly.
constexpr uint32_t mulDiv255(uint32_t c, uint32_t a) {
    uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// One row of CMYK bytes as opaque premultiplied ARGB32. Photoshop-style CMYK stores ink
// inverted (255 = no ink); other writers store it plainly.
void cmykRowToPremultiplied(const uint8_t* cmyk, uint32_t* out, int width, bool inverted);

// Rewrites `width` pixels of byte-order RGBA in place as premultiplied ARGB32 words.
void rgbaToPremultiplied(uint8_t* row, int width);
// Same, reading from `src` (RGBA bytes) into `dst`; `alphaIsPremultiplied` skips the multiply.
void rgbaToPremultiplied(const uint8_t* src, uint32_t* dst, int width, bool alphaIsPremultiplied = false);

}  // namespace tinta::codecs::detail
