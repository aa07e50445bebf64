// SPDX-License-Identifier: GPL-3.0-or-later
// The slower road for JPEGs that TurboJPEG's header check refuses although they are valid:
// chroma sampling outside its fixed list (4:1:0, different factors per component, luma
// sampled below chroma, RGB-coded files with one component subsampled). libjpeg's own
// decompressor reads any sampling the standard allows; the result is held to the same
// limits, and to the same rules for damaged data, as the fast path.
#include <cstdio>  // before jpeglib.h, which uses FILE

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/codecs/colour_profile.h"
#include "platform/desktop/codecs/decoders.h"
#include "platform/desktop/codecs/orientation.h"

namespace tinta::codecs::detail {

namespace {

// As many scans as TurboJPEG's scan limit allows; more only cost time.
constexpr int kMaxScans = 500;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    bool endedEarly = false;
    bool warned = false;
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are not printed, only noted; the one that says the data ran out marks the image as cut.
void onMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    err->warned = true;
    if (info->err->msg_code == JWRN_JPEG_EOF) err->endedEarly = true;
}

void onProgress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxScans) {
        // Reported like any other fatal fault of the stream.
        auto* err = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

// Everything that must outlive a longjmp lives here, built before the jump point; nothing
// with a destructor is created between setjmp and the end of the decode.
struct Session {
    jpeg_decompress_struct info{};
    ErrorManager err;
    jpeg_progress_mgr progress{};
    std::shared_ptr<PixelBuffer> image;
    std::vector<uint8_t> cmyk;
    bool headerRead = false;
    bool tooLarge = false;
    std::optional<Error> refused;
};

// 0 when the image was decoded into s.image; the stages that fail leave their reason in s.
int run(Session& s, std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits) {
    if (setjmp(s.err.jump)) return 1;
    jpeg_create_decompress(&s.info);
    s.info.progress = &s.progress;
    jpeg_mem_src(&s.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&s.info, TRUE);
    s.headerRead = true;
    // Sizes first, before libjpeg allocates its own buffers for the image.
    if ((s.refused = checkSize(s.info.image_width, s.info.image_height, name, limits))) return 2;
    const bool cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    // B, G, R, A bytes are ARGB32 words on little endian; a JPEG is opaque, so premultiplied.
    s.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&s.info);
    const int width = int(s.info.output_width), height = int(s.info.output_height);
    if ((s.refused = checkSize(width, height, name, limits))) return 2;
    s.image = newBuffer(width, height);
    if (!s.image) {
        s.tooLarge = true;
        return 2;
    }
    if (cmyk) s.cmyk.resize(size_t(width) * 4);
    while (s.info.output_scanline < s.info.output_height) {
        const int y = int(s.info.output_scanline);
        JSAMPROW row = cmyk ? s.cmyk.data() : reinterpret_cast<JSAMPROW>(s.image->row(y));
        if (jpeg_read_scanlines(&s.info, &row, 1) != 1) break;
        if (cmyk) cmykRowToPremultiplied(s.cmyk.data(), s.image->row(y), width, s.info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&s.info);
    return 0;
}

Decoded decodeOnce(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits,
                   bool& endedEarly, bool& warned) {
    Session s;
    s.info.err = jpeg_std_error(&s.err.base);
    s.err.base.error_exit = onError;
    s.err.base.emit_message = onMessage;
    s.progress.progress_monitor = onProgress;
    const int rc = run(s, bytes, name, limits);
    endedEarly = s.err.endedEarly;
    warned = s.err.warned;
    const int width = int(s.info.output_width), height = int(s.info.output_height);
    jpeg_destroy_decompress(&s.info);
    if (rc == 1)
        return fail(name, std::string(s.headerRead ? "the JPEG data is damaged (" : "not a readable JPEG (") +
                              s.err.message + ")");
    if (s.refused) return *s.refused;
    if (s.tooLarge)
        return fail(name, "not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image");
    return std::move(s.image);
}

bool endsWithEoi(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[bytes.size() - 2] == 0xFF && bytes[bytes.size() - 1] == 0xD9;
}

}  // namespace

Decoded decodeJpegWithLibjpeg(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits) {
    // Decoded whole even when a reduced image is asked for: one full-size image at a time.
    std::unique_lock<std::mutex> fullSize;
    if (limits.reduceTo) fullSize = holdFullSizeImage();
    bool endedEarly = false, warned = false;
    Decoded decoded = decodeOnce(bytes, name, limits, endedEarly, warned);
    if (!decoded) return decoded;
    // As on the fast path: a stream without its end marker is whole when it decodes cleanly
    // with the marker supplied; a cut scan still runs out of data (and warns of it).
    if (endedEarly && !endsWithEoi(bytes)) {
        std::vector<uint8_t> closed(bytes.begin(), bytes.end());
        closed.push_back(0xFF);
        closed.push_back(0xD9);
        decoded = decodeOnce(closed, name, limits, endedEarly, warned);
        if (!decoded) return decoded;
        endedEarly = warned;
    }
    if (endedEarly) return fail(name, "the JPEG data ends early");
    jpegToSrgb(bytes, *decoded.value());  // the colours in sRGB, from the profile the file carries
    // These rare samplings decode at full size; a reduced one is averaged right after.
    const int orientation = jpegExifOrientation(bytes);
    const int factor = reductionFactor(decoded.value()->width(), decoded.value()->height(), orientation, limits);
    Decoded small = reduced(std::move(decoded.value()), factor, name);
    if (!small) return small;
    return upright(std::move(small.value()), orientation, name, limits);
}

}  // namespace tinta::codecs::detail
