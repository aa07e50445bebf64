#include "platform/desktop/codecs/orientation.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <utility>

#include "platform/desktop/codecs/decoders.h"
#include "platform/desktop/codecs/jpeg_markers.h"

namespace tinta::codecs {

int jpegExifOrientation(std::span<const uint8_t> jpeg) {
    std::span<const uint8_t> exif = detail::scanJpegMarkers(jpeg).exif;
    if (exif.empty()) return 1;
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
// of source row x (from the bottom when flipRows). Tiles keep both sides in cache.
void transposeInto(const PixelBuffer& src, PixelBuffer& dst, bool flipColumns, bool flipSourceRows) {
    constexpr int tile = 32;
    const int w = dst.width(), h = dst.height();  // w == src.height(), h == src.width()
    for (int ty = 0; ty < h; ty += tile) {
        const int yEnd = std::min(h, ty + tile);
        for (int tx = 0; tx < w; tx += tile) {
            const int xEnd = std::min(w, tx + tile);
            for (int y = ty; y < yEnd; ++y) {
                const int sx = flipColumns ? src.width() - 1 - y : y;
                uint32_t* out = dst.row(y);
                for (int x = tx; x < xEnd; ++x) {
                    const int sy = flipSourceRows ? src.height() - 1 - x : x;
                    out[x] = src.row(sy)[sx];
                }
            }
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
