// SPDX-License-Identifier: GPL-3.0-or-later
#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/desktop/codecs/colour_profile.h"
#include "platform/desktop/codecs/decoders.h"

namespace tinta::codecs::detail {

namespace {

// Decodes the primary image of a HEIF or AVIF file through libheif into premultiplied ARGB32.
// decodeHeif opens the container over the caller's bytes, checks the declared size, decodes to
// interleaved RGBA and converts the colours to sRGB inside libheif's rows. It then premultiplies
// row by row, either straight into the final buffer or through one spare row into a RowReducer.
// The libheif objects sit in HeifPtr, so an early return releases them too.
struct HeifDeleter {
    void operator()(heif_context* p) const { heif_context_free(p); }
    void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
    void operator()(heif_image* p) const { heif_image_release(p); }
    void operator()(heif_decoding_options* p) const { heif_decoding_options_free(p); }
};
template <class T>
using HeifPtr = std::unique_ptr<T, HeifDeleter>;

std::string why(const heif_error& e) { return e.message && *e.message ? e.message : "unknown error"; }

// call_once lets decodes on several threads arrive together: one runs heif_init and the others
// wait for it to finish.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });  // loads the decoder plugins, kept for the process
}

// Looks at the major brand, which follows the four-byte box size and "ftyp". Any other brand
// counts as HEIF, for the messages and for the choice of decoder to ask about.
bool isAvif(std::span<const uint8_t> bytes) {
    return bytes.size() >= 12 && (std::memcmp(bytes.data() + 8, "avif", 4) == 0 || std::memcmp(bytes.data() + 8, "avis", 4) == 0);
}

}  // namespace

Decoded decodeHeif(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits) {
    initialiseOnce();
    const char* kind = isAvif(bytes) ? "AVIF" : "HEIF";
    if (isAvif(bytes) ? !heif_have_decoder_for_format(heif_compression_AV1) : !heif_have_decoder_for_format(heif_compression_HEVC))
        return fail(name, std::string("no ") + kind + " decoder is available on this system");

    HeifPtr<heif_context> ctx(heif_context_alloc());
    if (!ctx) return fail(name, "the HEIF decoder cannot start");
    heif_context_set_maximum_image_size_limit(ctx.get(), limits.maxSide);
    // The context keeps pointing into `bytes`, which must therefore outlive it.
    heif_error err = heif_context_read_from_memory_without_copy(ctx.get(), bytes.data(), bytes.size(), nullptr);
    // Tested before the general error so that going over the limit set above gets a message about
    // size instead of "not a readable" file.
    if (err.subcode == heif_suberror_Security_limit_exceeded)
        return fail(name, "the image is too large (more than " + std::to_string(limits.maxSide) + " pixels a side)");
    if (err.code != heif_error_Ok) return fail(name, std::string("not a readable ") + kind + " (" + why(err) + ")");

    heif_image_handle* rawHandle = nullptr;
    err = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    // Takes ownership before the error check, so the handle is released on either path.
    HeifPtr<heif_image_handle> handle(rawHandle);
    if (err.code != heif_error_Ok) return fail(name, std::string("the ") + kind + " has no image (" + why(err) + ")");
    // The handle's size already includes the file's own rotation.
    if (auto refused = checkSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()), name, limits))
        return *refused;
    const bool hasAlpha = heif_image_handle_has_alpha_channel(handle.get());
    bool premultiplied = hasAlpha && heif_image_handle_is_premultiplied_alpha(handle.get());

    // libheif decodes only at full size: a reduced image is averaged right after, holding one
    // full-size image at a time across every worker.
    const int factor = reductionFactor(heif_image_handle_get_width(handle.get()),
                                       heif_image_handle_get_height(handle.get()), 1, limits);
    // Declared before `decoded`, so on return the full-size image is freed first and only then is
    // the lock given up to the next worker. With factor 1 it stays empty and nothing waits.
    std::unique_lock<std::mutex> fullSize;
    if (factor > 1) fullSize = holdFullSizeImage();
    HeifPtr<heif_decoding_options> options(heif_decoding_options_alloc());
    // Images deeper than 8 bits come out as 8-bit too, which the four bytes per pixel assumed
    // below depend on.
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    err = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
    HeifPtr<heif_image> decoded(rawImage);
    if (err.code != heif_error_Ok) return fail(name, std::string("the ") + kind + " data is damaged (" + why(err) + ")");

    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0 || stride < width * 4)
        return fail(name, std::string("the ") + kind + " decoder gave no usable pixels");
    // The decoded size is checked again because the earlier check saw only what the handle
    // declared.
    if (auto refused = checkSize(width, height, name, limits)) return *refused;
    // The colours in sRGB, converted in libheif's own rows: straight colour, unpremultiplied first.
    if (const ColourConversion colour = ColourConversion::toSrgb(heifColourTag(handle.get())); !colour.isIdentity()) {
        // The writable view of the same memory as `plane`, so the loop below reads the converted
        // rows.
        uint8_t* rows = heif_image_get_plane(decoded.get(), heif_channel_interleaved, &stride);
        if (premultiplied) unpremultiply(rows, stride, width, height);
        // The rows now hold straight colour, so the loop below has to multiply by alpha again.
        premultiplied = false;
        colour.convert(rows, stride, width, height, ByteOrder::Rgba);
    }

    // Reduced, each converted row is averaged straight into the small image, so libheif's
    // planes are the only full-size pixels held.
    const bool rowByRow = factor > 1;
    // Rounds up so that partial edge boxes get a pixel: a width of 1001 at factor 4 gives 1004 / 4
    // = 251.
    Decoded made = rowByRow ? allocate((width + factor - 1) / factor, (height + factor - 1) / factor, name, limits)
                            : allocate(width, height, name, limits);
    if (!made) return made;
    std::shared_ptr<PixelBuffer> image = std::move(made.value());
    std::optional<RowReducer> reducer;
    std::vector<uint32_t> oneRow;
    if (rowByRow) reducer.emplace(*image, width, factor), oneRow.resize(size_t(width));
    for (int y = 0; y < height; ++y) {
        // The offset is computed as ptrdiff_t because y * stride could overflow an int on a large
        // image.
        const uint8_t* src = plane + ptrdiff_t(y) * stride;
        uint32_t* dst = rowByRow ? oneRow.data() : image->row(y);
        if (hasAlpha) {
            rgbaToPremultiplied(src, dst, width, premultiplied);
        } else {
            // Without an alpha channel the fourth byte is ignored and the pixel written as opaque,
            // so no multiply is needed.
            for (int x = 0; x < width; ++x, src += 4) dst[x] = argb(255, src[0], src[1], src[2]);
        }
        if (reducer) reducer->addRow(dst);
    }
    // A height of 10 at factor 4 leaves rows 8 and 9 in an unfinished box, which is written only
    // here.
    if (reducer) reducer->finish();
    return image;
}

}  // namespace tinta::codecs::detail
