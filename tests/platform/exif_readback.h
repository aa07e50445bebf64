// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a saved JPEG's EXIF back with libexif itself (not with the app's own marker scanner), as
// any gallery would: every entry as it was written, no fixes applied.
#include <libexif/exif-data.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tinta::testing {

class ExifReadBack {
public:
    explicit ExifReadBack(const std::vector<uint8_t>& jpeg) : data_(exif_data_new()) {
        exif_data_unset_option(data_, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
        exif_data_load_data(data_, jpeg.data(), unsigned(jpeg.size()));
    }
    ~ExifReadBack() { exif_data_unref(data_); }
    ExifReadBack(const ExifReadBack&) = delete;
    ExifReadBack& operator=(const ExifReadBack&) = delete;

    // Every entry of every IFD, as (IFD, tag).
    std::set<std::pair<int, int>> tags() const {
        std::set<std::pair<int, int>> out;
        for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd)
            for (unsigned i = 0; i < data_->ifd[ifd]->count; ++i) out.insert({ifd, int(data_->ifd[ifd]->entries[i]->tag)});
        return out;
    }
    size_t count(ExifIfd ifd) const { return data_->ifd[ifd]->count; }
    bool has(ExifIfd ifd, ExifTag tag) const { return exif_content_get_entry(data_->ifd[ifd], tag) != nullptr; }

    // An ASCII entry's text up to its NUL; nullopt when absent or not ASCII.
    std::optional<std::string> text(ExifIfd ifd, ExifTag tag) const {
        ExifEntry* e = exif_content_get_entry(data_->ifd[ifd], tag);
        if (!e || e->format != EXIF_FORMAT_ASCII || !e->data) return std::nullopt;
        std::string s(reinterpret_cast<const char*>(e->data), e->size);
        return s.substr(0, s.find('\0'));
    }
    // A SHORT or LONG entry's first value; nullopt when absent or of another type.
    std::optional<uint32_t> number(ExifIfd ifd, ExifTag tag) const {
        ExifEntry* e = exif_content_get_entry(data_->ifd[ifd], tag);
        if (!e || !e->data) return std::nullopt;
        const ExifByteOrder order = exif_data_get_byte_order(data_);
        if (e->format == EXIF_FORMAT_SHORT && e->size >= 2) return exif_get_short(e->data, order);
        if (e->format == EXIF_FORMAT_LONG && e->size >= 4) return exif_get_long(e->data, order);
        return std::nullopt;
    }

private:
    ExifData* data_;
};

}  // namespace tinta::testing
