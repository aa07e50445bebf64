// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/codecs/orientation.h"

#include <libexif/exif-data.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/desktop/codecs/decoders.h"
#include "platform/desktop/codecs/jpeg_markers.h"

namespace tinta::codecs {

int jpegExifOrientation(std::span<const uint8_t> jpeg) { return exifOrientation(detail::scanJpegMarkers(jpeg).exif); }

int exifOrientation(std::span<const uint8_t> exif) {
    if (exif.size() < 8) return 1;
    // libexif reads a block that starts with the "Exif\0\0" header; a bare TIFF structure
    // ("II*\0" or "MM\0*") is given one.
    std::vector<uint8_t> headed;
    if ((exif[0] == 'I' && exif[1] == 'I') || (exif[0] == 'M' && exif[1] == 'M')) {
        static constexpr uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
        headed.assign(std::begin(kHeader), std::end(kHeader));
        headed.insert(headed.end(), exif.begin(), exif.end());
        exif = headed;
    }
    ExifData* data = exif_data_new();
    if (!data) return 1;
    // Read the block as it is: libexif's "fixes" would rewrite entries we only want to read.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data, exif.data(), unsigned(exif.size()));
    int orientation = 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry && entry->data && entry->components >= 1) {
        const ExifByteOrder order = exif_data_get_byte_order(data);
        // The tag is a SHORT, but some cameras write it as a LONG.
        switch (entry->format) {
            case EXIF_FORMAT_SHORT: if (entry->size >= 2) orientation = exif_get_short(entry->data, order); break;
            case EXIF_FORMAT_SSHORT: if (entry->size >= 2) orientation = exif_get_sshort(entry->data, order); break;
            case EXIF_FORMAT_LONG: if (entry->size >= 4) orientation = int(exif_get_long(entry->data, order)); break;
            case EXIF_FORMAT_SLONG: if (entry->size >= 4) orientation = exif_get_slong(entry->data, order); break;
            default: break;
        }
    }
    exif_data_unref(data);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

namespace {

void mirrorRows(PixelBuffer& image) {
    for (int y = 0; y < image.height(); ++y) std::reverse(image.row(y), image.row(y) + image.width());
}

void flipRows(PixelBuffer& image) {
    for (int top = 0, bottom = image.height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.row(top), image.row(top) + image.width(), image.row(bottom));
}

// Orientations 5..8: output (x, y) reads source column y (from the right when flipColumns)
// of source row x (from the bottom when flipSourceRows). Work goes in 64x64 tiles of 4x4
// blocks, each block loaded as four source rows and stored as four output rows.
void transposeInto(const PixelBuffer& src, PixelBuffer& dst, bool flipColumns, bool flipSourceRows) {
    const int w = dst.width(), h = dst.height();  // w == src.height(), h == src.width()
    auto sourceRow = [&](int x) { return src.row(flipSourceRows ? src.height() - 1 - x : x); };
    auto sourceColumn = [&](int y) { return flipColumns ? src.width() - 1 - y : y; };
    auto scalar = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const int sx = sourceColumn(y);
            uint32_t* out = dst.row(y);
            for (int x = x0; x < x1; ++x) out[x] = sourceRow(x)[sx];
        }
    };
    constexpr int tile = 64;
    for (int ty = 0; ty < h; ty += tile) {
        const int yEnd = std::min(h, ty + tile);
        for (int tx = 0; tx < w; tx += tile) {
            const int xEnd = std::min(w, tx + tile);
#if defined(__SSE2__)
            const int yBlocks = ty + (yEnd - ty) / 4 * 4, xBlocks = tx + (xEnd - tx) / 4 * 4;
            for (int y = ty; y < yBlocks; y += 4) {
                const int c0 = flipColumns ? src.width() - 4 - y : y;  // leftmost source column of the block
                for (int x = tx; x < xBlocks; x += 4) {
                    __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sourceRow(x) + c0));
                    __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sourceRow(x + 1) + c0));
                    __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sourceRow(x + 2) + c0));
                    __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sourceRow(x + 3) + c0));
                    __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
                    __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
                    // col[l] holds source column c0 + l, down the four source rows.
                    __m128i col[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                      _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
                    for (int j = 0; j < 4; ++j)
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst.row(y + j) + x), col[flipColumns ? 3 - j : j]);
                }
                scalar(xBlocks, xEnd, y, y + 4);
            }
            scalar(tx, xEnd, yBlocks, yEnd);
#else
            scalar(tx, xEnd, ty, yEnd);
#endif
        }
    }
}

}  // namespace

std::shared_ptr<PixelBuffer> applyOrientation(std::shared_ptr<PixelBuffer> image, int orientation) {
    if (!image) return image;
    switch (orientation) {
        case 2: mirrorRows(*image); return image;
        case 3: mirrorRows(*image); flipRows(*image); return image;
        case 4: flipRows(*image); return image;
        case 5: case 6: case 7: case 8: break;
        default: return image;
    }
    auto turned = detail::newBuffer(image->height(), image->width());
    if (!turned) return nullptr;
    transposeInto(*image, *turned, orientation == 7 || orientation == 8, orientation == 6 || orientation == 7);
    return turned;
}

}  // namespace tinta::codecs
