// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The little metadata that travels from a picked photo to the image saved from it, and the EXIF
// block every saved JPEG carries. A saved image gets a block made afresh from a short list of
// fields, never a copy of the source's: no location, serial number or maker note can leak.
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/pixel_buffer.h"
#include "engine/result.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/device.h"

namespace tinta::codecs {

// The EXIF block of an image file recognised by its content (JPEG's APP1, PNG's eXIf, WebP's
// EXIF chunk, HEIF's Exif item), starting with the "Exif\0\0" header; empty when there is none.
std::vector<uint8_t> findExifBlock(std::span<const uint8_t> file);

// Date taken, make and model from an EXIF block (with or without its "Exif\0\0" header).
// Values are kept only when they are plain text; a date only in EXIF's own form with a real
// date ("0000:00:00 00:00:00" and blanks mean unknown).
device::PhotoInfo photoInfoFromExif(std::span<const uint8_t> exif);

// The same, read from an image file's bytes.
device::PhotoInfo readPhotoInfo(std::span<const uint8_t> file);

// A decoded photo and what its metadata says about it.
struct DecodedPhoto {
    PixelBufferPtr image;
    device::PhotoInfo info;
};

// decodeImageFile, plus the photo's metadata from the same bytes.
Result<DecodedPhoto> decodePhotoFile(const std::string& path, const DecodeLimits& limits = {});

// What a saved image's EXIF says.
struct SaveMetadata {
    std::time_t when = 0;  // the save, written as local time
    int width = 0, height = 0;
    std::optional<device::PhotoInfo> source;  // when the image is one photo changed
};

// "YYYY:MM:DD HH:MM:SS" for that local time.
std::string exifDateTime(std::time_t when);

// An EXIF block ("Exif\0\0" header, little-endian TIFF) with Software "Tinta", DateTime of the
// save, Orientation 1 (the pixels are upright), the pixel size and, from the source photo, its
// DateTimeOriginal, Make and Model, plus the entries the EXIF standard requires of a JPEG.
Result<std::vector<uint8_t>> buildSaveExif(const SaveMetadata& meta);

// `jpeg` with `exif` as an APP1 segment after its SOI (and after a JFIF APP0, which must stay
// first); an error when the bytes do not start as a JPEG or the block does not fit a segment.
Result<std::vector<uint8_t>> insertExif(std::span<const uint8_t> jpeg, std::span<const uint8_t> exif);

// The bytes of a saved image, as the gallery stores it: a JPEG (quality 95, 4:4:4) carrying the
// EXIF block of `meta` (whose width and height are taken from the image).
Result<std::vector<uint8_t>> encodeSavedJpeg(const PixelBuffer& image, SaveMetadata meta);

}  // namespace tinta::codecs
