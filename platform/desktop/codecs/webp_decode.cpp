#include <webp/decode.h>

#include "platform/desktop/codecs/decoders.h"

namespace tinta::codecs::detail {

Decoded decodeWebp(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return fail(name, "the WebP decoder cannot start");
    if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK)
        return fail(name, "not a readable WebP (damaged or incomplete header)");
    if (config.input.has_animation) return fail(name, "animated WebP images are not supported");
    if (auto refused = checkSize(config.input.width, config.input.height, name, limits)) return *refused;

    Decoded made = allocate(config.input.width, config.input.height, name);
    if (!made) return made;
    std::shared_ptr<PixelBuffer> image = std::move(made.value());

    // libwebp writes premultiplied B, G, R, A (cairo's byte order) into our rows directly.
    config.output.colorspace = config.input.has_alpha ? MODE_bgrA : MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(image->data());
    config.output.u.RGBA.stride = image->stride() * 4;
    config.output.u.RGBA.size = image->byteSize();
    VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) return fail(name, "the WebP data ends early");
    if (status != VP8_STATUS_OK) return fail(name, "the WebP data is damaged (status " + std::to_string(int(status)) + ")");
    return image;
}

}  // namespace tinta::codecs::detail
