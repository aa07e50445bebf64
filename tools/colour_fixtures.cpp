// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the small photos that the colour-management tests decode: the same chart of patches
// in Adobe RGB, Display P3, Rec.2020 and linear light, in the formats and tags cameras, phones
// and editors use, with the profiles beside them (the tests' reference conversions use those).
// Each patch holds the colour that one sRGB value has in the file's colour space, so after a
// correct conversion each patch comes out as its sRGB value (tests/fixtures/colour/SOURCES.md
// lists them). A strip below the patches runs through saturated colours of the file's own
// space, most outside sRGB.
// Usage: colour_fixtures OUTPUT_FOLDER
#include <lcms2.h>
#include <libheif/heif.h>
#include <spng.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/codecs/colour_chart.h"

namespace {

using tinta::codecs::testing::kChart;
using tinta::codecs::testing::kChartHeight;
using tinta::codecs::testing::kChartWidth;
using tinta::codecs::testing::kPatch;
using tinta::codecs::testing::kPatchColumns;

// Builds one test chart per colour space and saves it in several image formats, each tagged with
// that space in a different way. For each space the main loop makes an ICC profile, converts the
// chart into 16-bit samples with it, and passes those samples to the format writers, which return
// whole files as bytes. The writers reduce the samples to 8 bits where the format needs it and
// attach the colour tag themselves. The output folder is shared state and must be set before the
// first save.
std::string folder;

// The folder must already exist, since opening a stream creates no directories. The size is
// printed even if the write fails; the returned stream state is what reaches the exit code.
bool save(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::printf("%s: %zu bytes\n", name.c_str(), bytes.size());
    return bool(out);
}

std::vector<uint8_t> profileBytes(cmsHPROFILE profile) {
    // The first call, with no buffer, only reports the size needed; the second fills the vector
    // made to that size.
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// What is needed to build one RGB profile. The white point and primaries are xyY values, and the
// one tone curve serves all three channels. The curve is a raw lcms2 handle that main creates and
// frees, so a Space must not be used after its turn in the loop.
struct Space {
    const char* name;
    const char* description;
    cmsCIExyY white;
    cmsCIExyYTRIPLE primaries;
    cmsToneCurve* curve;
};

// The caller owns the returned profile and must close it. The description can be freed at once
// because lcms2 stores its own copy of a written tag.
cmsHPROFILE makeProfile(const Space& s) {
    cmsToneCurve* curves[3] = {s.curve, s.curve, s.curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&s.white, &s.primaries, curves);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", s.description);
    cmsWriteTag(p, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    return p;
}

// The chart in the space of `profile`, as 16-bit R, G, B, A (alpha 65535, or by column when
// `alphaByColumn`): patches from their sRGB values, then the strip of the space's own colours.
std::vector<uint16_t> chart(cmsHPROFILE profile, bool alphaByColumn) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Converts from sRGB into the file's space, the reverse of what a decoder has to do. Sixteen
    // bits on both sides keep rounding here well below one 8-bit level.
    cmsHTRANSFORM toSpace =
        cmsCreateTransform(srgb, TYPE_RGB_16, profile, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    // Filling with 65535 makes the chart opaque, as the transform and the strip write only the
    // first three samples of each pixel.
    std::vector<uint16_t> rgba(size_t(kChartWidth) * kChartHeight * 4, 65535);
    for (int y = 0; y < kChartHeight; ++y)
        for (int x = 0; x < kChartWidth; ++x) {
            uint16_t* p = &rgba[(size_t(y) * kChartWidth + x) * 4];
            // Patches are numbered left to right, then down. Numbers past the end of kChart belong
            // to the strip.
            const int patch = (y / kPatch) * kPatchColumns + x / kPatch;
            if (patch < int(kChart.size())) {
                // Multiplying by 257 spreads 0..255 over the full 16-bit range: 128 becomes 32896
                // and 255 becomes 65535.
                const uint16_t in[3] = {uint16_t(kChart[size_t(patch)][0] * 257), uint16_t(kChart[size_t(patch)][1] * 257),
                                        uint16_t(kChart[size_t(patch)][2] * 257)};
                cmsDoTransform(toSpace, in, p, 1);
            } else {
                // Hue around the circle at full saturation, darker towards the bottom.
                const double h = 6.0 * x / kChartWidth, v = 1.0 - 0.5 * (y % kPatch) / kPatch;
                const double f = h - std::floor(h);
                const double up = f, down = 1 - f;
                // One row per sixth of the hue circle, with one channel full, one at zero and one
                // moving between them. At h = 1.5 the second row gives {0.5, 1, 0}, halfway from
                // yellow to green.
                const std::array<std::array<double, 3>, 6> sextants = {
                    {{1, up, 0}, {down, 1, 0}, {0, 1, up}, {0, down, 1}, {up, 0, 1}, {1, 0, down}}};
                const auto& c = sextants[size_t(std::min(5, int(h)))];
                // These values skip the transform on purpose: they are coordinates in the file's
                // own space, so full red here means that space's red primary and not sRGB's.
                for (int i = 0; i < 3; ++i) p[i] = uint16_t(std::lround(c[size_t(i)] * v * 65535));
            }
            // The table has six entries, so the chart must not be more than six patches wide.
            if (alphaByColumn) p[3] = uint16_t(257 * std::array<int, 6>{255, 200, 128, 64, 16, 0}[size_t(x / kPatch)]);
        }
    cmsDeleteTransform(toSpace);
    cmsCloseProfile(srgb);
    return rgba;
}

// Rounds to the nearest 8-bit level and undoes the factor 257 exactly: 32896 returns to 128. With
// `channels` 3 alpha is dropped, with 4 it is kept.
std::vector<uint8_t> eightBits(const std::vector<uint16_t>& rgba, int channels) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < rgba.size(); ++i)
        if (int(i % 4) < channels) out.push_back(uint8_t((rgba[i] * 255u + 32767u) / 65535u));
    return out;
}

// A JPEG (quality 98, full-resolution colour) with the profile in `segments` APP2 segments.
std::vector<uint8_t> jpeg(const std::vector<uint16_t>& rgba, const std::vector<uint8_t>& icc, int segments) {
    std::vector<uint8_t> rgb = eightBits(rgba, 3);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, rgb.data(), kChartWidth, kChartWidth * 3, kChartHeight, TJPF_RGB, &out, &size, TJSAMP_444, 98, 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    // The profile goes after the start-of-image marker and, if there is one, after the JFIF
    // segment, which has to stay first. A JFIF length of 16 moves the position to 2 + 2 + 16 = 20.
    size_t at = 2;
    if (bytes[2] == 0xFF && bytes[3] == 0xE0) at += 2 + (size_t(bytes[4]) << 8 | bytes[5]);
    std::vector<uint8_t> app2;
    // Rounds up so that the last segment takes the shorter rest: 1000 bytes in 3 segments are
    // split into 334, 334 and 332.
    const size_t part = (icc.size() + size_t(segments) - 1) / size_t(segments);
    for (int i = 0; i < segments; ++i) {
        const size_t from = size_t(i) * part, to = std::min(icc.size(), from + part);
        // The length covers its own 2 bytes, the 12-byte name and the two counters, but not the
        // marker. It has to fit 16 bits, so a segment can carry at most 65519 profile bytes.
        const size_t length = 2 + 14 + (to - from);
        const uint8_t head[4] = {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)};
        app2.insert(app2.end(), head, head + 4);
        // Twelve characters include the closing zero, which is part of the identifier in the file.
        const char name[12] = "ICC_PROFILE";
        app2.insert(app2.end(), name, name + 12);
        // Segments are numbered from 1, and each repeats the total, so a reader can put the
        // profile together again in order.
        app2.push_back(uint8_t(i + 1));
        app2.push_back(uint8_t(segments));
        app2.insert(app2.end(), icc.begin() + std::ptrdiff_t(from), icc.begin() + std::ptrdiff_t(to));
    }
    bytes.insert(bytes.begin() + std::ptrdiff_t(at), app2.begin(), app2.end());
    return bytes;
}

// The colour tags to write into a PNG. An empty `icc` or a zero `gamma` means that the tag is left
// out; cICP has its own flag.
struct PngTags {
    std::vector<uint8_t> icc;
    std::array<uint8_t, 4> cicp{};
    bool hasCicp = false;
    uint32_t gamma = 0;  // gAMA times 100000
};

std::vector<uint8_t> png(const std::vector<uint16_t>& rgba, int bitDepth, const PngTags& tags) {
    spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = kChartWidth;
    ihdr.height = kChartHeight;
    ihdr.bit_depth = uint8_t(bitDepth);
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(enc, &ihdr);
    if (!tags.icc.empty()) {
        spng_iccp iccp{};
        std::strcpy(iccp.profile_name, "ICC profile");
        // The struct points into `tags` and does not copy the profile here, so `tags` has to
        // outlive the encoding below.
        iccp.profile_len = tags.icc.size();
        iccp.profile = const_cast<char*>(reinterpret_cast<const char*>(tags.icc.data()));
        spng_set_iccp(enc, &iccp);
    }
    if (tags.gamma) spng_set_gama_int(enc, tags.gamma);
    // Declared outside the if so that the chunk still exists when the image is encoded.
    spng_unknown_chunk cicp{};
    if (tags.hasCicp) {
        std::memcpy(cicp.type, "cICP", 4);
        cicp.length = 4;
        cicp.data = const_cast<uint8_t*>(tags.cicp.data());
        // A colour chunk has to come before the image data, and this location puts it right behind
        // the header.
        cicp.location = SPNG_AFTER_IHDR;
        spng_set_unknown_chunks(enc, &cicp, 1);
    }
    std::vector<uint8_t> pixels;
    if (bitDepth == 16) {
        // libspng takes 16-bit samples in the machine's byte order.
        for (size_t i = 0; i < rgba.size(); ++i)
            if (i % 4 < 3) {
                const uint16_t v = rgba[i];
                pixels.insert(pixels.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 2);
            }
    } else {
        pixels = eightBits(rgba, 3);
    }
    // SPNG_FMT_PNG says the samples are already laid out as the header declares, so the buffer
    // must hold exactly three channels at `bitDepth`. Finalizing also writes the end chunk.
    spng_encode_image(enc, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    int error = 0;
    // The finished buffer now belongs to this function, which is why it is released with free and
    // not by the context.
    auto* out = static_cast<uint8_t*>(spng_get_png_buffer(enc, &size, &error));
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    spng_ctx_free(enc);
    return bytes;
}

// A HEIC (quality 95, full-resolution colour) with an ICC profile or an nclx box.
std::vector<uint8_t> heic(const std::vector<uint16_t>& rgba, const std::vector<uint8_t>& icc, int primaries, int transfer) {
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 95);
    // Without this, colour would be stored at reduced resolution and would bleed across the patch
    // edges.
    heif_encoder_set_parameter_string(encoder, "chroma", "444");
    heif_image* image = nullptr;
    heif_image_create(kChartWidth, kChartHeight, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, kChartWidth, kChartHeight, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const std::vector<uint8_t> rgb = eightBits(rgba, 3);
    // Copied row by row because the plane's stride may be larger than the 3 bytes per pixel of the
    // packed source.
    for (int y = 0; y < kChartHeight; ++y) std::memcpy(plane + y * stride, rgb.data() + y * kChartWidth * 3, kChartWidth * 3);
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(primaries));
    heif_nclx_color_profile_set_transfer_characteristics(nclx, uint16_t(transfer));
    heif_nclx_color_profile_set_matrix_coefficients(nclx, 6);
    nclx->full_range_flag = 1;
    heif_encoding_options* options = heif_encoding_options_alloc();
    // An empty `icc` selects the nclx tag, set both on the image and in the options. With a
    // profile, the nclx values are attached to neither, so `primaries` and `transfer` have no
    // effect.
    if (icc.empty()) {
        heif_image_set_nclx_color_profile(image, nclx);
        options->output_nclx_profile = nclx;
        options->macOS_compatibility_workaround_no_nclx_profile = 0;
    } else {
        heif_image_set_raw_color_profile(image, "prof", icc.data(), icc.size());
    }
    heif_context_encode_image(ctx, image, encoder, options, nullptr);
    std::vector<uint8_t> bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    // The library takes a plain function pointer, so the lambda captures nothing and receives the
    // output vector through `user`. It appends, so data arriving in several pieces would still end
    // up in order.
    writer.write = [](heif_context*, const void* data, size_t size, void* user) {
        auto* out = static_cast<std::vector<uint8_t>*>(user);
        out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    heif_context_write(ctx, &writer, &bytes);
    heif_encoding_options_free(options);
    // Freed after encoding, because the options may point to it until then.
    heif_nclx_color_profile_free(nclx);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return bytes;
}

// A lossless WebP with alpha and an ICCP chunk.
std::vector<uint8_t> webp(const std::vector<uint16_t>& rgba, const std::vector<uint8_t>& icc) {
    const std::vector<uint8_t> pixels = eightBits(rgba, 4);
    uint8_t* out = nullptr;
    // Visible pixels are kept exactly. Under alpha 0 the library's default settings may change the
    // RGB values, which concerns the last entry of the chart's alpha table.
    const size_t size = WebPEncodeLosslessRGBA(pixels.data(), kChartWidth, kChartHeight, kChartWidth * 4, &out);
    WebPData image{out, size}, profile{icc.data(), icc.size()}, assembled{};
    WebPMux* mux = WebPMuxNew();
    // The 1 asks the mux to copy the data, so the encoder's buffer and the profile keep their own
    // owners. Three separate releases follow for the assembled file, the mux and the encoder's
    // output.
    WebPMuxSetImage(mux, &image, 1);
    WebPMuxSetChunk(mux, "ICCP", &profile, 1);
    WebPMuxAssemble(mux, &assembled);
    std::vector<uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    WebPFree(out);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    folder = argv[1];
    heif_init(nullptr);
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    // Parameters g, a, b, c, d of lcms2's type 4 curve: (aX + b)^g from d upwards and cX below it.
    // At the joint X = 0.04045 the straight part gives 0.04045 / 12.92, about 0.0031.
    const double srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    const double bt709Curve[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
    const Space adobe{"adobe_rgb", "Adobe RGB (1998) compatible", d65,
                      {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, cmsBuildGamma(nullptr, 563.0 / 256)};
    const Space p3{"display_p3", "Display P3 compatible", d65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                   cmsBuildParametricToneCurve(nullptr, 4, srgbCurve)};
    const Space rec2020{"rec2020", "Rec. 2020 compatible", d65, {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}},
                        cmsBuildParametricToneCurve(nullptr, 4, bt709Curve)};
    const Space linear{"linear_srgb", "sRGB primaries, linear light", d65,
                       {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}, cmsBuildGamma(nullptr, 1.0)};
    bool ok = true;
    // Iterates over pointers so that the comparisons below can tell by address which space is
    // current.
    for (const Space* s : {&adobe, &p3, &rec2020, &linear}) {
        cmsHPROFILE profile = makeProfile(*s);
        const std::vector<uint8_t> icc = profileBytes(profile);
        // Using &= lets the remaining files be written after a failure while the exit code still
        // reports it.
        ok &= save(std::string(s->name) + ".icc", icc);
        const std::vector<uint16_t> opaque = chart(profile, false);
        // Splitting this profile over three segments makes a reader join them; the P3 JPEG covers
        // the single-segment case.
        if (s == &adobe) ok &= save("adobe_rgb.jpg", jpeg(opaque, icc, 3));
        if (s == &p3) {
            ok &= save("display_p3.jpg", jpeg(opaque, icc, 1));
            ok &= save("display_p3.heic", heic(opaque, icc, 0, 0));
            ok &= save("display_p3_nclx.heic", heic(opaque, {}, 12, 13));
            ok &= save("display_p3_alpha.webp", webp(chart(profile, true), icc));
        }
        if (s == &rec2020) {
            PngTags cicp;
            cicp.cicp = {9, 14, 0, 1};
            cicp.hasCicp = true;
            ok &= save("rec2020_cicp.png", png(opaque, 8, cicp));
            PngTags withIcc;
            withIcc.icc = icc;
            ok &= save("rec2020_icc16.png", png(opaque, 16, withIcc));
        }
        if (s == &linear) {
            PngTags gamma;
            gamma.gamma = 100000;
            // Linear light needs the 16 bits: sRGB level 10 is about 0.003 in linear light, which
            // is less than one step of 255 but about 199 steps of 65535.
            ok &= save("linear16.png", png(opaque, 16, gamma));
        }
        cmsCloseProfile(profile);
        // Each curve is freed at the end of its own round, after the profile built from it is
        // closed.
        cmsFreeToneCurve(s->curve);
    }
    heif_deinit();
    return ok ? 0 : 1;
}
