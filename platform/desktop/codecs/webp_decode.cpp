// SPDX-License-Identifier: GPL-3.0-or-later
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/desktop/codecs/colour_profile.h"
#include "platform/desktop/codecs/decoders.h"
#include "platform/desktop/codecs/orientation.h"

namespace tinta::codecs::detail {

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The payload of the extended format's EXIF chunk, found by walking the RIFF chunks (each a
// four-letter name, a little-endian size and the payload padded to an even length); empty
// when there is none or the chunks run past the data.
std::span<const uint8_t> webpExif(std::span<const uint8_t> bytes) {
    size_t at = 12;  // "RIFF", size, "WEBP"
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = le32(chunk + 4);
        if (size > bytes.size() - at - 8) return {};
        if (std::equal(chunk, chunk + 4, "EXIF")) return bytes.subspan(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

// An animation shows its first frame, as a still photo would: libwebp's animation decoder
// composes it on the canvas (premultiplied, in cairo's byte order), and it is copied out.
// `straight` asks for straight R, G, B, A bytes instead, for converting the colours first.
Decoded decodeFirstFrame(std::span<const uint8_t> bytes, int width, int height, const std::string& name,
                         bool straight) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return fail(name, "the WebP decoder cannot start");
    options.color_mode = straight ? MODE_RGBA : MODE_bgrA;
    options.use_threads = 0;
    WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(WebPAnimDecoderNew(&data, &options),
                                                                        WebPAnimDecoderDelete);
    if (!decoder) return fail(name, "the animated WebP data is damaged or incomplete");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || int(info.canvas_width) != width ||
        int(info.canvas_height) != height)
        return fail(name, "the animated WebP data is damaged");
    Decoded made = allocate(width, height, name);
    if (!made) return made;
    std::shared_ptr<PixelBuffer> image = std::move(made.value());
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas)
        return fail(name, "the animated WebP data ends early or is damaged");
    for (int y = 0; y < height; ++y) std::memcpy(image->row(y), canvas + size_t(y) * width * 4, size_t(width) * 4);
    return image;
}

}  // namespace

Decoded decodeWebp(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return fail(name, "the WebP decoder cannot start");
    if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK)
        return fail(name, "not a readable WebP (damaged or incomplete header)");
    if (auto refused = checkSize(config.input.width, config.input.height, name, limits)) return *refused;
    // Colours not in sRGB are converted on straight rows, premultiplied after.
    const ColourConversion colour = ColourConversion::toSrgb(webpColourTag(bytes));
    auto toSrgb = [&](PixelBuffer& image, bool premultiply) {
        auto* rows = reinterpret_cast<uint8_t*>(image.data());
        const ptrdiff_t stride = ptrdiff_t(image.stride()) * 4;
        colour.convert(rows, stride, image.width(), image.height(), premultiply ? ByteOrder::Rgba : ByteOrder::Bgra);
        if (premultiply)
            for (int y = 0; y < image.height(); ++y) rgbaToPremultiplied(rows + y * stride, image.width());
    };
    const int orientation = exifOrientation(webpExif(bytes));
    const std::optional<double> need = reductionNeeded(config.input.width, config.input.height, orientation, limits);
    if (config.input.has_animation) {
        // The animation decoder composes whole canvases only: reduced, the first is averaged
        // right after, as one full-size image at a time.
        const int factor = reductionFactor(config.input.width, config.input.height, orientation, limits);
        std::unique_lock<std::mutex> fullSize;
        if (factor > 1) fullSize = holdFullSizeImage();
        Decoded first = decodeFirstFrame(bytes, config.input.width, config.input.height, name, !colour.isIdentity());
        if (!first) return first;
        if (!colour.isIdentity()) toSrgb(*first.value(), true);
        Decoded small = reduced(std::move(first.value()), factor, name);
        if (!small) return small;
        return upright(std::move(small.value()), orientation, name, limits);
    }

    // libwebp scales while it decodes, to any size: the fit, rounded up.
    int width = config.input.width, height = config.input.height;
    if (need) {
        width = std::max(1, int(std::ceil(width * *need - 1e-6)));
        height = std::max(1, int(std::ceil(height * *need - 1e-6)));
        config.options.use_scaling = 1;
        config.options.scaled_width = width;
        config.options.scaled_height = height;
    }
    Decoded made = allocate(width, height, name, limits);
    if (!made) return made;
    std::shared_ptr<PixelBuffer> image = std::move(made.value());

    // libwebp writes premultiplied B, G, R, A (cairo's byte order) into our rows directly;
    // straight R, G, B, A when the colours are converted first.
    const bool straight = config.input.has_alpha && !colour.isIdentity();
    config.output.colorspace = straight ? MODE_RGBA : config.input.has_alpha ? MODE_bgrA : MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(image->data());
    config.output.u.RGBA.stride = image->stride() * 4;
    config.output.u.RGBA.size = image->byteSize();
    VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) return fail(name, "the WebP data ends early");
    if (status != VP8_STATUS_OK) return fail(name, "the WebP data is damaged (status " + std::to_string(int(status)) + ")");
    toSrgb(*image, straight);
    return upright(std::move(image), orientation, name, limits);
}

}  // namespace tinta::codecs::detail
