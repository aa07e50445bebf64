// SPDX-License-Identifier: GPL-3.0-or-later
#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/desktop/codecs/colour_profile.h"
#include "platform/desktop/codecs/decoders.h"
#include "platform/desktop/codecs/jpeg_markers.h"
#include "platform/desktop/codecs/orientation.h"

namespace tinta::codecs::detail {

namespace {

struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

// Refuses progressive files with an absurd number of scans, which cost time without end.
constexpr int kDecodeFlags = TJFLAG_LIMITSCANS;

bool endsWithEoi(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[bytes.size() - 2] == 0xFF && bytes[bytes.size() - 1] == 0xD9;
}

void cmykToPremultiplied(const uint8_t* cmyk, PixelBuffer& image, bool inverted) {
    for (int y = 0; y < image.height(); ++y, cmyk += size_t(image.width()) * 4)
        cmykRowToPremultiplied(cmyk, image.row(y), image.width(), inverted);
}

// The smallest of TurboJPEG's scaling factors that keeps the image at least as large as its
// fit into the box (the box is for the upright image; orientations 5 to 8 swap the sides).
tjscalingfactor reducedScale(int width, int height, int orientation, const DecodeLimits& limits) {
    tjscalingfactor one{1, 1};
    const std::optional<double> needed = reductionNeeded(width, height, orientation, limits);
    if (!needed) return one;
    const double need = *needed;
    int count = 0;
    tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor best = one;
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num * best.denom >= best.num * f.denom) continue;  // not smaller than the best so far
        const int sw = TJSCALED(width, f), sh = TJSCALED(height, f);
        if (sw >= width * need - 1e-6 && sh >= height * need - 1e-6) best = f;
    }
    return best;
}

}  // namespace

Decoded decodeJpeg(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits) {
    TjHandle tj(tjInitDecompress());
    if (!tj) return fail(name, "the JPEG decoder cannot start");
    auto* data = const_cast<unsigned char*>(bytes.data());  // TurboJPEG 2 takes a non-const pointer but only reads
    const unsigned long size = static_cast<unsigned long>(bytes.size());

    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), data, size, &width, &height, &subsampling, &colorspace) != 0) {
        // TurboJPEG knows only a fixed list of chroma samplings; libjpeg reads every valid one.
        // A file that neither can read keeps TurboJPEG's reason.
        std::string reason = tjGetErrorStr2(tj.get());
        Decoded slow = decodeJpegWithLibjpeg(bytes, name, limits);
        if (slow || slow.error().message.find("not a readable JPEG") == std::string::npos) return slow;
        return fail(name, "not a readable JPEG (" + reason + ")");
    }
    // Only a stream that ends before any frame header leaves both sides unset.
    if (width == 0 && height == 0) return fail(name, "the JPEG data ends before the image begins");
    if (auto refused = checkSize(width, height, name, limits)) return *refused;
    const int orientation = jpegExifOrientation(bytes);
    const tjscalingfactor scale = reducedScale(width, height, orientation, limits);
    width = TJSCALED(width, scale);
    height = TJSCALED(height, scale);

    Decoded made = allocate(width, height, name, limits);
    if (!made) return made;
    std::shared_ptr<PixelBuffer> image = std::move(made.value());

    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    std::vector<uint8_t> cmykPixels;
    auto decode = [&](unsigned char* jpeg, unsigned long jpegSize) {
        if (cmyk) {
            cmykPixels.resize(size_t(width) * size_t(height) * 4);
            return tjDecompress2(tj.get(), jpeg, jpegSize, cmykPixels.data(), width, width * 4, height, TJPF_CMYK,
                                 kDecodeFlags);
        }
        // Straight into the buffer's rows: greyscale and colour alike come out as opaque B, G, R, A.
        return tjDecompress2(tj.get(), jpeg, jpegSize, reinterpret_cast<unsigned char*>(image->data()), width,
                             image->stride() * 4, height, TJPF_BGRA, kDecodeFlags);
    };

    if (decode(data, size) != 0) {
        if (tjGetErrorCode(tj.get()) != TJERR_WARNING)
            return fail(name, std::string("the JPEG data is damaged (") + tjGetErrorStr2(tj.get()) + ")");
        // A warning with the image filled in. When the stream lacks its end marker, the decoder
        // has warned about reaching the end; whether pixel data was missing too is told by
        // decoding again with the marker supplied: complete entropy-coded data then decodes
        // cleanly, while a cut scan still runs out of data. Other warnings on a complete
        // stream (stray bytes between markers) leave a whole picture.
        if (!endsWithEoi(bytes)) {
            std::vector<uint8_t> closed(bytes.begin(), bytes.end());
            closed.push_back(0xFF);
            closed.push_back(0xD9);
            if (decode(closed.data(), static_cast<unsigned long>(closed.size())) != 0)
                return fail(name, "the JPEG data ends early");
        }
    }
    if (cmyk) cmykToPremultiplied(cmykPixels.data(), *image, scanJpegMarkers(bytes).adobe);
    jpegToSrgb(bytes, *image);  // the colours in sRGB, from the profile the file carries

    return upright(std::move(image), orientation, name, limits);
}

}  // namespace tinta::codecs::detail
