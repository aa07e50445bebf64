// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/thumbnail.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/desktop/codecs/colour_profile.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/codecs/image_format.h"
#include "platform/desktop/codecs/orientation.h"

namespace tinta::desktop {

namespace {

// Coverage of a pixel by the rounded square (0..1), for the corner within `r` of the edges.
double cornerCoverage(int x, int y, int side, double r) {
    // Distances are taken from pixel centres, which treats both ends alike: with side 216 and r
    // 12, x = 0 and x = 215 both give dx = 11.5.
    double cx = x + 0.5, cy = y + 0.5;
    double dx = 0, dy = 0;
    if (cx < r) dx = r - cx;
    else if (cx > side - r) dx = cx - (side - r);
    if (cy < r) dy = r - cy;
    else if (cy > side - r) dy = cy - (side - r);
    // Only a pixel inside a corner square has both distances above zero; along the straight edges
    // nothing is softened.
    if (dx == 0 || dy == 0) return 1;
    double d = std::sqrt(dx * dx + dy * dy);
    // The arc fades over one pixel: with r = 12, a centre 11.5 away gives 1, 12 away gives 0.5,
    // and 12.5 or more gives 0.
    return std::clamp(r - d + 0.5, 0.0, 1.0);
}

// Changes the image in place. The width serves as the side for both axes, so the image must be
// square.
void roundCorners(PixelBuffer& img, double r) {
    if (r <= 0) return;
    int side = img.width();
    // With r = 12 this is 13 pixels from each edge; the pixels between are skipped without working
    // out their coverage.
    int reach = int(std::ceil(r)) + 1;
    for (int y = 0; y < img.height(); ++y) {
        bool rowNearEdge = y < reach || y >= img.height() - reach;
        if (!rowNearEdge) continue;
        uint32_t* row = img.row(y);
        for (int x = 0; x < side; ++x) {
            if (x >= reach && x < side - reach) continue;
            double c = cornerCoverage(x, y, side, r);
            if (c >= 1) continue;
            uint32_t p = row[x];
            auto m = [c](uint32_t v) { return uint32_t(std::lround(v * c)); };
            // The pixels are premultiplied, so the colours shrink by the same factor as alpha;
            // scaling alpha alone would leave colours larger than their alpha.
            row[x] = argb(m(alphaOf(p)), m(redOf(p)), m(greenOf(p)), m(blueOf(p)));
        }
    }
}

// An error from here is not final, since makeThumbnail then tries the full decoder. The rows come
// back as stored, not yet turned upright.
Result<std::shared_ptr<PixelBuffer>> decodeJpegScaled(const std::vector<uint8_t>& bytes, const std::string& name,
                                                      int side) {
    tjhandle tj = tjInitDecompress();
    if (!tj) return Error{name + ": cannot start the JPEG decoder"};
    // Frees the decoder on every return below. Error texts taken from it are copied before it
    // goes.
    struct Closer {
        tjhandle h;
        ~Closer() { tjDestroy(h); }
    } closer{tj};
    int w = 0, h = 0, sub = 0, cs = 0;
    if (tjDecompressHeader3(tj, bytes.data(), (unsigned long)bytes.size(), &w, &h, &sub, &cs) != 0 || w <= 0 ||
        h <= 0)
        return Error{name + ": not a readable JPEG"};
    const codecs::DecodeLimits limits;
    // Checked from the header alone, before any pixels are allocated; the product is 64-bit
    // because two large sides can overflow an int.
    if (w > limits.maxSide || h > limits.maxSide || int64_t(w) * h > limits.maxPixels)
        return Error{name + ": the picture is too large"};
    int count = 0;
    tjscalingfactor* factors = tjGetScalingFactors(&count);
    // The smallest scale whose short side still covers the thumbnail.
    int bestW = w, bestH = h;
    // For a 4000 x 3000 photo and side 256, 1/8 gives 500 x 375 and is taken. Enlarging factors
    // never win, as a candidate must have fewer pixels than the best so far; a photo smaller than
    // the side stays at full size.
    for (int i = 0; i < count; ++i) {
        int sw = TJSCALED(w, factors[i]), sh = TJSCALED(h, factors[i]);
        if (std::min(sw, sh) >= side && int64_t(sw) * sh < int64_t(bestW) * bestH) {
            bestW = sw;
            bestH = sh;
        }
    }
    auto buf = PixelBuffer::create(bestW, bestH);
    if (!buf) return Error{name + ": out of memory"};
    // BGRA bytes are ARGB32 words on little endian; a JPEG is opaque, so already premultiplied.
    if (tjDecompress2(tj, bytes.data(), (unsigned long)bytes.size(), reinterpret_cast<unsigned char*>(buf->data()),
                      bestW, buf->stride() * 4, bestH, TJPF_BGRA, TJFLAG_FASTDCT | TJFLAG_LIMITSCANS) != 0 &&
        tjGetErrorCode(tj) != TJERR_WARNING)
        return Error{name + ": " + tjGetErrorStr2(tj)};
    codecs::jpegToSrgb(bytes, *buf);  // as the photo itself will look when opened
    return buf;
}

}  // namespace

// Returns null for a picture without pixels or when memory runs out.
PixelBufferPtr squareThumbnail(const PixelBuffer& src, int side, double cornerRadius) {
    int crop = std::min(src.width(), src.height());
    if (crop <= 0) return nullptr;
    // A small picture is never enlarged: one 100 pixels across gives a thumbnail of 100. This also
    // leaves at least one source pixel for each output pixel.
    side = std::min(side, crop);
    int x0 = (src.width() - crop) / 2, y0 = (src.height() - crop) / 2;
    auto out = PixelBuffer::create(side, side);
    if (!out) return nullptr;
    // Area average over the source cells that map to each thumbnail pixel.
    std::vector<int> edge(side + 1);
    // The cells tile the crop without gaps or overlaps. For crop 375 and side 256 the edges run 0,
    // 1, 2, 4, so the first cells are 1, 1 and 2 pixels wide; the last edge is exactly the crop.
    for (int i = 0; i <= side; ++i) edge[i] = int(int64_t(i) * crop / side);
    for (int y = 0; y < side; ++y) {
        uint32_t* dst = out->row(y);
        int sy0 = y0 + edge[y], sy1 = y0 + std::max(edge[y + 1], edge[y] + 1);
        for (int x = 0; x < side; ++x) {
            int sx0 = x0 + edge[x], sx1 = x0 + std::max(edge[x + 1], edge[x] + 1);
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int sy = sy0; sy < sy1; ++sy) {
                const uint32_t* s = src.row(sy);
                for (int sx = sx0; sx < sx1; ++sx) {
                    uint32_t p = s[sx];
                    a += alphaOf(p);
                    r += redOf(p);
                    g += greenOf(p);
                    b += blueOf(p);
                }
            }
            uint64_t n = uint64_t(sy1 - sy0) * uint64_t(sx1 - sx0);
            // Adding n / 2 rounds to the nearest value: a sum of 7 over 4 pixels gives 2, not 1.
            dst[x] = argb(uint32_t((a + n / 2) / n), uint32_t((r + n / 2) / n), uint32_t((g + n / 2) / n),
                          uint32_t((b + n / 2) / n));
        }
    }
    roundCorners(*out, cornerRadius);
    return out;
}

Result<PixelBufferPtr> makeThumbnail(const std::string& path, int side, double cornerRadius) {
    const std::string name = codecs::nameForErrors(path);
    auto read = codecs::readImageFile(path);
    if (!read) return read.error();
    const std::vector<uint8_t>& bytes = read.value();
    if (bytes.empty()) return Error{name + ": the file is empty"};

    // The format is told from the bytes, so a wrong file extension does no harm.
    if (codecs::sniffFormat(bytes) == codecs::ImageFormat::Jpeg) {
        auto scaled = decodeJpegScaled(bytes, name, side);
        if (scaled) {
            // TurboJPEG leaves the EXIF orientation to its caller, so the picture is turned here.
            auto upright = codecs::applyOrientation(scaled.value(), codecs::jpegExifOrientation(bytes));
            if (!upright) return Error{name + ": out of memory"};
            auto thumb = squareThumbnail(*upright, side, cornerRadius);
            if (!thumb) return Error{name + ": out of memory"};
            return thumb;
        }
        // Files TurboJPEG refuses at a reduced scale go through the full decoder below.
    }
    // Works on the bytes already read. For a JPEG that failed above, this decoder's error is the
    // one reported.
    auto full = codecs::decodeImage(bytes, name);
    if (!full) return full.error();
    auto thumb = squareThumbnail(*full.value(), side, cornerRadius);
    if (!thumb) return Error{name + ": out of memory"};
    return thumb;
}

}  // namespace tinta::desktop
