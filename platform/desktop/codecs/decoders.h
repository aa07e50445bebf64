// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the format decoders of this folder; not part of the library's interface.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
// The same, or an error naming the file; with `limits`, also when the image is beyond the
// memory left for photos (limits.maxImageBytes).
Decoded allocate(int width, int height, const std::string& name, const DecodeLimits& limits = {});

// The decoded image turned upright by its EXIF orientation (1 leaves it as it is), or an
// error naming the file when there is no memory for the turn. With limits.turnUpright off the
// rows stay as stored and the buffer carries the orientation for its viewer to apply.
Decoded upright(std::shared_ptr<PixelBuffer> image, int orientation, const std::string& name,
                const DecodeLimits& limits = {});

// The scale (below 1) at which the image, stored as width x height and shown turned by its
// orientation, still covers its fit into limits.reduceTo; nothing when no reduction is asked.
std::optional<double> reductionNeeded(int width, int height, int orientation, const DecodeLimits& limits);

// How many source pixels a side of each reduced pixel averages (1: none), for formats that
// reduce by whole boxes: the largest factor that keeps the fit covered.
int reductionFactor(int width, int height, int orientation, const DecodeLimits& limits);

// Averages rows of premultiplied pixels, given from the top, into boxes of factor x factor
// source pixels (edge boxes over the pixels they hold), so a reduced image is made while the
// full one is never held: `out` is ceil(width / factor) x ceil(height / factor).
class RowReducer {
public:
    RowReducer(PixelBuffer& out, int width, int factor);
    void addRow(const uint32_t* row);
    // Writes the last, partial box row, if any.
    void finish();

private:
    void emit(int count);
    PixelBuffer& out_;
    int width_, factor_;
    int rowsIn_ = 0, outRow_ = 0;
    std::vector<uint32_t> sums_;  // per output pixel: a, r, g, b
};

// `full` averaged into factor x factor boxes (the buffer itself for factor 1), or an error
// naming the file when there is no memory for the reduced image.
Decoded reduced(std::shared_ptr<PixelBuffer> full, int factor, const std::string& name);

// Held by a decoder while it keeps a full-size image only to reduce it (formats that cannot
// decode reduced): one such image at a time across every worker, so that many reduced
// decodes in parallel never hold many full-size images at once.
std::unique_lock<std::mutex> holdFullSizeImage();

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
