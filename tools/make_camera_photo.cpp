// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a camera-like test photo: make_camera_photo WIDTH HEIGHT OUT.jpg [ORIENTATION] [QUALITY]
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tools/camera_photo.h"

// Turns the arguments into one call of the JPEG writer and reports the size of the file on disk;
// orientation defaults to 1 and quality to 94.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT OUT.jpg [ORIENTATION 1..8] [QUALITY]\n", argv[0]);
        return 2;
    }
    // Clears an earlier file first, so a failed write can't leave the old photo looking like the
    // result.
    std::filesystem::remove(argv[3]);
    auto written = tinta::tools::writeCameraJpeg(argv[3], std::atoi(argv[1]), std::atoi(argv[2]),
                                                 argc > 4 ? std::atoi(argv[4]) : 1, argc > 5 ? std::atoi(argv[5]) : 94);
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error().message.c_str());
        return 1;
    }
    std::printf("%s: %ju bytes\n", argv[3], std::uintmax_t(std::filesystem::file_size(argv[3])));
    return 0;
}
