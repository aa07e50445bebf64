// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colour management on decode: what each format says about its colours, and the conversion of
// decoded rows from those colours to sRGB, the colours the app works in and saves. Photos in
// sRGB and photos that say nothing are left exactly as they are.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/pixel_buffer.h"

struct spng_ctx;
struct heif_image_handle;

namespace tinta::codecs {

// What a file says about the colours of its pixels. A decoder fills in what its format carries;
// when several are present, cICP wins over an ICC profile, which wins over PNG's sRGB chunk,
// which wins over gAMA and cHRM (the order PNG gives them).
struct ColourTag {
    // An embedded ICC profile (JPEG's APP2 segments joined, PNG's iCCP inflated, WebP's ICCP,
    // HEIF's colour profile).
    std::vector<uint8_t> icc;
    // Coding-independent code points (PNG's cICP, HEIF's nclx): colour primaries and transfer
    // characteristics as ITU-T H.273 numbers them.
    struct Cicp {
        int primaries = 2, transfer = 2;  // 2: unspecified
    };
    std::optional<Cicp> cicp;
    bool srgb = false;             // PNG's sRGB chunk
    std::optional<double> gamma;   // PNG's gAMA: the encoding exponent (0.45455 for gamma 2.2)
    // PNG's cHRM: white, red, green, blue as CIE x, y pairs.
    std::optional<std::array<double, 8>> chromaticities;

    bool empty() const { return icc.empty() && !cicp && !srgb && !gamma && !chromaticities; }
};

// How the four bytes of a decoded pixel are laid out in memory; alpha is always the fourth.
enum class ByteOrder { Rgba, Bgra };

// A prepared conversion from the colours a tag describes to sRGB. Building it reads the profile
// (lcms2 does the colour science); using it is cheap and safe from several threads at once.
// A tag that says sRGB, says nothing, or cannot be read (a damaged or unsupported profile)
// gives the identity: the photo opens with its pixels as stored.
class ColourConversion {
public:
    ColourConversion() = default;  // the identity
    static ColourConversion toSrgb(const ColourTag& tag);

    bool isIdentity() const { return !impl_; }

    // Converts rows of straight (not premultiplied) 8-bit pixels in place; alpha is kept.
    // Large images are split into bands of rows converted on several threads.
    void convert(uint8_t* pixels, ptrdiff_t strideBytes, int width, int height, ByteOrder order) const;
    void convertRow(uint8_t* row, int width, ByteOrder order) const { convert(row, 0, width, 1, order); }

    // Converts one row of straight 16-bit RGBA (native byte order) into 8-bit pixels, alpha
    // rounded to 8 bits: deep sources, linear ones above all, keep their shadows this way.
    void convertRow16(const uint16_t* src, uint8_t* dst, int width, ByteOrder order) const;

    struct Impl;

private:
    std::shared_ptr<const Impl> impl_;
};

// A decoded JPEG (opaque B, G, R, A rows) converted to sRGB from the profile the file carries;
// left as it is when that is sRGB or there is none.
void jpegToSrgb(std::span<const uint8_t> jpeg, PixelBuffer& image);

namespace detail {

// The ICC profile of a JPEG, from its APP2 "ICC_PROFILE" segments put together in their
// sequence order; no tag when a segment is missing or numbered inconsistently.
ColourTag jpegColourTag(std::span<const uint8_t> jpeg);
// The ICCP chunk of an extended-format WebP.
ColourTag webpColourTag(std::span<const uint8_t> webp);
// cICP, iCCP, sRGB, gAMA and cHRM of a PNG whose header has been read, into `tag`; 0, or
// libspng's error from reading the chunks before the image. The context must have been told
// to keep unknown chunks (keepPngColourChunks) before any chunk was read, for cICP.
int pngColourTag(spng_ctx* png, ColourTag& tag);
void keepPngColourChunks(spng_ctx* png);
// The ICC profile or the nclx box of a HEIF image.
ColourTag heifColourTag(const heif_image_handle* handle);

// Unpremultiplies rows of premultiplied 8-bit pixels in place (alpha in the fourth byte).
void unpremultiply(uint8_t* pixels, ptrdiff_t strideBytes, int width, int height);

}  // namespace detail

}  // namespace tinta::codecs
