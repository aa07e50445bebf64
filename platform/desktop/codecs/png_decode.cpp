// SPDX-License-Identifier: GPL-3.0-or-later
#include <spng.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/desktop/codecs/colour_profile.h"
#include "platform/desktop/codecs/decoders.h"
#include "platform/desktop/codecs/orientation.h"

namespace tinta::codecs::detail {

namespace {

struct SpngDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// Metadata chunks (text, profiles) are kept in memory by the reader; photos need far less.
constexpr size_t kChunkSizeLimit = size_t(64) << 20;
constexpr size_t kChunkCacheLimit = size_t(64) << 20;

std::string describe(int code) {
    switch (code) {
        case SPNG_IO_EOF:
        case SPNG_EOF:
        case SPNG_EIDAT_TOO_SHORT: return "the PNG data ends early";
        case SPNG_ECHUNK_CRC: return "the PNG data is damaged (a chunk fails its checksum)";
        case SPNG_ESIGNATURE: return "not a PNG (bad signature)";
        default: return std::string("the PNG data is damaged (") + spng_strerror(code) + ")";
    }
}

}  // namespace

Decoded decodePng(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits) {
    std::unique_ptr<spng_ctx, SpngDeleter> ctx(spng_ctx_new(0));
    if (!ctx) return fail(name, "the PNG decoder cannot start");
    spng_ctx* png = ctx.get();
    spng_set_image_limits(png, uint32_t(limits.maxSide), uint32_t(limits.maxSide));
    spng_set_chunk_limits(png, kChunkSizeLimit, kChunkCacheLimit);
    keepPngColourChunks(png);
    spng_set_png_buffer(png, bytes.data(), bytes.size());

    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(png, &ihdr)) {
        if (rc == SPNG_EUSER_WIDTH || rc == SPNG_EUSER_HEIGHT) {
            // The header is read but refused by the per-side limit: report the declared size.
            uint32_t w = 0, h = 0;
            if (bytes.size() >= 24) {
                auto be32 = [&](size_t at) {
                    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                           bytes[at + 3];
                };
                w = be32(16), h = be32(20);
            }
            if (auto refused = checkSize(w, h, name, limits)) return *refused;
        }
        return fail(name, describe(rc));
    }
    // The per-side limit lets through 65535x65535; the pixel count is checked here.
    if (auto refused = checkSize(ihdr.width, ihdr.height, name, limits)) return *refused;
    const int width = int(ihdr.width), height = int(ihdr.height);

    // Colours not in sRGB are converted from 16 bits when the file has them: a linear-light
    // image keeps its shadows so. The profile's chunks come before the image data.
    const bool interlaced = ihdr.interlace_method != 0;
    ColourTag tag;
    if (int rc = pngColourTag(png, tag)) return fail(name, describe(rc));
    const ColourConversion colour = ColourConversion::toSrgb(tag);
    const bool deep = ihdr.bit_depth == 16 && !colour.isIdentity();

    if (int rc = spng_decode_image(png, nullptr, 0, deep ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8,
                                   SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
        return fail(name, describe(rc));
    // The chunks before the image data are read now. An eXIf there tells which way the box
    // turns; one after the image data is found only at the end, so then the reduction covers
    // the box either way up.
    auto orientationOf = [&]() -> std::optional<int> {
        spng_exif exif{};
        if (spng_get_exif(png, &exif) != 0 || !exif.data) return std::nullopt;
        return exifOrientation({reinterpret_cast<const uint8_t*>(exif.data), exif.length});
    };
    const std::optional<int> early = orientationOf();
    const int factor = early ? reductionFactor(width, height, *early, limits)
                             : std::min(reductionFactor(width, height, 1, limits), reductionFactor(width, height, 6, limits));
    // An interlaced image fills each row over several passes: reduced, it is read whole first,
    // as one full-size image at a time.
    std::unique_lock<std::mutex> fullSize;
    if (factor > 1 && interlaced) fullSize = holdFullSizeImage();
    const bool rowByRow = factor > 1 && !interlaced;

    Decoded made = rowByRow ? allocate((width + factor - 1) / factor, (height + factor - 1) / factor, name, limits)
                            : allocate(width, height, name, limits);
    if (!made) return made;
    std::shared_ptr<PixelBuffer> image = std::move(made.value());
    std::optional<RowReducer> reducer;
    std::vector<uint32_t> oneRow;
    if (rowByRow) reducer.emplace(*image, width, factor), oneRow.resize(size_t(width));
    // 16-bit rows to convert decode into a buffer of their own (all of them when interlaced).
    std::vector<uint16_t> deepRows;
    if (deep) {
        try {
            deepRows.resize(size_t(width) * (interlaced ? size_t(height) : 1) * 4);
        } catch (const std::bad_alloc&) {
            return fail(name, "not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image");
        }
    }

    const size_t rowBytes = size_t(width) * (deep ? 8 : 4);
    auto deepRow = [&](int y) { return deepRows.data() + (interlaced ? size_t(y) * width * 4 : 0); };
    // Where row y's pixels go: the image's row, or, reduced, the one row averaged into it.
    auto target = [&](int y) {
        return rowByRow ? reinterpret_cast<uint8_t*>(oneRow.data()) : reinterpret_cast<uint8_t*>(image->row(y));
    };
    // A complete row as sRGB, premultiplied (and, reduced, averaged in).
    auto finish = [&](int y) {
        uint8_t* row = target(y);
        if (deep) {
            colour.convertRow16(deepRow(y), row, width, ByteOrder::Rgba);
        } else {
            colour.convertRow(row, width, ByteOrder::Rgba);
        }
        rgbaToPremultiplied(row, width);
        if (reducer) reducer->addRow(oneRow.data());
    };
    // Rows decode as RGBA straight into the buffer (or the one row); an interlaced image is
    // converted only once complete.
    for (;;) {
        spng_row_info info{};
        int rc = spng_get_row_info(png, &info);
        if (rc == 0) {
            const int y = int(info.row_num);
            uint8_t* row = deep ? reinterpret_cast<uint8_t*>(deepRow(y)) : target(y);
            rc = spng_decode_row(png, row, rowBytes);
            if ((rc == 0 || rc == SPNG_EOI) && !interlaced) finish(y);
        }
        if (rc == SPNG_EOI) break;
        if (rc != 0) return fail(name, describe(rc));
    }
    if (reducer) reducer->finish();
    if (interlaced)
        for (int y = 0; y < height; ++y) finish(y);

    // An eXIf chunk may stand after the image data: the chunks there are read now. A damaged
    // chunk after a complete image leaves the image as it is.
    spng_decode_chunks(png);
    const int orientation = early ? *early : orientationOf().value_or(1);
    if (factor > 1 && interlaced) {
        Decoded small = reduced(std::move(image), factor, name);
        if (!small) return small;
        image = std::move(small.value());
    }
    return upright(std::move(image), orientation, name, limits);
}

}  // namespace tinta::codecs::detail
