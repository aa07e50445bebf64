// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/codecs/photo_metadata.h"

#include <libexif/exif-data.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/desktop/codecs/encode.h"
#include "platform/desktop/codecs/image_format.h"
#include "platform/desktop/codecs/jpeg_markers.h"

namespace tinta::codecs {

namespace {

// Reads the capture date, make and model from an image file's EXIF, and writes a fresh EXIF block
// into a JPEG being saved. For reading, the block is located by container format, brought to the
// form with the "Exif\0\0" header and parsed by libexif. For saving, the pixels are encoded first,
// then a new block is built and spliced in near the start of the JPEG. Both directions share the
// header, the date check and the name limit.
constexpr uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
// Far beyond any real camera's block; a larger one is not read.
constexpr size_t kMaxExifBytes = size_t(4) << 20;
// Make and model longer than this are not names.
constexpr size_t kMaxNameChars = 64;

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t littleEndian32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

bool startsWithHeader(std::span<const uint8_t> b) {
    return b.size() >= 6 && std::memcmp(b.data(), kExifHeader, 6) == 0;
}

// Returns an owned copy that starts with the header, adding it only where it is missing. An empty
// result stands for no EXIF, and an empty or oversized block gives the same.
std::vector<uint8_t> headed(std::span<const uint8_t> tiff) {
    if (tiff.empty() || tiff.size() > kMaxExifBytes) return {};
    if (startsWithHeader(tiff)) return {tiff.begin(), tiff.end()};
    std::vector<uint8_t> out(std::begin(kExifHeader), std::end(kExifHeader));
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

// PNG: eXIf may stand before or after the image data; chunks are length, type, data, CRC.
std::span<const uint8_t> pngExif(std::span<const uint8_t> b) {
    // The chunks begin after the 8-byte PNG signature.
    size_t at = 8;
    while (at + 12 <= b.size()) {
        const uint32_t length = bigEndian32(&b[at]);
        // The loop condition guarantees 12 bytes from here, so the subtraction cannot wrap. In a
        // 100-byte file with the chunk at 8, a length above 80 ends the search.
        if (length > b.size() - at - 12) break;
        const uint8_t* type = &b[at + 4];
        if (std::memcmp(type, "eXIf", 4) == 0) return b.subspan(at + 8, length);
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + size_t(length);
    }
    return {};
}

// WebP: RIFF chunks (type, little-endian size, data padded to even) after the 12-byte header.
std::span<const uint8_t> webpExif(std::span<const uint8_t> b) {
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = littleEndian32(&b[at + 4]);
        if (size > b.size() - at - 8) break;
        if (std::memcmp(&b[at], "EXIF", 4) == 0) return b.subspan(at + 8, size);
        // The stored size leaves out the pad byte: a chunk of size 5 takes 8 + 5 + 1 = 14 bytes.
        at += 8 + size_t(size) + (size & 1);
    }
    return {};
}

// HEIF: the primary image's Exif item, which starts with the offset of its TIFF header.
std::vector<uint8_t> heifExif(std::span<const uint8_t> b) {
    // However many threads arrive here, libheif is initialised once and the others wait for it.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
    // The context reads from b without copying it, so b must stay valid until this function
    // returns. The handle is declared after the context and is therefore released before it.
    std::unique_ptr<heif_context, void (*)(heif_context*)> ctx(heif_context_alloc(), heif_context_free);
    if (!ctx || heif_context_read_from_memory_without_copy(ctx.get(), b.data(), b.size(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &raw).code != heif_error_Ok) return {};
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(raw, heif_image_handle_release);
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", &id, 1) < 1) return {};
    const size_t size = heif_image_handle_get_metadata_size(handle.get(), id);
    // At least 4 bytes are needed for the offset, which also keeps size - 4 below from wrapping.
    if (size < 4 || size > kMaxExifBytes) return {};
    std::vector<uint8_t> item(size);
    if (heif_image_handle_get_metadata(handle.get(), id, item.data()).code != heif_error_Ok) return {};
    // The offset counts from the byte after itself: with a value of 6 the TIFF data starts at byte
    // 10 of the item.
    const uint32_t offset = bigEndian32(item.data());
    if (offset > size - 4) return {};
    return headed(std::span<const uint8_t>(item).subspan(4 + offset));
}

struct ExifDataDeleter {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataDeleter>;

// An ASCII entry as printable text: up to its first NUL, other bytes dropped, ends trimmed.
std::string asciiValue(ExifData* data, ExifIfd ifd, ExifTag tag, size_t maxChars) {
    ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
    if (!e || !e->data || e->format != EXIF_FORMAT_ASCII) return {};
    std::string out;
    for (unsigned i = 0; i < e->size && e->data[i] != 0; ++i)
        if (e->data[i] >= 0x20 && e->data[i] < 0x7F) out += char(e->data[i]);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    size_t first = out.find_first_not_of(' ');
    out = first == std::string::npos ? std::string() : out.substr(first);
    // A value that is too long is dropped whole, not cut, so a caller sees either the full text or
    // nothing.
    return out.size() <= maxChars ? out : std::string();
}

// Checks the shape first and the ranges second, so the fixed offsets used below are known to hold
// digits.
bool isExifDate(const std::string& s) {
    // Here d stands for one digit; the colons and the space must match exactly.
    static constexpr char kShape[] = "dddd:dd:dd dd:dd:dd";
    if (s.size() != sizeof kShape - 1) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
        if (kShape[i] == 'd' ? !digit : s[i] != kShape[i]) return false;
    }
    // Each atoi stops at the separator after its field, so "2024:05:06 07:08:09" gives 2024, 5 and
    // 6 from offsets 0, 5 and 8.
    const int year = std::atoi(s.c_str()), month = std::atoi(s.c_str() + 5), day = std::atoi(s.c_str() + 8);
    const int hour = std::atoi(s.c_str() + 11), minute = std::atoi(s.c_str() + 14), second = std::atoi(s.c_str() + 17);
    // A blank date such as "0000:00:00 00:00:00" has the right shape but fails here on its year.
    // Second 60 is let through for leap seconds.
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 &&
           second <= 60;
}

// Entries of the saved block. The entry is made, put into its IFD (which gives it the data's
// byte order and allocator) and filled; the IFD keeps the one reference that stays.
ExifEntry* addEntry(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* e = exif_entry_new();
    if (!e) return nullptr;
    e->tag = tag;
    exif_content_add_entry(data->ifd[ifd], e);
    exif_entry_unref(e);
    return e;
}

// Fills the entry with libexif's own default for the tag. The entry must already be in its IFD,
// because the default is written in the byte order of the data it belongs to.
bool setStandard(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* e = addEntry(data, ifd, tag);
    if (!e) return false;
    exif_entry_initialize(e, tag);
    return e->data != nullptr;
}

// Copies the bytes into memory owned by the entry, so callers may pass a local array. On failure
// the entry stays in the IFD without data, and buildSaveExif then gives up the whole block.
bool setRaw(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned long components, const void* bytes,
            unsigned size) {
    ExifEntry* e = addEntry(data, ifd, tag);
    if (!e) return false;
    // The value comes from libexif's allocator because libexif frees it along with the entry. The
    // allocator object itself can be released at once; the memory it handed out remains.
    ExifMem* mem = exif_mem_new_default();
    e->data = static_cast<unsigned char*>(exif_mem_alloc(mem, size));
    exif_mem_unref(mem);
    if (!e->data) return false;
    std::memcpy(e->data, bytes, size);
    e->size = size;
    e->format = format;
    e->components = components;
    return true;
}

// EXIF counts the closing NUL as part of an ASCII value, so a 19-character date is stored as 20
// components.
bool setAscii(ExifData* data, ExifIfd ifd, ExifTag tag, const std::string& text) {
    return setRaw(data, ifd, tag, EXIF_FORMAT_ASCII, text.size() + 1, text.c_str(), unsigned(text.size() + 1));
}

// The value is serialised in the byte order the data has now, so that order must be set before the
// first call. In Intel order 1 becomes the bytes 01 00.
bool setShort(ExifData* data, ExifIfd ifd, ExifTag tag, uint16_t value) {
    unsigned char b[2];
    exif_set_short(b, exif_data_get_byte_order(data), value);
    return setRaw(data, ifd, tag, EXIF_FORMAT_SHORT, 1, b, 2);
}

bool setLong(ExifData* data, ExifIfd ifd, ExifTag tag, uint32_t value) {
    unsigned char b[4];
    exif_set_long(b, exif_data_get_byte_order(data), value);
    return setRaw(data, ifd, tag, EXIF_FORMAT_LONG, 1, b, 4);
}

}  // namespace

// JPEG, PNG and WebP yield a view into the file, which headed copies; the HEIF item has to be
// extracted by libheif and is already a copy. Empty when the format is unknown or no usable block
// is found.
std::vector<uint8_t> findExifBlock(std::span<const uint8_t> file) {
    switch (sniffFormat(file)) {
        case ImageFormat::Jpeg: return headed(detail::scanJpegMarkers(file).exif);
        case ImageFormat::Png: return headed(pngExif(file));
        case ImageFormat::Webp: return headed(webpExif(file));
        case ImageFormat::Heif: return heifExif(file);
        case ImageFormat::Unknown: break;
    }
    return {};
}

// Accepts the block with or without its header. Whatever is absent or invalid is left at its
// default, so there is no error to handle.
device::PhotoInfo photoInfoFromExif(std::span<const uint8_t> exif) {
    device::PhotoInfo info;
    std::vector<uint8_t> block = headed(exif);
    // The 6-byte header and the 8-byte TIFF header are the least that can be parsed.
    if (block.size() < 14) return info;
    ExifDataPtr data(exif_data_new());
    if (!data) return info;
    // Read the block as written: libexif's fixes would add entries the photo never had.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), block.data(), unsigned(block.size()));
    std::string taken = asciiValue(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, 19);
    if (isExifDate(taken)) info.dateTimeOriginal = taken;
    info.make = asciiValue(data.get(), EXIF_IFD_0, EXIF_TAG_MAKE, kMaxNameChars);
    info.model = asciiValue(data.get(), EXIF_IFD_0, EXIF_TAG_MODEL, kMaxNameChars);
    return info;
}

device::PhotoInfo readPhotoInfo(std::span<const uint8_t> file) { return photoInfoFromExif(findExifBlock(file)); }

// The file is read once, and both the picture and its metadata come from those same bytes. Only
// reading or decoding can fail; a photo without EXIF still succeeds, with empty information.
Result<DecodedPhoto> decodePhotoFile(const std::string& path, const DecodeLimits& limits) {
    auto bytes = readImageBytes(path, limits);
    if (!bytes) return bytes.error();
    auto image = decodeImage(bytes.value().bytes(), nameForErrors(path), limits);
    if (!image) return image.error();
    return DecodedPhoto{std::move(image.value()), readPhotoInfo(bytes.value().bytes())};
}

// Local time, since this EXIF form carries no time zone. A four-digit year gives 19 characters,
// the shape isExifDate checks.
std::string exifDateTime(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y:%m:%d %H:%M:%S", &tm);
    return buf;
}

// Builds the block from nothing instead of editing the source's, so only the tags named here reach
// the saved file. No other entry of the original photo is carried over.
Result<std::vector<uint8_t>> buildSaveExif(const SaveMetadata& meta) {
    ExifDataPtr data(exif_data_new());
    if (!data) return Error{"EXIF: not enough memory"};
    // This comes before any entry is added, because setShort and setLong encode their values in
    // the order set here.
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
    exif_data_set_data_type(data.get(), EXIF_DATA_TYPE_COMPRESSED);

    // The chain stops at the first entry that fails, and the block is then abandoned. Orientation
    // 1 declares that the rows are stored upright, so a viewer does not turn them.
    bool ok = setShort(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1) &&
              setStandard(data.get(), EXIF_IFD_0, EXIF_TAG_X_RESOLUTION) &&
              setStandard(data.get(), EXIF_IFD_0, EXIF_TAG_Y_RESOLUTION) &&
              setStandard(data.get(), EXIF_IFD_0, EXIF_TAG_RESOLUTION_UNIT) &&
              setStandard(data.get(), EXIF_IFD_0, EXIF_TAG_YCBCR_POSITIONING) &&
              setAscii(data.get(), EXIF_IFD_0, EXIF_TAG_SOFTWARE, "Tinta") &&
              setAscii(data.get(), EXIF_IFD_0, EXIF_TAG_DATE_TIME, exifDateTime(meta.when)) &&
              setStandard(data.get(), EXIF_IFD_EXIF, EXIF_TAG_EXIF_VERSION) &&
              setStandard(data.get(), EXIF_IFD_EXIF, EXIF_TAG_COMPONENTS_CONFIGURATION) &&
              setStandard(data.get(), EXIF_IFD_EXIF, EXIF_TAG_FLASH_PIX_VERSION) &&
              setShort(data.get(), EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE, 1) &&  // sRGB
              setLong(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, uint32_t(std::max(0, meta.width))) &&
              setLong(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, uint32_t(std::max(0, meta.height)));
    if (ok && meta.source) {
        // Only values that would have been read as valid are written, whoever filled them in.
        const device::PhotoInfo& from = *meta.source;
        if (isExifDate(from.dateTimeOriginal))
            ok = setAscii(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, from.dateTimeOriginal);
        // Keeps the same printable characters as asciiValue, but cuts at the limit where reading
        // drops the value. A 70-character make is written as its first 64, which is still short
        // enough to be read back.
        auto name = [](const std::string& s) {
            std::string out;
            for (char c : s)
                if (c >= 0x20 && c < 0x7F) out += c;
            return out.substr(0, kMaxNameChars);
        };
        if (ok && !name(from.make).empty()) ok = setAscii(data.get(), EXIF_IFD_0, EXIF_TAG_MAKE, name(from.make));
        if (ok && !name(from.model).empty()) ok = setAscii(data.get(), EXIF_IFD_0, EXIF_TAG_MODEL, name(from.model));
    }
    if (!ok) return Error{"EXIF: not enough memory"};

    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    // The saved buffer belongs to the caller; it stays null if libexif could not write it.
    exif_data_save_data(data.get(), &bytes, &size);
    if (!bytes || size == 0) return Error{"EXIF: the block cannot be written"};
    std::vector<uint8_t> out(bytes, bytes + size);
    std::free(bytes);  // allocated by libexif's default allocator, malloc
    // insertExif writes the block as the APP1 payload unchanged, and scanJpegMarkers recognises
    // that payload by this header.
    if (!startsWithHeader(out)) return Error{"EXIF: the block cannot be written"};
    return out;
}

// Copies the JPEG with a new APP1 segment placed before everything but SOI and a leading APP0. It
// does not look for an EXIF segment that is already there.
Result<std::vector<uint8_t>> insertExif(std::span<const uint8_t> jpeg, std::span<const uint8_t> exif) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return Error{"EXIF: the encoded bytes are not a JPEG"};
    // The two-byte segment length includes itself, which leaves at most 65533 bytes for the block.
    if (exif.size() + 2 > 0xFFFF) return Error{"EXIF: the block is too large for a JPEG segment"};
    size_t at = 2;
    // JFIF wants its APP0 directly after SOI, so the EXIF goes behind it. With an APP0 length of
    // 16 the insertion point moves from 2 to 2 + 2 + 16 = 20.
    if (jpeg[2] == 0xFF && jpeg[3] == 0xE0 && jpeg.size() >= 6) {
        const size_t length = size_t(jpeg[4]) << 8 | jpeg[5];
        if (at + 2 + length > jpeg.size()) return Error{"EXIF: the encoded JPEG is damaged"};
        at += 2 + length;
    }
    // Stored high byte first: a 300-byte block has length 302, written as 01 2E.
    const size_t length = exif.size() + 2;
    std::vector<uint8_t> out;
    out.reserve(jpeg.size() + length + 2);
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + std::ptrdiff_t(at));
    out.push_back(0xFF);
    out.push_back(0xE1);
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(length & 0xFF));
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(at), jpeg.end());
    return out;
}

// The dimensions in meta are overwritten from the image, so callers need not fill them in. meta is
// taken by value, which leaves the caller's copy unchanged. The first step that fails returns its
// own error.
Result<std::vector<uint8_t>> encodeSavedJpeg(const PixelBuffer& image, SaveMetadata meta) {
    auto jpeg = encodeJpeg(image, 95);
    if (!jpeg) return jpeg.error();
    meta.width = image.width();
    meta.height = image.height();
    auto exif = buildSaveExif(meta);
    if (!exif) return exif.error();
    return insertExif(jpeg.value(), exif.value());
}

}  // namespace tinta::codecs
