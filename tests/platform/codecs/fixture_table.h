// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each file in the fixture folder decodes to: its upright size, or the error it
// must give (a phrase the message contains). Used by the decoder tests and by the check of
// the decode_corpus tool.
#include <ostream>
#include <string>
#include <vector>

namespace tinta::codecs::testing {

struct FixtureCase {
    const char* path;   // relative to the fixture folder
    int width, height;  // upright size when it decodes
    const char* error;  // when it must fail: a phrase of the message; nullptr when it decodes
};

inline void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.path; }

inline const std::vector<FixtureCase>& fixtureTable() {
    static const std::vector<FixtureCase> table = {
        {"photos/IMG_1054.JPG", 1280, 960, nullptr},
        {"photos/Wine_by_Jakkub_Mede.jpg", 2560, 3837, nullptr},
        {"photos/after-the-rain.jpg", 3000, 1993, nullptr},
        {"photos/camera.png", 512, 512, nullptr},
        {"photos/chelsea.png", 451, 300, nullptr},
        {"photos/sunset.jpg", 1024, 1024, nullptr},
        {"exif/bug725582-testrotate.jpg", 428, 640, nullptr},  // Orientation 6 turns it
        {"exif/bug725582-testrotate.png", 428, 640, nullptr},
        {"exif/exif8_portrait_made.jpg", 480, 720, nullptr},  // stored 720x480, Orientation 8
        {"exif/exif8_upright_reference.jpg", 480, 720, nullptr},
        {"jpeg/snake-grayscale.jpg", 600, 450, nullptr},
        {"jpeg/snake-progressive.jpg", 600, 450, nullptr},
        {"jpeg/video-001.cmyk.jpeg", 150, 103, nullptr},
        {"jpeg/video-001.cmyk.png", 150, 103, nullptr},
        // One small picture in each chroma layout (tests/fixtures/README.md).
        {"jpeg/sampling_410.jpg", 61, 45, nullptr},
        {"jpeg/sampling_410_progressive.jpg", 61, 45, nullptr},
        {"jpeg/sampling_444.jpg", 61, 45, nullptr},
        {"jpeg/sampling_luma_below_chroma.jpg", 61, 45, nullptr},
        {"jpeg/sampling_per_component.jpg", 61, 45, nullptr},
        {"jpeg/sampling_rgb_one_subsampled.jpg", 61, 45, nullptr},
        {"png/DJI-FC6310-16bit_709_v4_krita.png", 64, 64, nullptr},
        {"png/chelsea_adam7.png", 451, 300, nullptr},
        {"png/t0gho7_orlaustral_srgb8.png", 64, 64, nullptr},
        {"png/tmshre_riaphotographs_alpha.png", 500, 500, nullptr},
        {"webp/yellow_rose.lossy-with-alpha.webp", 400, 301, nullptr},
        {"webp/yellow_rose.lossy.webp", 400, 301, nullptr},
        {"heic/sunset_q50.heic", 1024, 1024, nullptr},
        {"heic/sunset_q50.avif", 1024, 1024, nullptr},
        // Colour charts in other colour spaces, each converted to sRGB as it opens
        // (colour/SOURCES.md); the .icc files beside them are their profiles, not photos.
        {"colour/adobe_rgb.jpg", 96, 64, nullptr},
        {"colour/display_p3.jpg", 96, 64, nullptr},
        {"colour/display_p3.heic", 96, 64, nullptr},
        {"colour/display_p3_nclx.heic", 96, 64, nullptr},
        {"colour/display_p3_alpha.webp", 96, 64, nullptr},
        {"colour/linear16.png", 96, 64, nullptr},
        {"colour/rec2020_cicp.png", 96, 64, nullptr},
        {"colour/rec2020_icc16.png", 96, 64, nullptr},
        {"corrupt/chelsea_png_named.jpg", 451, 300, nullptr},        // a PNG behind a .jpg name
        {"corrupt/sunset_exif_orientation_9.jpg", 1024, 1024, nullptr},  // undefined value: as stored
        {"corrupt/sunset_no_eoi.jpg", 1024, 1024, nullptr},           // only the end marker is missing
        {"corrupt/bomb_jpeg_sof_65500x65500.jpg", 0, 0, "too large (65500x65500"},
        {"corrupt/bomb_png_claims_100000x100000.png", 0, 0, "too large (100000x100000"},
        {"corrupt/bomb_png_valid_1bit_20000x20000.png", 0, 0, "too large (20000x20000"},
        {"corrupt/chelsea_bad_ihdr_crc.png", 0, 0, "checksum"},
        {"corrupt/chelsea_bad_signature.png", 0, 0, "not an image in a known format"},
        {"corrupt/chelsea_trunc_50pct.png", 0, 0, "the PNG data ends early"},
        {"corrupt/empty.jpg", 0, 0, "the file is empty"},
        {"corrupt/empty.png", 0, 0, "the file is empty"},
        {"corrupt/sunset_sof_width0.jpg", 0, 0, "not a readable JPEG"},
        {"corrupt/sunset_trunc_50pct.jpg", 0, 0, "the JPEG data ends early"},
        {"corrupt/sunset_trunc_after_headers.jpg", 0, 0, "the JPEG data ends early"},
        {"corrupt/sunset_trunc_soi_only.jpg", 0, 0, "ends before the image begins"},
        {"corrupt/text_renamed.jpg", 0, 0, "not an image in a known format"},
    };
    return table;
}

}  // namespace tinta::codecs::testing
